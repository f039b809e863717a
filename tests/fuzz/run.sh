#!/usr/bin/env bash
# Builds the fuzz preset and runs every libFuzzer target for a bounded time, all at
# once, each from a temporary copy of its seed corpus (the source tree is never
# written). Fails on any crash, leak, timeout, memory limit or sanitizer report; the
# input that failed is kept in build/fuzz/findings/<target>/. The last line is the
# report: "fuzz: 5 targets x 30 s, no findings", or the targets with findings.
#
#   tests/fuzz/run.sh [seconds per target] [target...]
#
# Seconds default to 30 (or $FUZZ_SECONDS); the targets to every one that is built.
# Seeds: the transcript inputs tests/golden/*/*.in for the line and session targets,
# a few chosen doubles for fuzz_display.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD

seconds=${1:-${FUZZ_SECONDS:-30}}
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [seconds per target] [target...]" >&2
  exit 2
fi
shift $(($# > 0 ? 1 : 0))

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target calc_fuzz_targets >/dev/null

binaries=build/fuzz/tests/fuzz
targets=("$@")
if [[ ${#targets[@]} -eq 0 ]]; then
  for name in fuzz_line_plain fuzz_session_plain fuzz_display fuzz_line_full fuzz_session_full; do
    [[ -x $binaries/$name ]] && targets+=("$name")
  done
fi

if [[ ${#targets[@]} -eq 0 ]]; then
  echo "FAIL: no fuzz target built in $binaries" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One little-endian double per file, from its bit pattern in hexadecimal.
seed_double() {
  local hex=$1 bytes="" i
  for ((i = 14; i >= 0; i -= 2)); do bytes+="\\x${hex:i:2}"; done
  printf "$bytes" >"$2/$hex"
}

seed() {
  local corpus=$1 name=$2 input folder hex
  mkdir -p "$corpus"
  if [[ $name == fuzz_display ]]; then
    # 3, 2.9999999999999996, 0.1+0.2, the largest double, 1234567890125 (a tie at
    # the 13th digit), 2^-16 (a tie at the 15th place), the smallest denormal,
    # -2147483649, 1E15, 1E-13, 999999999999.5, -1E-20, 4.9999999999999.
    for hex in 4008000000000000 4007FFFFFFFFFFFF 3FD3333333333334 7FEFFFFFFFFFFFFF \
               4271F71FB04CD000 3EF0000000000000 0000000000000001 C1E0000000200000 \
               430C6BF526340000 3D3C25C268497682 426D1A94A1FFF000 BBC79CA10C924223 \
               4013FFFFFFFFFF8F; do
      seed_double "$hex" "$corpus"
    done
  else
    for input in tests/golden/*/*.in; do
      folder=$(basename "$(dirname "$input")")
      cp "$input" "$corpus/${folder}_$(basename "$input")"
    done
  fi
}

for name in "${targets[@]}"; do
  if [[ ! -x $binaries/$name ]]; then
    echo "FAIL: no fuzz target $name in $binaries" >&2
    exit 1
  fi
  dir=$work/$name
  seed "$dir/corpus" "$name"
  mkdir -p "$dir/artifacts"
  # -timeout is per input; the outer timeout only guards against a stuck run.
  (cd "$dir" && timeout $((seconds + 120)) "$root/$binaries/$name" \
     -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$dir/artifacts/" "$dir/corpus" >"$dir/log" 2>&1 &&
     echo 0 >"$dir/rc" || echo $? >"$dir/rc") &
done
wait

failed=0
found=()
for name in "${targets[@]}"; do
  dir=$work/$name
  rc=$(cat "$dir/rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
  coverage=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$dir/log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  if [[ $rc -ne 0 ]] || [[ -n $(ls -A "$dir/artifacts") ]] ||
     grep -qE 'runtime error|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)' "$dir/log"; then
    failed=1
    found+=("$name")
    kept=build/fuzz/findings/$name
    mkdir -p "$kept"
    cp "$dir"/artifacts/* "$kept"/ 2>/dev/null || true
    cp "$dir/log" "$kept/log"
    echo "FAIL: $name (exit $rc); input and log in $kept" >&2
    grep -E 'runtime error|ERROR:|SUMMARY:|differs|Test unit written' "$dir/log" | head -n 10 >&2 || true
  else
    echo "ok: $name: ${runs:-?} runs, $coverage"
  fi
done
count="${#targets[@]} target$([[ ${#targets[@]} -eq 1 ]] || echo s)"
if [[ $failed -eq 0 ]]; then
  echo "fuzz: $count x $seconds s, no findings"
else
  echo "fuzz: $count x $seconds s, findings in ${found[*]} (build/fuzz/findings)"
fi
exit $failed
