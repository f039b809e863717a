#!/usr/bin/env bash
# The committed generated files are their generators' output: each is written again
# into a temporary folder and compared byte for byte with the tree's.
#   generated_test.sh tables <python3>
#       numeric/'s tables and constants, from scripts/gen_*.py (Python's standard
#       library, and Sollya for the minimax polynomials); exit 77 (skipped) when
#       there is no python3 or no sollya.
#   generated_test.sh reference <calc_elementary_tool> [--search]
#       tests/property/elementary_reference.txt, from the committed hard cases as
#       scripts/elementary_tables.sh --reference-only writes it; with --search the
#       hard cases too, by the script's search (minutes on all cores, so only when
#       asked: the test command leaves it out).
# A file that differs is shown as a diff, with the command that writes it again.
set -u
cd "$(dirname "$0")/.."
what=${1-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
failures=0

# compare <committed file> <written file> <the command that writes it>
compare() {
  if cmp -s "$1" "$2"; then
    echo "ok: $1"
  else
    echo "FAIL: $1 is not its generator's output; to write it again: $3"
    diff -u "$1" "$2" | head -n 40
    failures=$((failures + 1))
  fi
}

# run <output file> <command...>: the command's standard output into the file; its
# standard error is shown only when it fails.
run() {
  local out=$1 status=0
  shift
  "$@" >"$out" 2>"$work/stderr" || status=$?
  if [[ $status -ne 0 ]]; then
    echo "FAIL: $* (exit $status)"
    cat "$work/stderr"
    exit 1
  fi
}

case $what in
  tables)
    python=${2-}
    if [[ -z $python ]] || ! command -v "$python" >/dev/null 2>&1; then
      echo "python3 not found: skipped"
      exit 77
    fi
    # scripts/gen_exp_tables.py runs Sollya for its minimax polynomial.
    if ! command -v sollya >/dev/null 2>&1; then
      echo "sollya not found: skipped"
      exit 77
    fi
    # -B: no bytecode written into scripts/.
    py=("$python" -B)
    run "$work/constants.cpp" "${py[@]}" scripts/gen_constants.py
    compare numeric/constants.cpp "$work/constants.cpp" \
      "python3 scripts/gen_constants.py > numeric/constants.cpp"
    run "$work/arc_tables.cpp" "${py[@]}" scripts/gen_arc_tables.py
    compare numeric/arc_tables.cpp "$work/arc_tables.cpp" \
      "python3 scripts/gen_arc_tables.py > numeric/arc_tables.cpp"
    for part in h cpp; do
      run "$work/exp_log_tables.$part" "${py[@]}" scripts/gen_exp_log_tables.py "$part"
      compare "numeric/exp_log_tables.$part" "$work/exp_log_tables.$part" \
        "python3 scripts/gen_exp_log_tables.py $part > numeric/exp_log_tables.$part"
      run "$work/log_tables.$part" "${py[@]}" scripts/gen_log_tables.py "$part"
      compare "numeric/log_tables.$part" "$work/log_tables.$part" \
        "python3 scripts/gen_log_tables.py $part > numeric/log_tables.$part"
    done
    for part in h cpp; do
      run "$work/exp_tables.$part" "${py[@]}" scripts/gen_exp_tables.py "$part"
      compare "numeric/exp_tables.$part" "$work/exp_tables.$part" \
        "python3 scripts/gen_exp_tables.py $part > numeric/exp_tables.$part"
    done
    mkdir "$work/trig"
    run "$work/trig/log" "${py[@]}" scripts/gen_trig_tables.py "$work/trig"
    for part in h cpp; do
      compare "numeric/trig_tables.$part" "$work/trig/trig_tables.$part" "python3 scripts/gen_trig_tables.py"
    done
    ;;
  reference)
    tool=${2-}
    [[ -x $tool ]] || { echo "usage: $0 reference <calc_elementary_tool> [--search]" >&2; exit 2; }
    hard_cases=tests/property/elementary_hard_cases.txt
    if [[ ${3-} == --search ]]; then
      # The segments and the seed the committed file names in its header, on every core.
      segments=$(sed -n 's/^# \([0-9]*\) runs of up to .*/\1/p' "$hard_cases")
      seed=$(sed -n 's/^# .* runs of up to .*(seed \([0-9]*\)).*/\1/p' "$hard_cases")
      run "$work/hard_cases.txt" "$tool" hard-cases "${segments:-65536}" "$(nproc)" "${seed:-1}"
      compare "$hard_cases" "$work/hard_cases.txt" "scripts/elementary_tables.sh ${segments:-65536}"
    fi
    run "$work/reference.txt" "$tool" reference "$hard_cases"
    compare tests/property/elementary_reference.txt "$work/reference.txt" \
      "scripts/elementary_tables.sh --reference-only"
    ;;
  *)
    echo "usage: $0 tables <python3> | reference <calc_elementary_tool> [--search]" >&2
    exit 2
    ;;
esac
[[ $failures -eq 0 ]]
