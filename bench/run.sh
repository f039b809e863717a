#!/usr/bin/env bash
# Times velmina against its peers on the same piped work and prints one table:
# the median wall time of RUNS runs, the median CPU time (user and system), the
# ratios of the wall time to the floor program's (read a line, convert a number,
# print a line) and to velmina's, and the peak resident memory.
# Ends with a check that does not hang on the machine's load: on the 100,000-line
# workloads velmina runs at most 1.5 times (arithmetic) and 1.1 times (functions)
# the floor program's instructions, as valgrind counts them, else the exit code is
# 1. On a busy machine the wall times swing by half from run to run and the CPU
# times by a third or more; the instructions stay the same.
# Usage: bench/run.sh [RUNS]   (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" /usr/include/benchmark/benchmark.h:libbenchmark-dev bc:bc \
  calc:apcalc python3:python3 valgrind:valgrind
runs=${1:-5}
cmake --preset bench >/dev/null
cmake --build --preset bench --target velmina velmora measure floor >/dev/null
bin=build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The same random operands for every program, each in its own spelling.
awk -v dir="$work" 'BEGIN {
  srand(7)
  print "RAD" > (dir "/func.velmina")
  for (i = 0; i < 100000; i++) {
    e = sprintf("(%d+%d.%d)*%d/%d-%d", int(rand()*1e6), int(rand()*1000),
                int(rand()*100), int(rand()*100)+1, int(rand()*997)+1, int(rand()*5000))
    print e > (dir "/arith")
    a = rand()*1000; b = rand()*10; c = rand()*100+1; d = rand()*1e4+1
    printf "SQR(%.6f)+SIN(%.6f)+LN(%.6f)+LOG(%.6f)\n", a, b, c, d > (dir "/func.velmina")
    printf "sqrt(%.6f)+s(%.6f)+l(%.6f)+l(%.6f)/l(10)\n", a, b, c, d > (dir "/func.bc")
    printf "sqrt(%.6f)+sin(%.6f)+ln(%.6f)+log(%.6f)\n", a, b, c, d > (dir "/func.calc")
    printf "math.sqrt(%.6f)+math.sin(%.6f)+math.log(%.6f)+math.log10(%.6f)\n", a, b, c, d > (dir "/func.py")
    printf "%.6f\n", a > (dir "/func.floor")
  }
  print "quit" > (dir "/quit")
  printf "" > (dir "/empty")
}'

# A slow peer is run once: its one run already dwarfs any noise.
measure() {
  local n=$1
  shift
  local first
  first=$("$bin/bench/measure" 1 "$@")
  if awk -v t="${first%% *}" 'BEGIN{exit !(t > 2)}'; then echo "$first"; return; fi
  "$bin/bench/measure" "$n" "$@"
}

# python3 as a line calculator: each line evaluated and printed in turn.
python_loop='import sys, math
for line in sys.stdin: print(eval(line))'


printf '%-34s %9s %11s %9s %11s %9s\n' workload seconds cpu-seconds vs-floor vs-velmina peak-KiB
# Each program is timed once per section; the table's rows and its ratios all come
# from those same figures.
section() {  # title floor-input; then rows "name|input|command..."
  local title=$1 floor_in=$2
  shift 2
  local floor floor_m floor_cpu t m cpu velmina=""
  read -r floor floor_m floor_cpu < <(measure "$runs" "$floor_in" "$bin/bench/floor")
  local names=() times=() cpus=() peaks=() row name input cmd
  for row in "$@"; do
    IFS='|' read -r name input cmd <<<"$row"
    local words=()
    if [[ $cmd == *python_loop* ]]; then
      words=(python3 -c "$python_loop")
    else
      read -ra words <<<"$cmd"
    fi
    read -r t m cpu < <(measure "$runs" "$input" "${words[@]}")
    names+=("$name")
    times+=("$t")
    cpus+=("$cpu")
    peaks+=("$m")
    [[ $name == velmina ]] && velmina=$t
  done
  printf '%-34s %9.4f %11.4f %9s %11s %9d\n' "$title: floor" "$floor" "$floor_cpu" 1.00x - \
    "$floor_m"
  local i
  for i in "${!names[@]}"; do
    printf '%-34s %9.4f %11.4f %9s %11s %9d\n' "$title: ${names[$i]}" "${times[$i]}" \
      "${cpus[$i]}" \
      "$(awk -v a="${times[$i]}" -v b="$floor" 'BEGIN{printf "%.2fx", a/b}')" \
      "$(awk -v a="${times[$i]}" -v b="$velmina" 'BEGIN{printf "%.2fx", a/b}')" "${peaks[$i]}"
  done
}

section "arithmetic" "$work/arith" \
  "velmina|$work/arith|$bin/velmina" \
  "velmora|$work/arith|$bin/velmora" \
  "bc -l|$work/arith|bc -l" \
  "calc -q -p|$work/arith|calc -q -p" \
  "python3|$work/arith|python_loop"
section "functions" "$work/func.floor" \
  "velmina|$work/func.velmina|$bin/velmina" \
  "velmora|$work/func.velmina|$bin/velmora" \
  "bc -l|$work/func.bc|bc -l" \
  "calc -q -p|$work/func.calc|calc -q -p" \
  "python3|$work/func.py|python_loop"
runs=$((runs * 20))  # start-up is short: more runs for a steady median
section "start-up and quit" "$work/empty" \
  "velmina|$work/quit|$bin/velmina" \
  "velmora|$work/quit|$bin/velmora" \
  "bc -l|$work/quit|bc -l" \
  "calc -q -p|$work/quit|calc -q -p" \
  "python3|$work/empty|python_loop"

# The instructions a program runs on its input, as valgrind counts them.
instructions() {  # input program
  valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$work/callgrind" "$2" \
    <"$1" >/dev/null
  local count
  count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/callgrind")
  if [ -z "$count" ]; then
    echo "valgrind gave no instruction count for $2:" >&2
    cat "$work/callgrind" >&2
    exit 1
  fi
  echo "$count"
}

# velmina against the floor on the two 100,000-line workloads, in instructions:
# the arithmetic within 1.5 times the floor's, the functions (whose cost is mostly
# the elementary routines) within 1.1 times.
failed=0
for check in "arithmetic|$work/arith|$work/arith|1.5" \
             "functions|$work/func.floor|$work/func.velmina|1.1"; do
  IFS='|' read -r title floor_in velmina_in limit <<<"$check"
  floor=$(instructions "$floor_in" "$bin/bench/floor")
  velmina=$(instructions "$velmina_in" "$bin/velmina")
  figures=$(awk -v a="$velmina" -v b="$floor" 'BEGIN{
    printf "%.2fx the floor\047s instructions (%.1f million against %.1f)", a / b, a / 1e6, b / 1e6
  }')
  if awk -v a="$velmina" -v b="$floor" -v l="$limit" 'BEGIN{exit !(a > l * b)}'; then
    echo "too slow: $title takes $figures, above ${limit}x"
    failed=1
  else
    echo "within ${limit}x: $title at $figures"
  fi
done
exit "$failed"
