// numeric/elementary_pow.cpp: x to the y, correctly rounded, with C99's special
// cases; the exact results and the balls are its accurate path's
// (numeric/elementary_pow_accurate.cpp).
//
// pow(x, y) = exp(y log x): log_fast gives log x with its error bound (about 2^-75
// relative when x's exponent is not 0), the product with y is a double-double, and
// exp_kernel takes it with its low part. When the rounding test cannot decide, the
// triple-double tier (log_triple, exp_triple) evaluates it again, to 2^-119.5 at
// worst. A result exactly on a midpoint between two doubles, which no error bound
// can round, is only possible when x^y is a dyadic rational; those are found in
// integers once both rounding tests have failed, so ordinary calls never pay for
// the search.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_forms.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_core.h"
#include "numeric/exp_middle.h"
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

// x^y by the triple-double tier, for the arguments of pow_positive whose fast path
// could not decide and whose y log x lies within the fast path's thresholds; then
// the accurate path (the exact results, whose midpoints no bound decides, and the
// balls).
//
// L = log_triple: |L - log x| <= 2^-129 |log x|, and t = L y by td_mul within
// 2^-152 more: |t - y log x| <= 2^-128.99 |y log x| = d, with |y log x| below 746
// and within 2^-52 of |t.hi|. exp(t) / x^y = exp(+-d) with |exp(d) - 1| <= 1.0001 d,
// and exp_triple's own error: exp_triple_error + |t.hi| 2^-128.98 and their product
// are below exp_triple_error + |t.hi| 0x1.02p-129 (2^-119.5 at the largest t). That
// is relative to x^y, which is below v.hi (1 + 2^-51).
[[gnu::noinline]] double pow_middle(double x, u64 bits, int e_adjust, double y) {
  const TripleDouble t = td_mul(log_triple(bits, e_adjust), y);
  const ExpTriple m = exp_triple(t);
  const double relative = (exp_triple_error + std::fabs(t.hi) * 0x1.02p-129) * (1.0 + 0x1p-50);
  double out = 0.0;
  if (round_scaled_triple(m.v, m.v.hi * relative, m.e, out)) return out;
  return elementary::accurate::pow(x, y);
}

// x^y for x > 0 (normal, or subnormal with bits scaled by 2^64 and e_adjust = -64),
// 2^-65 <= |y| < 2^64, negated when `negate`.
double pow_positive(double x, u64 bits, int e_adjust, double y, bool negate) {
  // L = log_fast: |L - log x| <= L.bound, L.v.hi + L.v.lo not normalised; n is, by
  // an exact fast two-sum. t = y n: in the fused form y n.hi = p.hi + p.lo exactly and
  // y n.lo + p.lo in one rounding, u^2 |t| (1 + 2^-51); in the plain one, with
  // n.hi = l1 + l2' (l1 its top 26 bits, |l2'| < 2^-25 |n.hi|, exact) and y = y1 + y2
  // (y1 its top 26 bits), y l1 = y1 l1 + y2 l1 exactly (52 and 53 bits; |y| < 2^64 and
  // |L| < 745, or 0, keep them normal) by an exact fast two-sum, while l2 = l2' + n.lo,
  // y l2 and the sum with the product's low part round: 2^-76.36 |y n.hi| in all
  // (tests/gappa/pow_fast.g). A last fast two-sum normalises t. So |t - y log x| <=
  // |y| L.bound + 2^-76.3 |t.hi|.
  const LogResult log_x = log_fast(bits, e_adjust);
  const DoubleDouble n = fast_two_sum(log_x.v.hi, log_x.v.lo);
#if CALC_FUSED
  const DoubleDouble p = two_product(y, n.hi);
  const DoubleDouble t = fast_two_sum(p.hi, mul_add(y, n.lo, p.lo));
#else
  const double l1 = clear_low_bits(n.hi, 27);
  const double l2 = (n.hi - l1) + n.lo;
  const double y1 = clear_low_bits(y, 27);
  const DoubleDouble product = fast_two_sum(y1 * l1, (y - y1) * l1);
  const DoubleDouble t = fast_two_sum(product.hi, product.lo + y * l2);
#endif
  double out = 0.0;
  if (t.hi > t_overflow) {
    out = infinity;
  } else if (t.hi < t_underflow) {
    out = 0.0;
  } else {
    // d = |y| L.bound + 2^-76.3 |t.hi|, and exp(t) / x^y = exp(+-d) with |exp(d) - 1|
    // <= 1.0001 d (d below 2^-50 here): with the kernel's error the relative bound is
    // exp_error + 1.0002 d and their product, below exp_error + 1.008 d, whose room
    // also covers taking it relative to v.hi (x^y is below v.hi (1 + 2^-18.9)) and
    // the bound's own roundings.
    const ExpResult r = exp_kernel(t.hi, t.lo);
    const double relative = exp_error + (std::fabs(y) * log_x.bound + std::fabs(t.hi) * 0x1.ap-77) * 1.008;
    if (r.e >= -1021 && r.e <= 1023) {
      if (round_surely(r.v, r.v.hi * relative, out)) {
        out *= power_of_two(r.e);
      } else {
        out = pow_middle(x, bits, e_adjust, y);
      }
    } else if (!round_scaled(fast_two_sum(r.v.hi, r.v.lo), r.v.hi * relative, r.e, out)) {
      out = pow_middle(x, bits, e_adjust, y);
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
