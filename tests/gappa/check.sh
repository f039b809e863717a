#!/usr/bin/env bash
# Proves one Gappa script of tests/gappa/: gappa must accept every claim of the
# script and write its proof (the Coq back end's, which ends each lemma with Qed).
#   check.sh GAPPA MAY_SKIP SCRIPT
# GAPPA is gappa's path, empty when the configure step found none; MAY_SKIP is 1
# when the build lets these tests be skipped without gappa (exit 77), 0 when a
# missing gappa is a failure (CALC_REQUIRE_GAPPA).
set -u
gappa=${1-}
may_skip=${2-0}
script=${3-}
[[ -f $script ]] || { echo "usage: $0 GAPPA MAY_SKIP SCRIPT" >&2; exit 2; }
if [[ -z $gappa || ! -x $gappa ]]; then
  if [[ $may_skip == 1 ]]; then
    echo "gappa not found: skipped"
    exit 77
  fi
  echo "FAIL: gappa not found (on Debian: apt-get install gappa)"
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$gappa" -Bcoq "$script" >"$work/proof" 2>"$work/messages" || status=$?
if [[ $status -ne 0 ]]; then
  echo "FAIL: gappa does not prove $script (exit $status):"
  cat "$work/messages"
  exit 1
fi
lemmas=$(grep -c '^Qed\.' "$work/proof" || true)
if [[ $lemmas -eq 0 ]]; then
  echo "FAIL: gappa wrote no proof for $script:"
  cat "$work/messages" "$work/proof"
  exit 1
fi
echo "ok: $script proved"
