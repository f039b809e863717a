// numeric/elementary_pow.cpp: x to the y, correctly rounded, with C99's special
// cases; the exact results and the balls are its accurate path's
// (numeric/elementary_pow_accurate.cpp).
//
// pow(x, y) = exp(y log x): log_precise gives log x to 2^-77 relative, the product
// with y is a double-double, and exp_kernel takes it with its low part. A result
// exactly on a midpoint between two doubles, which no error bound can round, is
// only possible when x^y is a dyadic rational; those are found in integers once the
// fast path's rounding test has failed, so ordinary calls never pay for the search.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_forms.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_core.h"
#include "numeric/log_core.h"
#include "numeric/pow_core.h"

namespace calc::numeric {
namespace {

using namespace exp_log;

constexpr double infinity = std::numeric_limits<double>::infinity();

// Bounds for y log x past which the result is surely +inf or 0: exp(709.79) is beyond
// the largest double and exp(-745.14) below 2^-1075, with room for the product's
// error (at most 2^-66 here).
constexpr double t_overflow = 709.79;
constexpr double t_underflow = -745.14;

// x^y for x > 0 (normal, or subnormal with bits scaled by 2^64 and e_adjust = -64),
// 2^-65 <= |y| < 2^64, negated when `negate`.
double pow_positive(double x, u64 bits, int e_adjust, double y, bool negate) {
  // L = log_precise: |L - log x| <= 2^-77 |log x|, L.hi of 26 bits, |L.lo| <= 2^-25
  // |L.hi|. With y = y1 + y2, y1 its top 26 bits, y L.hi = y1 L.hi + y2 L.hi exactly
  // (52 and 53 bits; |y| < 2^64 and |L.hi| < 745, or 0, keep them normal), and the
  // fast two-sum of the two is exact; y L.lo and the sum's low part are rounded
  // (2^-79 |t| each), and t is normalised by a last fast two-sum.
  const DoubleDouble log_x = log_precise(bits, e_adjust);
  const double y1 = clear_low_bits(y, 27);
  const DoubleDouble product = fast_two_sum(y1 * log_x.hi, (y - y1) * log_x.hi);
  const DoubleDouble t = fast_two_sum(product.hi, product.lo + y * log_x.lo);
  double out = 0.0;
  if (t.hi > t_overflow) {
    out = infinity;
  } else if (t.hi < t_underflow) {
    out = 0.0;
  } else {
    // |t - y log x| <= |t| (2^-77 + 2 2^-78) = |t| 2^-76 = d, and exp(t) / x^y =
    // exp(+-d) with |exp(d) - 1| <= 1.0001 d: with the kernel's error the relative
    // bound is exp_error + |t.hi| 2^-76 1.0002 and their product, below
    // exp_error + |t.hi| 2^-76 1.008.
    const ExpResult r = exp_kernel(t.hi, t.lo);
    const double relative = exp_error + std::fabs(t.hi) * 0x1.02p-76;
    if (r.e >= -1021 && r.e <= 1023) {
      // exp_widened's terms for this bound: times 1 + 2^-20, and u |v.lo|.
      if (round_surely(r.v, r.v.hi * (relative * (1.0 + 0x1p-20) + 0x1p-72), out)) {
        out *= power_of_two(r.e);
      } else {
        out = elementary::accurate::pow(x, y);
      }
    } else if (!round_scaled(fast_two_sum(r.v.hi, r.v.lo), r.v.hi * relative, r.e, out)) {
      out = elementary::accurate::pow(x, y);
    }
  }
  return negate ? -out : out;
}

// The magnitudes of y the common path takes: 2^-65 <= |y| < 2^64. Below, |y log x|
// < 2^-55.4 and the result rounds to 1; above, |y log x| > 2^10 for every x != 1
// (|log x| >= 2^-53 (1 - 2^-53)) and the result is +inf or 0.
constexpr u64 y_small = 0x3BE0000000000000u;  // 2^-65
constexpr u64 y_large = 0x43F0000000000000u;  // 2^64

constexpr u64 min_normal = 0x0010000000000000u;
constexpr u64 normal_span = 0x7FE0000000000000u;

// pow for what the common path does not take: x not a positive normal, or |y|
// outside [2^-65, 2^64).
[[gnu::noinline]] double pow_special(double x, double y) {
  if (y == 0.0) return 1.0;  // even for a NaN x
  if (x == 1.0) return 1.0;  // even for a NaN y
  if (x != x) return quiet_nan(x);
  if (y != y) return quiet_nan(y);
  const int kind = integer_kind(y);
  const bool y_infinite = y == infinity || y == -infinity;
  if (x == 0.0) {
    if (y < 0.0) return kind == 1 ? 1.0 / x : infinity;
    return kind == 1 ? x : 0.0;
  }
  if (y_infinite) {
    const double magnitude = std::fabs(x);
    if (magnitude == 1.0) return 1.0;  // x = -1
    return (magnitude > 1.0) == (y > 0.0) ? infinity : 0.0;
  }
  if (x == infinity) return y > 0.0 ? infinity : 0.0;
  if (x == -infinity) {
    if (y > 0.0) return kind == 1 ? -infinity : infinity;
    return kind == 1 ? -0.0 : 0.0;
  }
  // Finite nonzero x and y.
  if (y == 2.0) return x * x;  // one rounding: the correctly rounded square
  if (y == 1.0) return x;
  bool negate = false;
  if (x < 0.0) {
    if (kind == 0) return default_nan;
    negate = kind == 1;
    x = -x;
  }
  if (x == 1.0) return negate ? -1.0 : 1.0;
  const u64 y_magnitude = to_bits(y) & ~sign_bit;
  if (y_magnitude < y_small) return 1.0;  // not an integer, so x was positive
  if (y_magnitude >= y_large) return (x > 1.0) == (y > 0.0) ? infinity : 0.0;  // y even
  if (x < 0x1p-1022) return pow_positive(x, to_bits(x * 0x1p64), -64, y, negate);
  return pow_positive(x, to_bits(x), 0, y, negate);
}

}  // namespace

double elementary::CALC_FORM::pow(double x, double y) {
  const u64 bits = to_bits(x);
  const u64 y_magnitude = to_bits(y) & ~sign_bit;
  if (bits - min_normal >= normal_span || y_magnitude - y_small >= y_large - y_small) {
    return pow_special(x, y);
  }
  if (y == 2.0) return x * x;
  if (y == 1.0) return x;
  return pow_positive(x, bits, 0, y, false);
}

}  // namespace calc::numeric
