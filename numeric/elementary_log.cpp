// numeric/elementary_log.cpp: log and log10, correctly rounded.
//
// Each settles its special arguments, evaluates the double-double kernel of
// numeric/log_core.h with its proven error bound, and returns the rounded value
// when the rounding test decides it; otherwise (about one argument in 10^5) the
// accurate path (numeric/elementary_exp_log_accurate.cpp) evaluates it in balls of
// 256 bits and more.
#include "numeric/elementary_forms.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/log_core.h"

namespace calc::numeric {
namespace exp_log {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

// The bits of positive normal doubles, less those of the smallest normal, lie below
// this; zeros, subnormals, negatives, infinities and NaNs do not.
constexpr u64 min_normal = 0x0010000000000000u;
constexpr u64 normal_span = 0x7FE0000000000000u;

// The logarithm's special values: true with it in `out`, false for a subnormal x.
bool log_special(double x, double& out) {
  if (x != x) {
    out = quiet_nan(x);
  } else if (x == 0.0) {
    out = -infinity;
  } else if (x < 0.0) {
    out = default_nan;
  } else if (x == infinity) {
    out = infinity;
  } else {
    return false;
  }
  return true;
}

// log of what the common path does not take: 0, subnormals (scaled by 2^64 for the
// kernel), negatives, +inf, NaN.
[[gnu::noinline]] double log_outside(double x) {
  double out = 0.0;
  if (log_special(x, out)) return out;
  const LogResult r = log_fast(to_bits(x * 0x1p64), -64);
  if (round_surely(r.v, r.bound, out)) return out;
  return elementary::accurate::log(x);
}

// log10 x = log x (1/ln10_hi + 1/ln10_lo), the logarithm normalised first: the
// product's error is below 7u^2 relative and the constant's below 2^-107, so the
// logarithm's relative bound (that of log_first, within 2^-60 of itself here) with
// 2^-100 more covers it; the product's low part stays unnormalised, below 2u of its
// high part, whose rounding in the test is within that 2^-100 too. A power of ten
// 10^k (k = 0..22, the exact ones) gives v within the bound of k, a double far from
// any midpoint, so the test returns k exactly; no other double has a rational
// logarithm.
bool log10_fast(u64 bits, int e_adjust, double& out) {
  const LogArgument a = split_log_argument(bits, e_adjust);
  const LogResult r = log_fast(bits, e_adjust);
  const DoubleDouble v = fast_two_sum(r.v.hi, r.v.lo);
  const DoubleDouble p = two_product(v.hi, inverse_ln10_hi);
  const double lo = p.lo + (v.hi * inverse_ln10_lo + v.lo * inverse_ln10_hi);
  return round_surely({p.hi, lo}, std::fabs(p.hi) * (log_first[a.index].bound + 0x1p-100), out);
}

[[gnu::noinline]] double log10_outside(double x) {
  double out = 0.0;
  if (log_special(x, out)) return out;
  if (log10_fast(to_bits(x * 0x1p64), -64, out)) return out;
  return elementary::accurate::log10(x);
}

}  // namespace
}  // namespace exp_log

namespace elementary::CALC_FORM {

using namespace exp_log;

double log(double x) {
  const u64 bits = to_bits(x);
  if (bits - min_normal >= normal_span) return log_outside(x);
  const LogResult r = log_fast(bits, 0);
  double out = 0.0;
  if (round_surely(r.v, r.bound, out)) return out;
  return accurate::log(x);
}

double log10(double x) {
  const u64 bits = to_bits(x);
  if (bits - min_normal >= normal_span) return log10_outside(x);
  double out = 0.0;
  if (log10_fast(bits, 0, out)) return out;
  return accurate::log10(x);
}

}  // namespace elementary::CALC_FORM
}  // namespace calc::numeric
