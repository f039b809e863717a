// numeric/elementary_pow.cpp: x to the y, correctly rounded, with C99's special
// cases, the exact results caught in integers, and its accurate path in balls.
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

#include "numeric/elementary.h"
#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_log_core.h"

namespace calc::numeric {
namespace {

using namespace exp_log;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr u64 fraction_mask = (u64{1} << 52) - 1;

// A finite nonzero |x| as odd * 2^exponent.
struct Dyadic {
  u64 odd;
  int exponent;
};

Dyadic dyadic_of(double x) {
  const u64 bits = to_bits(x) & ~sign_bit;
  const auto biased = static_cast<int>(bits >> 52);
  u64 significand = bits & fraction_mask;
  int exponent = -1074;
  if (biased != 0) {
    significand |= u64{1} << 52;
    exponent = biased - 1075;
  }
  const int zeros = std::countr_zero(significand);
  return {significand >> zeros, exponent + zeros};
}

// How y stands to the integers: 0 not an integer, 1 an odd integer, 2 an even one.
int integer_kind(double y) {
  const u64 bits = to_bits(y) & ~sign_bit;
  const auto biased = static_cast<int>(bits >> 52);
  if (biased > 1075) return 2;              // |y| >= 2^53 (or infinite: not odd)
  if (biased < 1023) return 0;              // 0 < |y| < 1
  const int fraction_bits = 1075 - biased;  // 0..52 bits below the units
  const u64 significand = (bits & fraction_mask) | (u64{1} << 52);
  if ((significand & ((u64{1} << fraction_bits) - 1)) != 0) return 0;
  return ((significand >> fraction_bits) & 1) != 0 ? 1 : 2;
}

// The double nearest odd * 2^exponent (ties to even, subnormals, +inf beyond).
double round_dyadic(u64 odd, std::int64_t exponent) {
  const int top = 63 - std::countl_zero(odd);
  const std::int64_t p = top + exponent;  // the value lies in [2^p, 2^(p+1))
  if (p > 1023) return infinity;
  if (p < -1075) return 0.0;
  const int kept = p >= -1022 ? 53 : static_cast<int>(p + 1075);
  if (kept == 0) return odd == 1 ? 0.0 : 0x1p-1074;  // 2^-1075 is a tie, to 0
  const int drop = top + 1 - kept;
  if (drop <= 0) return std::ldexp(static_cast<double>(odd), static_cast<int>(exponent));  // a double
  u64 q = odd >> drop;
  const u64 rest = odd & ((u64{1} << drop) - 1);
  const u64 half = u64{1} << (drop - 1);
  if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  // q * 2^(exponent + drop): q is at most 2^kept, its last bit the result's unit, so
  // the product is a double (a multiple of 2^-1074 in the subnormal range) or +inf.
  return std::ldexp(static_cast<double>(q), static_cast<int>(exponent + drop));
}

// n = floor(sqrt(a)) when a is a perfect square (a < 2^53), else 0.
u64 exact_square_root(u64 a) {
  auto r = static_cast<u64>(std::sqrt(static_cast<double>(a)));
  while (r * r > a) --r;
  while ((r + 1) * (r + 1) <= a) ++r;
  return r * r == a ? r : 0;
}

// x^y for x > 0 finite, x != 1, y finite nonzero, when it is a dyadic rational
// odd * 2^E with odd < 2^64: true with the nearest double in `out`. Every result on
// a midpoint between doubles, and every result that is a double, is one of these;
// no other x^y is dyadic with so few bits.
//
// With x = a 2^ex (a odd) and y = c 2^-k (c odd, k >= 0) or an integer n = c 2^m:
//  - y a positive integer: x^n = a^n 2^(ex n), with a^n < 2^64 (n <= 40 when a > 1);
//  - y a negative integer: 1 / a^n is dyadic only for a = 1;
//  - y = c / 2^k: x^y is rational only when x^(1/2^k) is (c and 2^k are coprime), that
//    is, a a perfect 2^k-th power b^(2^k) and 2^k dividing ex; then x^y =
//    (b 2^(ex/2^k))^c, dyadic for c > 0 or b = 1. b > 1 needs 3^(2^k) <= a < 2^53,
//    so k <= 5, and b = 1 needs 2^k to divide ex, |ex| <= 1074, so k <= 10.
bool exact_pow(double x, double y, double& out) {
  Dyadic base = dyadic_of(x);
  const Dyadic power = dyadic_of(y);
  const bool negative = y < 0.0;
  if (power.exponent < 0) {
    const int k = -power.exponent;
    if (k > 11) return false;
    if ((base.exponent & ((1 << k) - 1)) != 0) return false;
    if (base.odd != 1) {
      if (k > 5) return false;
      for (int i = 0; i < k; ++i) {
        base.odd = exact_square_root(base.odd);
        if (base.odd == 0) return false;
      }
    }
    base.exponent /= 1 << k;  // exact
  }
  // Now x^y = (odd 2^exponent)^(+-n), n = c 2^max(m, 0).
  if (base.odd == 1) {
    // A power of two, 2^(exponent y'); |exponent| >= 1 here unless x was 1. Past
    // 2^11 the exponent's magnitude exceeds 2100 and the result is +inf or 0.
    if (power.exponent > 11 || power.odd >= (u64{1} << 32)) {
      out = (base.exponent > 0) != negative ? infinity : 0.0;
      return true;
    }
    const auto n = static_cast<std::int64_t>(power.odd << (power.exponent > 0 ? power.exponent : 0));
    const std::int64_t e = base.exponent * n;
    out = round_dyadic(1, negative ? -e : e);
    return true;
  }
  if (negative || power.exponent > 5) return false;  // (b > 1: n >= 64 when m > 5)
  const u64 n = power.odd << (power.exponent > 0 ? power.exponent : 0);
  if (n > 40) return false;
  u64 odd = 1;
  for (u64 i = 0; i < n; ++i) {
    if (odd > ~u64{0} / base.odd) return false;  // 64 bits passed: not a double nor a midpoint
    odd *= base.odd;
  }
  out = round_dyadic(odd, base.exponent * static_cast<std::int64_t>(n));
  return true;
}

// x^y in balls for x > 0 finite, x != 1, y finite nonzero, once exact results are
// ruled out: never a midpoint, so the loop ends.
double pow_balls(double x, double y) {
  // y log x to about 2^-59: beyond these bounds the result is surely +inf or 0.
  const double t = y * log_estimate(x);
  if (t > 710.0) return infinity;
  if (t < -746.0) return 0.0;
  return mp::round_accurately(
      [x, y](int words) { return exp_ball(mp::multiply(log_ball(x, words), mp::ball(y, words)), words); });
}

[[gnu::noinline]] double pow_slow(double x, double y) {
  double out = 1.0;
  if (x == 1.0 || exact_pow(x, y, out)) return out;
  return pow_balls(x, y);
}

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
      if (round_within(r.v, r.v.hi * (relative * (1.0 + 0x1p-20) + 0x1p-72), out)) {
        out *= power_of_two(r.e);
      } else {
        out = pow_slow(x, y);
      }
    } else if (!round_scaled(fast_two_sum(r.v.hi, r.v.lo), r.v.hi * relative, r.e, out)) {
      out = pow_slow(x, y);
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

double elementary::pow(double x, double y) {
  const u64 bits = to_bits(x);
  const u64 y_magnitude = to_bits(y) & ~sign_bit;
  if (bits - min_normal >= normal_span || y_magnitude - y_small >= y_large - y_small) {
    return pow_special(x, y);
  }
  if (y == 2.0) return x * x;
  if (y == 1.0) return x;
  return pow_positive(x, bits, 0, y, false);
}

double elementary::accurate::pow(double x, double y) {
  if (y == 0.0) return 1.0;
  bool negate = false;
  if (x < 0.0) {
    const int kind = integer_kind(y);
    if (kind == 0) return default_nan;
    negate = kind == 1;
    x = -x;
  }
  double out = 1.0;
  if (x != 1.0 && !exact_pow(x, y, out)) out = pow_balls(x, y);
  return negate ? -out : out;
}

}  // namespace calc::numeric
