#!/usr/bin/env bash
# Times the ten elementary routines of numeric/ beside the C library's with
# bench/elementary_micro (Google Benchmark, the bench preset): 4,096 seeded
# arguments of the calculator's ranges per routine, cycled, 9 repetitions of each
# row interleaved at random with the others', on one core (taskset: a process the
# scheduler moves between cores on a busy machine measures that instead). Prints,
# for each of two settings, one table of the median nanoseconds per call of ours
# and glibc's, and their ratio, in throughput (independent calls) and in latency
# (each argument waiting for the previous result), then the accurate paths' time
# on the hard-case table (each argument timed alone: per routine the median and
# the worst argument's time):
#   as chosen   ours in the form the CPU picks (fused where it has FMA), glibc's
#               functions as it picks them (its FMA versions here);
#   no FMA      ours forced plain (CALC_ELEMENTARY_FORM=plain) and glibc with
#               AVX, AVX2, FMA and FMA4 hidden (GLIBC_TUNABLES), so that it takes
#               its SSE2 versions. Where perf works, a short profile names the
#               versions glibc ran, and a fused one there is reported.
# Extra arguments go to the benchmark (--benchmark_filter=sin,
# --benchmark_min_time=1, ...); the default minimum time per row is 0.1 s.
# Usage: bench/elementary.sh [BENCHMARK OPTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${build_tools[@]}" /usr/include/benchmark/benchmark.h:libbenchmark-dev taskset:util-linux
cmake --preset bench >/dev/null
cmake --build --preset bench --target elementary_micro >/dev/null
micro=build/bench/bench/elementary_micro
hard_cases=tests/property/elementary_hard_cases.txt
core=$(($(nproc) - 1))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
no_fma=glibc.cpu.hwcaps=-AVX,-AVX2,-FMA,-FMA4

# glibc's versions of the functions that ran in a short profile of the libc rows,
# under the environment given ("NAME=VALUE" ...), or nothing without perf.
glibc_versions() {
  command -v perf >/dev/null 2>&1 || return 0
  env "$@" perf record -q -o "$work/perf.data" taskset -c "$core" "$micro" --benchmark_filter='^libc/' \
    --benchmark_min_time=0.02 --benchmark_repetitions=1 >/dev/null 2>&1 || return 0
  perf report -i "$work/perf.data" --stdio --sort dso,symbol 2>/dev/null |
    awk '$2 ~ /^libm/ && $1 + 0 >= 0.5 && $4 ~ /_(fma4?|avx2?|sse2)$/ { print $4 }' | sort -u | tr '\n' ' '
}

# setting TITLE NAME=VALUE...: the benchmark's table and the hard cases' table
# under that environment.
setting() {
  local title=$1 form versions
  shift
  form=$(env "$@" "$micro" --form)
  versions=$(glibc_versions "$@")
  echo "== $title: ours $form, glibc ${versions:-(its versions not profiled: no perf)}"
  if [[ " $* " == *" GLIBC_TUNABLES="* && $versions == *fma* ]]; then
    echo "warning: glibc still ran a fused version with $no_fma"
  fi
  env "$@" taskset -c "$core" "$micro" --benchmark_format=csv --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.1 "${options[@]}" 2>/dev/null | awk -F, '
    # Rows "ours/sin/latency/repeats:9_median",iterations,real_time,cpu_time,...
    $1 ~ /_median"?$/ {
      name = $1
      gsub(/"/, "", name)
      sub(/(\/repeats:[0-9]+)?_median$/, "", name)
      split(name, part, "/")
      time[part[1], part[2], part[3]] = $4
    }
    function ratio(a, b) { return b > 0 ? a / b : 0 }
    END {
      printf "%-6s  %-25s  %-25s\n", "", "throughput, ns per call", "latency, ns per call"
      printf "%-6s %8s %8s %7s   %8s %8s %7s\n", "", "ours", "glibc", "ratio", "ours", "glibc", "ratio"
      n = split("sin cos tan asin acos atan exp log log10 pow", order, " ")
      for (i = 1; i <= n; i++) {
        r = order[i]
        if (!(("ours", r, "throughput") in time)) continue
        t1 = time["ours", r, "throughput"]; t2 = time["libc", r, "throughput"]
        l1 = time["ours", r, "latency"]; l2 = time["libc", r, "latency"]
        printf "%-6s %8.2f %8.2f %7.2f   %8.2f %8.2f %7.2f\n", r, t1, t2, ratio(t1, t2), l1, l2, ratio(l1, l2)
      }
    }'
  echo "accurate paths, the hard cases of $hard_cases one at a time (ours, $form):"
  env "$@" taskset -c "$core" "$micro" --hard-cases "$hard_cases"
  echo
}

options=("$@")
setting "as chosen" CALC_ELEMENTARY_FORM=
setting "no FMA" CALC_ELEMENTARY_FORM=plain GLIBC_TUNABLES="$no_fma"
