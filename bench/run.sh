#!/usr/bin/env bash
# Times velmina against its peers on the same piped work and prints a table of
# median times (seconds), ratios to velmina and peak memory.
# Usage: bench/run.sh [RUNS]   (default 5 runs of each)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" bc:bc
runs=${1:-5}
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
bin=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 100,000 lines of arithmetic, in the syntax the calculators share.
awk 'BEGIN { srand(7); for (i = 0; i < 100000; i++)
  printf "(%d+%d.%d)*%d/%d-%d\n", int(rand()*1e6), int(rand()*1000), int(rand()*100),
         int(rand()*100)+1, int(rand()*997)+1, int(rand()*5000) }' > "$work/arith"

row() {  # name input command...
  local name=$1 input=$2
  shift 2
  read -r t m < <("$bin/bench/measure" "$runs" "$input" "$@")
  printf '%-28s %9.4f %12s %9d\n' "$name" "$t" "$(awk -v a="$t" -v b="$base" 'BEGIN{printf "%.2fx", a/b}')" "$m"
}

printf '%-28s %9s %12s %9s\n' workload seconds vs-velmina peak-KiB
read -r base _ < <("$bin/bench/measure" "$runs" "$work/arith" "$bin/velmina")
row "arithmetic: velmina" "$work/arith" "$bin/velmina"
row "arithmetic: bc -l" "$work/arith" bc -l
