// numeric/elementary_exp.cpp: exp, correctly rounded.
//
// exp settles its special arguments, evaluates the double-double kernel of
// numeric/exp_core.h with its proven error bound, and returns the rounded value
// when the rounding test decides it; otherwise (about one argument in 10^5) the
// accurate path (numeric/elementary_exp_log_accurate.cpp) evaluates it in balls of
// 256 bits and more.
#include "numeric/elementary_forms.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_core.h"

namespace calc::numeric {
namespace exp_log {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// |x| below 2^-54 gives 1 (exp(x) lies within 2^-54 of 1, strictly inside the
// interval that rounds to 1); from 708 on the result may need the scaled rounding.
constexpr u64 exp_small_bits = 0x3C90000000000000u;  // 2^-54
constexpr u64 exp_large_bits = 0x4086200000000000u;  // 708

[[gnu::noinline]] double exp_outside(double x) {
  if (x != x) return quiet_nan(x);
  if (x > exp_overflow) return infinity;
  if (x < exp_underflow) return 0.0;
  const u64 magnitude = to_bits(x) & ~sign_bit;
  if (magnitude < exp_small_bits) return 1.0;
  const ExpResult r = exp_kernel(x, -0.0);
  double out = 0.0;
  if (round_scaled(fast_two_sum(r.v.hi, r.v.lo), r.v.hi * exp_error, r.e, out)) return out;
  return elementary::accurate::exp(x);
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
  // |x| < 708: e in [-1022, 1021] and the result is normal.
  if (round_surely(r.v, r.v.hi * exp_widened, out)) return out * power_of_two(r.e);
  return accurate::exp(x);
}

}  // namespace elementary::CALC_FORM
}  // namespace calc::numeric
