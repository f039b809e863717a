// bench/micro.cpp: the hot paths of one line, one at a time.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "core/state.h"
#include "expr/evaluator.h"
#include "expr/variables.h"
#include "numeric/display.h"
#include "numeric/extended.h"
#include "numeric/round15.h"
#include "platform/output.h"

namespace {

void BM_EvaluateArithmetic(benchmark::State& state) {
  calc::expr::create_variables();
  for (auto _ : state) {
    calc::status = 0;
    benchmark::DoNotOptimize(calc::expr::evaluate_line("(123456+789.25)*17/3-4711"));
  }
  calc::expr::destroy_variables();
}
BENCHMARK(BM_EvaluateArithmetic);

void BM_EvaluateFunctions(benchmark::State& state) {
  calc::expr::create_variables();
  for (auto _ : state) {
    calc::status = 0;
    benchmark::DoNotOptimize(calc::expr::evaluate_line("SQR(2)+SIN(0.5)*LN(10)-LOG(7)"));
  }
  calc::expr::destroy_variables();
}
BENCHMARK(BM_EvaluateFunctions);

void BM_Round15(benchmark::State& state) {
  double x = 0.30000000000000004;
  for (auto _ : state) {
    benchmark::DoNotOptimize(calc::numeric::round15(x));
    x += 1.1;
  }
}
BENCHMARK(BM_Round15);

void BM_PrintResult(benchmark::State& state) {
  double x = 1.0 / 3.0;
  for (auto _ : state) {
    calc::numeric::print_result(x);
    calc::platform::output_flush();
    x += 7.25;
  }
}
BENCHMARK(BM_PrintResult);

// Operands of every kind of alignment and rounding; cycled so that no result is
// known in advance.
constexpr std::array<double, 8> lefts = {123456.789, 0.1,  3.0e-300, 98395.229,
                                         1.0 / 3.0,  7.25, 2.0e300,  36609.311};
constexpr std::array<double, 8> rights = {0.000123, 79555.91, 2389.68, 7.98572e-6,
                                          375.99,   1.0e-20,  4.5e7,   1.0 / 7.0};

// The integer 64-bit-mantissa steps, one row per operation.
template <calc::numeric::Rounded (*step)(double, double)>
void BM_ExtendedStep(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(step(lefts[i & 7], rights[(i >> 3) & 7]));
    ++i;
  }
}
BENCHMARK(BM_ExtendedStep<calc::numeric::extended_add>)->Name("BM_ExtendedAdd");
BENCHMARK(BM_ExtendedStep<calc::numeric::extended_subtract>)->Name("BM_ExtendedSubtract");
BENCHMARK(BM_ExtendedStep<calc::numeric::extended_multiply>)->Name("BM_ExtendedMultiply");
BENCHMARK(BM_ExtendedStep<calc::numeric::extended_divide>)->Name("BM_ExtendedDivide");

#if defined(__x86_64__) || defined(__i386__)
// The same on the x87 unit, with its status word read as a fault test.
template <char op>
void BM_X87Step(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const long double x = lefts[i & 7];
    const long double y = rights[(i >> 3) & 7];
    long double exact;
    switch (op) {
      case '+': exact = x + y; break;
      case '-': exact = x - y; break;
      case '*': exact = x * y; break;
      default: exact = x / y; break;
    }
    volatile double rounded = static_cast<double>(exact);
    unsigned short word;
    asm volatile("fnstsw %0" : "=am"(word));
    if ((word & 0x0D) != 0) asm volatile("fnclex");
    benchmark::DoNotOptimize(rounded);
    ++i;
  }
}
BENCHMARK(BM_X87Step<'+'>)->Name("BM_X87Add");
BENCHMARK(BM_X87Step<'-'>)->Name("BM_X87Subtract");
BENCHMARK(BM_X87Step<'*'>)->Name("BM_X87Multiply");
BENCHMARK(BM_X87Step<'/'>)->Name("BM_X87Divide");
#endif

}  // namespace

BENCHMARK_MAIN();
