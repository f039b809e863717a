#!/usr/bin/env bash
# The long check of the ten elementary routines against MPFR: COUNT arguments per
# routine (default 1e8), drawn from each routine's argument families in their
# shares with SEED (default 1), on all cores, through an optimised build of
# calc_elementary_tool. Prints each family's counts and the first mismatches per
# routine, then one table, two routines to a row: routine, arguments checked,
# mismatches (with the NaN bits among them, if any), and a line with the seed, the
# counts and the time. Exit code 1 if any routine missed.
# Usage: scripts/elementary_long_run.sh [COUNT [SEED]]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" /usr/include/gtest/gtest.h:libgtest-dev /usr/include/mpfr.h:libmpfr-dev
count=${1:-1e8}
seed=${2:-1}
build=build/elementary
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target calc_elementary_tool >/dev/null
tool=$build/tests/calc_elementary_tool
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
status=0
start=$(date +%s)
for routine in sin cos tan asin acos atan exp log log10 pow; do
  echo "== $routine"
  routine_start=$(date +%s)
  log=$("$tool" check "$routine" "$count" "$seed" "$(nproc)") || status=1
  echo "$log"
  echo "$routine: $(($(date +%s) - routine_start)) s"
  # The tool's last line: "ROUTINE checked N mismatches M (K NaN)"; a run that
  # ended without it counts as a miss.
  last=$(echo "$log" | tail -n 1)
  if [[ $last =~ ^$routine\ checked\ ([0-9]+)\ mismatches\ ([0-9]+)\ \(([0-9]+)\ NaN\)$ ]]; then
    echo "$routine ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}" >>"$summary"
  else
    echo "$routine: the check ended without its count" >&2
    echo "$routine - failed 0" >>"$summary"
    status=1
  fi
done
seconds=$(($(date +%s) - start))
echo
# The five routines of the first column beside the five of the second, as in the
# README: "routine   checked       mismatches        routine   checked ...".
awk -v seed="$seed" -v count="$count" -v seconds="$seconds" -v cores="$(nproc)" '
  function grouped(n,    s) {
    if (n !~ /^[0-9]+$/) return n
    s = ""
    while (length(n) > 3) {
      s = "," substr(n, length(n) - 2) s
      n = substr(n, 1, length(n) - 3)
    }
    return n s
  }
  function cell(i, last,    wrong) {
    wrong = grouped(miss[i]) (nan[i] > 0 ? " (" grouped(nan[i]) " NaN)" : "")
    return sprintf("%-10s%-14s" (last ? "%s" : "%-18s"), name[i], grouped(checked[i]), wrong)
  }
  { name[NR] = $1; checked[NR] = $2; miss[NR] = $3; nan[NR] = $4; total += $2 }
  END {
    printf "%-10s%-14s%-18s%-10s%-14s%s\n", "routine", "checked", "mismatches", "routine",
           "checked", "mismatches"
    half = int((NR + 1) / 2)
    for (i = 1; i <= half; i++) {
      if (i + half <= NR) print cell(i, 0) cell(i + half, 1)
      else print cell(i, 1)
    }
    printf "\nseed %s, %s arguments per routine, %s in all, %d s on %d cores\n", seed, count,
           grouped(total), seconds, cores
  }' "$summary"
exit "$status"
