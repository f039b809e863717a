// bench/elementary_micro.cpp: the ten elementary routines of numeric/ beside the C
// library's, each on 4,096 seeded arguments of the calculator's ranges, cycled.
// Each routine has two rows: "throughput", independent calls that the CPU may
// overlap, and "latency", a chain in which each argument waits for the result
// before it (argument i + 0.0 * the previous result, which no compiler may fold,
// the result being possibly -0, an infinity or a NaN). Each row runs 9 times;
// bench/elementary.sh prints the medians side by side.
//
// CALC_ELEMENTARY_FORM=plain forces the plain form of ours (the fused one runs
// otherwise, where the CPU has it). Two other modes print instead of timing rows:
//   elementary_micro --form                    the form that runs: plain or fused
//   elementary_micro --hard-cases FILE [N]     each argument of the hard-case table
//       (tests/property/elementary_hard_cases.txt) timed alone, N calls (default
//       15) of the public routine, its time the median of its calls; per routine
//       the median and the worst of those times, and the worst argument.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "numeric/elementary.h"
#include "numeric/elementary_form.h"
#include "numeric/extended.h"

namespace {

namespace elementary = calc::numeric::elementary;

constexpr std::size_t argument_count = 4096;  // a power of two: cycled with a mask
constexpr int repetitions = 9;

using Arguments = std::array<double, argument_count>;

double uniform(std::mt19937_64& rng, double lo, double hi) {
  return lo + (hi - lo) * static_cast<double>(rng() >> 11) * 0x1p-53;
}

double either_sign(std::mt19937_64& rng, double x) { return (rng() & 1) != 0 ? -x : x; }

enum class Range { radians, unit, atan, exp, log, pow_base, pow_exponent };

// The arguments the calculator hands each routine: degrees up to 7.69e9 (2^27
// radians) converted as it converts them, every binade of positive doubles for
// the logarithms, exp over [-745, 709.7] (no infinity, which would make the
// latency chain's 0.0 * result a NaN), moderate bases and exponents for pow.
Arguments make_arguments(Range range) {
  std::mt19937_64 rng(0xE1E0 + static_cast<unsigned>(range));
  Arguments out{};
  for (double& x : out) {
    switch (range) {
      case Range::radians: {
        const double degrees = either_sign(rng, std::pow(10.0, uniform(rng, -2, std::log10(7.69e9))));
        x = calc::numeric::extended_degrees_to_radians(degrees).value;
        break;
      }
      case Range::unit: x = uniform(rng, -1, 1); break;
      case Range::atan: x = either_sign(rng, std::pow(10.0, uniform(rng, -5, 10))); break;
      case Range::exp: x = uniform(rng, -745, 709.7); break;
      case Range::log: x = std::ldexp(uniform(rng, 1, 2), static_cast<int>(rng() % 2046) - 1022); break;
      case Range::pow_base: x = std::pow(10.0, uniform(rng, -3, 3)); break;
      case Range::pow_exponent: x = uniform(rng, -20, 20); break;
    }
  }
  return out;
}

void one_argument(benchmark::State& state, double (*f)(double), const Arguments* arguments) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f((*arguments)[i & (argument_count - 1)]));
    ++i;
  }
}

void one_argument_chained(benchmark::State& state, double (*f)(double), const Arguments* arguments) {
  std::size_t i = 0;
  double result = 0.0;
  for (auto _ : state) {
    result = f((*arguments)[i & (argument_count - 1)] + 0.0 * result);
    ++i;
  }
  benchmark::DoNotOptimize(result);
}

void two_arguments(benchmark::State& state, double (*f)(double, double), const Arguments* bases,
                   const Arguments* exponents) {
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i & (argument_count - 1);
    benchmark::DoNotOptimize(f((*bases)[k], (*exponents)[k]));
    ++i;
  }
}

void two_arguments_chained(benchmark::State& state, double (*f)(double, double), const Arguments* bases,
                           const Arguments* exponents) {
  std::size_t i = 0;
  double result = 0.0;
  for (auto _ : state) {
    const std::size_t k = i & (argument_count - 1);
    result = f((*bases)[k] + 0.0 * result, (*exponents)[k]);
    ++i;
  }
  benchmark::DoNotOptimize(result);
}

// The C library's functions as plain function pointers.
double libc_sin(double x) { return std::sin(x); }
double libc_cos(double x) { return std::cos(x); }
double libc_tan(double x) { return std::tan(x); }
double libc_asin(double x) { return std::asin(x); }
double libc_acos(double x) { return std::acos(x); }
double libc_atan(double x) { return std::atan(x); }
double libc_exp(double x) { return std::exp(x); }
double libc_log(double x) { return std::log(x); }
double libc_log10(double x) { return std::log10(x); }
double libc_pow(double x, double y) { return std::pow(x, y); }

struct Row {
  const char* name;
  double (*ours)(double);
  double (*theirs)(double);
  Range range;
};

// clang-format off
constexpr Row rows[] = {
    {"sin", elementary::sin, libc_sin, Range::radians},
    {"cos", elementary::cos, libc_cos, Range::radians},
    {"tan", elementary::tan, libc_tan, Range::radians},
    {"asin", elementary::asin, libc_asin, Range::unit},
    {"acos", elementary::acos, libc_acos, Range::unit},
    {"atan", elementary::atan, libc_atan, Range::atan},
    {"exp", elementary::exp, libc_exp, Range::exp},
    {"log", elementary::log, libc_log, Range::log},
    {"log10", elementary::log10, libc_log10, Range::log},
};
// clang-format on

constexpr int range_count = 7;
Arguments tables[range_count];

// --- the hard cases, one at a time ----------------------------------------------

struct HardCase {
  int routine;  // index into rows, or -1 for pow
  double x;
  double y;
};

// One line "NAME XXXXXXXXXXXXXXXX [YYYYYYYYYYYYYYYY]  # ...", the doubles' bits in
// hexadecimal; false for a comment, a blank line or anything else.
bool parse_hard_case(const char* line, HardCase& out) {
  char name[16];
  unsigned long long x = 0;
  unsigned long long y = 0;
  const int fields = std::sscanf(line, "%15s %16llx %16llx", name, &x, &y);
  if (fields < 2 || name[0] == '#') return false;
  const std::string routine = name;
  out = {-2, std::bit_cast<double>(static_cast<std::uint64_t>(x)), 0.0};
  if (routine == "pow") {
    if (fields < 3) return false;
    out.routine = -1;
    out.y = std::bit_cast<double>(static_cast<std::uint64_t>(y));
    return true;
  }
  for (std::size_t r = 0; r < std::size(rows); ++r) {
    if (routine == rows[r].name) out.routine = static_cast<int>(r);
  }
  return out.routine != -2;
}

// The median of `calls` timed calls at one argument, in nanoseconds.
double time_alone(const HardCase& c, int calls) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double result =
        c.routine < 0 ? elementary::pow(c.x, c.y) : rows[static_cast<std::size_t>(c.routine)].ours(c.x);
    benchmark::DoNotOptimize(result);
    const auto stop = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::nano>(stop - start).count());
  }
  std::nth_element(times.begin(), times.begin() + calls / 2, times.end());
  return times[static_cast<std::size_t>(calls / 2)];
}

int hard_cases(const char* path, int calls) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return 1;
  }
  constexpr std::size_t groups = std::size(rows) + 1;  // pow last
  std::vector<HardCase> cases[groups];
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    HardCase c{};
    if (parse_hard_case(line, c))
      cases[c.routine < 0 ? groups - 1 : static_cast<std::size_t>(c.routine)].push_back(c);
  }
  std::fclose(file);
  // Each routine called once first, so that no first call's set-up is timed.
  for (const auto& group : cases) {
    if (!group.empty()) time_alone(group.front(), 1);
  }
  std::printf("%-6s %6s %12s %12s  %s\n", "", "cases", "median ns", "worst ns", "worst argument");
  for (std::size_t g = 0; g < groups; ++g) {
    if (cases[g].empty()) continue;
    std::vector<double> times;
    double worst = -1;
    HardCase worst_case{};
    for (const HardCase& c : cases[g]) {
      const double t = time_alone(c, calls);
      times.push_back(t);
      if (t > worst) {
        worst = t;
        worst_case = c;
      }
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    char argument[64];
    if (worst_case.routine < 0) {
      std::snprintf(argument, sizeof argument, "%a, %a", worst_case.x, worst_case.y);
    } else {
      std::snprintf(argument, sizeof argument, "%a", worst_case.x);
    }
    std::printf("%-6s %6zu %12.0f %12.0f  %s\n", g + 1 == groups ? "pow" : rows[g].name, cases[g].size(),
                median, worst, argument);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* form = std::getenv("CALC_ELEMENTARY_FORM");
  if (form != nullptr && std::strcmp(form, "plain") == 0) elementary::force_plain_form(true);
  if (argc >= 2 && std::strcmp(argv[1], "--form") == 0) {
    std::printf("%s\n", elementary::fused_form() ? "fused" : "plain");
    return 0;
  }
  if (argc >= 3 && std::strcmp(argv[1], "--hard-cases") == 0) {
    const int calls = argc >= 4 ? std::max(1, std::atoi(argv[3])) : 15;
    return hard_cases(argv[2], calls);
  }
  for (int r = 0; r < range_count; ++r) tables[r] = make_arguments(static_cast<Range>(r));
  const auto table = [](Range r) { return &tables[static_cast<int>(r)]; };
  for (const Row& row : rows) {
    for (const bool mine : {true, false}) {
      const std::string name = std::string(mine ? "ours/" : "libc/") + row.name;
      double (*f)(double) = mine ? row.ours : row.theirs;
      benchmark::RegisterBenchmark((name + "/throughput").c_str(), one_argument, f, table(row.range))
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true);
      benchmark::RegisterBenchmark((name + "/latency").c_str(), one_argument_chained, f, table(row.range))
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true);
    }
  }
  for (const bool mine : {true, false}) {
    const std::string name = mine ? "ours/pow" : "libc/pow";
    double (*f)(double, double) = mine ? elementary::pow : libc_pow;
    benchmark::RegisterBenchmark((name + "/throughput").c_str(), two_arguments, f, table(Range::pow_base),
                                 table(Range::pow_exponent))
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark((name + "/latency").c_str(), two_arguments_chained, f,
                                 table(Range::pow_base), table(Range::pow_exponent))
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
