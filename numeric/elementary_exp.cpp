// numeric/elementary_exp.cpp: exp, correctly rounded.
//
// exp settles its special arguments, evaluates the double-double kernel of
// numeric/exp_core.h with its proven error bound, and returns the rounded value
// when the rounding test decides it; otherwise (about one argument in 5 10^4) the
// triple-double tier of numeric/exp_middle.h evaluates it again to 2^-128, and
// only when that cannot decide either does the accurate path
// (numeric/elementary_exp_log_accurate.cpp) take it in balls of 256 bits and more.
#include "numeric/elementary_forms.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_core.h"
#include "numeric/exp_middle.h"

namespace calc::numeric {
namespace exp_log {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// |x| below 2^-54 gives 1 (exp(x) lies within 2^-54 of 1, strictly inside the
// interval that rounds to 1); from 708 on the result may need the scaled rounding.
constexpr u64 exp_small_bits = 0x3C90000000000000u;  // 2^-54
constexpr u64 exp_large_bits = 0x4086200000000000u;  // 708

// exp(x) by the triple-double tier, then the balls. The bound is exp_triple_error
// relative to exp(x), which is below v.hi (1 + 2^-51).
[[gnu::noinline]] double exp_middle(double x) {
  const ExpTriple m = exp_triple({x, 0.0, 0.0});
  double out = 0.0;
  if (round_scaled_triple(m.v, m.v.hi * (exp_triple_error * (1.0 + 0x1p-50)), m.e, out)) return out;
  return elementary::accurate::exp(x);
}

[[gnu::noinline]] double exp_outside(double x) {
  if (x != x) return quiet_nan(x);
  if (x > exp_overflow) return infinity;
  if (x < exp_underflow) return 0.0;
  const u64 magnitude = to_bits(x) & ~sign_bit;
  if (magnitude < exp_small_bits) return 1.0;
  const ExpResult r = exp_kernel(x, -0.0);
  double out = 0.0;
  if (round_scaled(fast_two_sum(r.v.hi, r.v.lo), r.v.hi * exp_error, r.e, out)) return out;
  return exp_middle(x);
}

}  // namespace
}  // namespace exp_log

namespace elementary::CALC_FORM {

using namespace exp_log;

double exp(double x) {
  const u64 magnitude = to_bits(x) & ~sign_bit;
  if (magnitude - exp_small_bits >= exp_large_bits - exp_small_bits) return exp_outside(x);
  const ExpResult r = exp_kernel(x, -0.0);
  double out = 0.0;
  // |x| < 708: e in [-1022, 1021] and the result is normal. v.hi + v.lo is below
  // 1.998, and exp_error times 2 an absolute bound.
  if (round_surely(r.v, 2.0 * exp_error, out)) return out * power_of_two(r.e);
  return exp_middle(x);
}

}  // namespace elementary::CALC_FORM
}  // namespace calc::numeric
