// bench/micro.cpp: the hot paths of one line, one at a time.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "expr/evaluator.h"
#include "expr/variables.h"
#include "numeric/display.h"
#include "numeric/round15.h"
#include "platform/output.h"
#include "shell/status.h"

namespace {

void discard(const char*, std::size_t) {}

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
  calc::platform::set_output_sink(discard);
  double x = 1.0 / 3.0;
  for (auto _ : state) {
    calc::numeric::print_result(x);
    calc::platform::output_flush();
    x += 7.25;
  }
}
BENCHMARK(BM_PrintResult);

}  // namespace

BENCHMARK_MAIN();
