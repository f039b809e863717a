// bench/elementary_micro.cpp: the ten elementary routines of numeric/ beside the C
// library's, each on 4,096 seeded arguments of the calculator's ranges, cycled.
// Each row runs 9 times; bench/elementary.sh prints the medians side by side.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "numeric/elementary.h"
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
// the logarithms, exp over [-745, 710], moderate bases and exponents for pow.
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
      case Range::exp: x = uniform(rng, -745, 710); break;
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

void two_arguments(benchmark::State& state, double (*f)(double, double), const Arguments* bases,
                   const Arguments* exponents) {
  std::size_t i = 0;
  for (auto _ : state) {
    const std::size_t k = i & (argument_count - 1);
    benchmark::DoNotOptimize(f((*bases)[k], (*exponents)[k]));
    ++i;
  }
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

}  // namespace

int main(int argc, char** argv) {
  for (int r = 0; r < range_count; ++r) tables[r] = make_arguments(static_cast<Range>(r));
  const auto table = [](Range r) { return &tables[static_cast<int>(r)]; };
  for (const Row& row : rows) {
    for (const bool mine : {true, false}) {
      const std::string name = std::string(mine ? "ours/" : "libc/") + row.name;
      benchmark::RegisterBenchmark(name.c_str(), one_argument, mine ? row.ours : row.theirs, table(row.range))
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true);
    }
  }
  for (const bool mine : {true, false}) {
    benchmark::RegisterBenchmark(mine ? "ours/pow" : "libc/pow", two_arguments,
                                 mine ? elementary::pow : libc_pow, table(Range::pow_base),
                                 table(Range::pow_exponent))
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
