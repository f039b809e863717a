// numeric/elementary_arc.cpp: atan, asin and acos, correctly rounded.
//
// The fast path evaluates a Taylor polynomial of atan or asin at the nearest of
// 257 or 129 points j/256, in double-double arithmetic where it matters, with the
// error bound proven beside it, and asks Ziv's rounding test whether the bound
// decides the double. When it does not (a few times in 10^6 calls), the middle
// tier evaluates the function again in triple-double arithmetic within 2^-129
// (numeric/arc_middle.h), which decides every argument but those whose results
// lie within about 2^-76 ulp of a midpoint, none known; the accurate path, in ball
// arithmetic, stays for those. atan, asin and acos are transcendental at every
// double argument but 0 (and acos at 1), so no result lies on a midpoint between
// two doubles.
#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/arc_middle.h"
#include "numeric/arc_middle_tier.h"
#include "numeric/arc_tables.h"
#include "numeric/constants.h"
#include "numeric/double_double.h"
#include "numeric/elementary_accurate.h"
#include "numeric/elementary_forms.h"
#include "numeric/elementary_nan.h"
#include "numeric/ieee754.h"

namespace calc::numeric::elementary {
namespace {

using u64 = std::uint64_t;

using ieee754::sign_bit;
constexpr u64 infinity_bits = ieee754::exponent_mask;
constexpr u64 one_bits = ieee754::to_bits(1.0);

// pi/2 and pi rounded to nearest.
constexpr double half_pi_rounded = 0x1.921fb54442d18p+0;
constexpr double pi_rounded = 0x1.921fb54442d18p+1;

// The bits of 2^-27, 2^-26, 2^-55 and 2^53.
constexpr u64 atan_tiny_bits = u64{1023 - 27} << 52;
constexpr u64 asin_tiny_bits = u64{1023 - 26} << 52;
constexpr u64 acos_tiny_bits = u64{1023 - 55} << 52;
constexpr u64 atan_flat_bits = u64{1023 + 53} << 52;

// --- the fast path -----------------------------------------------------------------
//
// Each function comes down to f(t) for f = atan with 0 <= t <= 1 or f = asin with
// 0 <= t <= 1/2, t a double or a double-double t.hi + t.lo, and the result is
// V = K + s f(t) with K = 0, pi/2 or pi and s = +-1 or +-2:
//   atan(x) = f(|x|), or pi/2 - f(1/|x|) above 1;
//   asin(x) = f(|x|) up to 1/2, else pi/2 - 2 f(y) with y = sqrt((1 - |x|)/2);
//   acos(x) = pi/2 -+ f(|x|) up to 1/2, else 2 f(y) for x > 0, pi - 2 f(y) for x < 0.
// With c = j/256 the nearest of the table's centres to t.hi, t = c + h + l with
// h = t.hi - c, |h| <= 2^-9, and l = t.lo, |l| <= 2^-52, and
//   f(t) = f(c) + f'(c) (h + l) + (a_2 h'^2 + ... + a_8 h'^8) + the rest,
// h' = h, or h + l rounded when there is an l.
//
// Error analysis, u = 2^-53, V* the exact value at the double argument:
// - The row's bound |s h| (bound_split |s h'| with an l) covers the rounded
//   higher coefficients, the roundings of higher_terms and of the additions the
//   higher terms and the low half of the linear term go through, the linear
//   term's split slope, the series' remainder and the rounding of h + l, as
//   scripts/gen_arc_tables.py derives them for each row (tests/gappa/asin_fast.g,
//   asin_fast_fused.g and atan_fast.g check the higher terms' roundings against that count on
//   asin's row j = 128, whose coefficients are the largest, and atan's row j =
//   1, whose bound is the largest against atan). At |h| = 2^-9 it is at
//   most 2^-67.3 of f(t) (atan's rows next to 0), 2^-68.6 from j = 16 on; the
//   split bound half a bit more.
// - The rest is below 2^-99.3 |V*|: the base m B = K + s f(c) (m = 1 or 2, B
//   from the row) within 2^-106 |B|; the double-double t within 7u^2 t, through
//   f' <= 1.16 and t <= 1.28 f(t): 10.5u^2 |s| f(t); the slope times l, its sum
//   and product rounded: 2.03u^2 |s| f'(c) t; the four additions of the low
//   parts, 4u times their other parts (u |B|, 1.02u |s| f'(c) t, u (|B| +
//   |s| f'(c) |h|)). With |B| <= K + |s| f(c), f(c) <= 2.01 f(t) (t >= c/2),
//   f'(c) t <= 1.28 f(t) and f'(c) |h| <= 1.28 f(t), in all u^2 (8.5 K + 40.5 |s|
//   f(t)): 40.5u^2 |V*| for K = 0, and 57.5u^2, 106.5u^2, 33u^2 and 33u^2 for
//   pi/2 - f(t) with f(t) <= pi/4, pi/2 - 2 f(t) with f(t) <= pi/6,
//   pi/2 -+ f(t) and pi - 2 f(t).
// The bound handed to the rounding test is the row's part plus 2^-96 (1 + 2^-15)
// |V*| (taken from an upper bound on |V| that is ready early).

constexpr double rest_error = 0x1.1p-96;

// s (a_2 h^2 + ... + a_8 h^8) for hs = s h, in the order whose
// roundings the table's bounds count (Estrin's scheme below a_2, for a short
// dependency chain; the factor s is exact). Each mul_add is one multiplication
// and one addition, each rounded, in the plain form, and a fused multiply-add,
// rounded once, in the fused one: the bounds count the two roundings, and a
// term that passes through one rounding fewer is within them all the more
// (tests/gappa/asin_fast.g, asin_fast_fused.g and atan_fast.g check both
// forms).
inline double higher_terms(const std::array<double, 7>& a, double h, double hs) {
  const double hh = h * h;
  const double e0 = mul_add(h, a[2], a[1]);
  const double e1 = mul_add(h, a[4], a[3]);
  const double e2 = mul_add(h, a[6], a[5]);
  const double p = mul_add(hh * hh, e2, mul_add(hh, e1, e0));
  const double shh = h * hs;
  return mul_add(shh * h, p, shh * a[0]);
}

// V = m B + s (f(t_hi + t_lo) - f(c)) from the table's row at t_hi, B its base
// `base` (m B = K + s f(c)), and its error bound; t_lo is taken only when `low`
// is set (else it is 0).
//
// j = round(256 t_hi) comes from the low bits of t_hi * 256 + 1.5 * 2^52, whose
// ulp is 1, and h = t_hi - j/256 is exact (Sterbenz's lemma for j >= 1, t_hi
// lying in [(j - 1/2)/256, (j + 1/2)/256]). Every term but the base is taken
// times s through hs = s h and s t_lo, exactly. The slope's high part has 26
// bits, and hs is split by clearing the low 27 bits of its significand into a
// high part of 26 bits and an exact rest of at most 27: the slope's products
// with both are exact. The higher terms take h + t_lo rounded.
// The base's high part is zero (K = 0, j = 0) or above |s f'(c) h| (for j >= 1,
// f(c) / f'(c) >= c sqrt(1 - c^2) >= 1.99 * 2^-9 for both f; K + s f(c) >= pi/6
// otherwise), so fast_two_sum is exact. V is returned as the pair (sum.hi, lo),
// not normalised: round_surely takes it as it is, and its own allowance for the
// roundings of v.lo, 2^-52 |v.lo|, stays below 2^-67.5 |V| (|lo| <= 2^-15.5 |V|:
// the higher terms are at most 2^-16.6 |s| f(t), and |s| f(t) <= 2 |V| in every
// case; the other low parts are below 2^-50 |V|). The part of the error bound
// that does not come from the row is taken relative to m B.hi + |s f'(c) h|,
// which exceeds |V| / (1 + 2^-15), so that it is ready early.
template <bool low, std::size_t bases, std::size_t rows>
inline DoubleDouble arc_value(const std::array<ArcRow<bases, 8>, rows>& table, double t_hi, double t_lo,
                              std::size_t base, double m, double s, double& err) {
  constexpr double shift = 0x1.8p52;
  const double shifted = mul_add(t_hi, arc_steps, shift);
  const ArcRow<bases, 8>& row = table[static_cast<std::size_t>(std::bit_cast<u64>(shifted) & 0x3FF)];
  const double h = mul_add(shifted - shift, -1.0 / arc_steps, t_hi);
  const double hs = s * h;
  const double hs_high = ieee754::clear_low_bits(hs, 27);
  const DoubleDouble halves{hs_high, hs - hs_high};
  const double h_all = low ? h + t_lo : h;
  const double tail = higher_terms(row.higher, h_all, s * h_all);

  const double b_hi = m * row.base[base].hi;
  const double b_lo = m * row.base[base].lo;
  double l = row.slope.hi * halves.lo + row.slope.lo * hs;
  if constexpr (low) l += (row.slope.hi + row.slope.lo) * (s * t_lo);
  const double linear = row.slope.hi * halves.hi;
  const DoubleDouble sum = fast_two_sum(b_hi, linear);
  const double lo = ((b_lo + l) + sum.lo) + tail;
  err = (low ? row.bound_split * std::fabs(s * h_all) : row.bound * std::fabs(hs)) +
        rest_error * (b_hi + std::fabs(linear));
  return {sum.hi, lo};
}

// sqrt((1 - a)/2) for 1/2 < a < 1 as y.hi + y.lo within 7u^2 relatively. w =
// (1 - a)/2 is exact (Sterbenz's lemma); y = RN(sqrt w), r = w - y^2 = (w - y^2
// rounded, exact by Sterbenz's lemma) - its rounding error, rounded once, |r| <=
// 2.01u w; sqrt(w) = y + r/(2y) within r^2/(8y^3) <= 0.51u^2 y, and r/(2y) is
// taken as r * (y * (0.5/w)) (the division alongside the root, off its chain)
// within 6.02u, that is 6.1u^2 y.
inline DoubleDouble half_complement_root(double a) {
  const double w = (1.0 - a) * 0.5;
  const double y = std::sqrt(w);
  const double half_inverse = 0.5 / w;
  const DoubleDouble yy = two_square(y);
  const double residual = (w - yy.hi) - yy.lo;
  return {y, residual * (y * half_inverse)};
}

}  // namespace

namespace CALC_FORM {

// --- the middle tier -----------------------------------------------------------------
//
// atan(t) = angle(t, 1) up to 1, pi/2 - angle(1, t) above; with s = sqrt(1 - a^2)
// (td_sqrt, within 2^-152, which moves angle(a, s) or angle(s, a) by at most
// 2^-152 of itself: d atan(q) / (atan(q) dq / q) = q / ((1 + q^2) atan q) <= 1)
//   asin(a) = angle(a, s) for a <= s, else pi/2 - angle(s, a);
//   acos(a) = pi/2 - angle(a, s) for a <= s, else angle(s, a), for a >= 0;
//   acos(-a) = pi/2 + angle(a, s) for a <= s, else pi - angle(s, a).
// Each is within 2^-129.4 |result| (offset_angle) plus 2^-152 theta, which
// round_angle's 2^-129 |v.hi| covers.

bool atan_middle(double x, double& out) {
  const double t = std::fabs(x);
  const TripleDouble one{1.0, 0.0, 0.0};
  const TripleDouble v =
      t <= 1.0 ? arc_middle::angle({t, 0.0, 0.0}, one)
               : arc_middle::offset_angle(arc_half_pi_triple, -1.0, arc_middle::angle(one, {t, 0.0, 0.0}));
  if (!arc_middle::round_angle(v, out)) return false;
  out = std::copysign(out, x);
  return true;
}

bool asin_middle(double x, double& out) {
  const double a = std::fabs(x);
  const TripleDouble s = arc_middle::td_sqrt(arc_middle::complement_square(a));
  const TripleDouble n{a, 0.0, 0.0};
  const TripleDouble v = a <= s.hi
                             ? arc_middle::angle(n, s)
                             : arc_middle::offset_angle(arc_half_pi_triple, -1.0, arc_middle::angle(s, n));
  if (!arc_middle::round_angle(v, out)) return false;
  out = std::copysign(out, x);
  return true;
}

bool acos_middle(double x, double& out) {
  const double a = std::fabs(x);
  const bool negative = x < 0.0;
  const TripleDouble s = arc_middle::td_sqrt(arc_middle::complement_square(a));
  const TripleDouble n{a, 0.0, 0.0};
  const TripleDouble v =
      a <= s.hi ? arc_middle::offset_angle(arc_half_pi_triple, negative ? 1.0 : -1.0, arc_middle::angle(n, s))
      : negative ? arc_middle::offset_angle(arc_pi_triple, -1.0, arc_middle::angle(s, n))
                 : arc_middle::angle(s, n);
  return arc_middle::round_angle(v, out);
}

// atan: x itself below 2^-27 (|atan x - x| < |x|^3/3, below half the gap to the
// next double towards 0, which is at least 2^-54 |x|), pi/2 rounded from 2^53 up
// (pi/2 - atan x < 2^-53, and pi/2 exceeds its double by 2^-53.86, less than
// half its ulp 2^-52 either way).
double atan(double x) {
  const u64 bits = std::bit_cast<u64>(x);
  const u64 magnitude = bits & ~sign_bit;
  if (magnitude < atan_tiny_bits) return x;
  if (magnitude >= atan_flat_bits) {
    if (magnitude > infinity_bits) return quiet_nan(x);
    return std::copysign(half_pi_rounded, x);
  }
  const double t = std::fabs(x);
  double err;
  DoubleDouble v;
  if (t <= 1.0) {
    v = arc_value<false>(arc_atan_rows, t, 0.0, 0, 1.0, 1.0, err);
  } else {
    // 1/t = inv + (1 - inv t)/t, and 1 - inv t is a double for inv = RN(1/t):
    // it is a multiple of ulp(t) ulp(inv), of magnitude at most t ulp(inv)/2,
    // so below 2^52 of them. The fused form takes it by one fused multiply-add,
    // exactly; the plain one as inv t = p + e (two_product), 1 - p (p in [1/2,
    // 2]) and the difference with e, each exact. Divided as a product by inv,
    // which is within u of 1/t, and rounded once: within 2.01u^2 of 1/t.
    const double inv = 1.0 / t;
#if CALC_FUSED
    const double remainder = std::fma(-inv, t, 1.0);
#else
    const DoubleDouble pe = two_product(inv, t);
    const double remainder = (1.0 - pe.hi) - pe.lo;
#endif
    v = arc_value<true>(arc_atan_rows, inv, remainder * inv, 1, 1.0, -1.0, err);
  }
  double out;
  if (round_surely(v, err, out)) return std::copysign(out, x);
  if (atan_middle(x, out)) return out;
  return accurate::atan(x);
}

// asin: x itself below 2^-26 (asin x - x < |x|^3/6, below half an ulp of x,
// which is above 2^-54 |x|).
double asin(double x) {
  const u64 bits = std::bit_cast<u64>(x);
  const u64 magnitude = bits & ~sign_bit;
  if (magnitude < asin_tiny_bits) return x;
  if (magnitude >= one_bits) {
    if (magnitude > infinity_bits) return quiet_nan(x);
    if (magnitude > one_bits) return default_nan;
    return std::copysign(half_pi_rounded, x);
  }
  const double a = std::fabs(x);
  double err;
  DoubleDouble v;
  if (a <= 0.5) {
    v = arc_value<false>(arc_asin_rows, a, 0.0, 0, 1.0, 1.0, err);
  } else {
    const DoubleDouble y = half_complement_root(a);
    v = arc_value<true>(arc_asin_rows, y.hi, y.lo, 3, 1.0, -2.0, err);
  }
  double out;
  if (round_surely(v, err, out)) return std::copysign(out, x);
  if (asin_middle(x, out)) return out;
  return accurate::asin(x);
}

// acos: pi/2 rounded below 2^-55 (acos x is within 2^-55 (1 + 2^-100) of pi/2,
// which exceeds its double by 2^-53.86: less than half its ulp 2^-52 either way).
double acos(double x) {
  const u64 bits = std::bit_cast<u64>(x);
  const u64 magnitude = bits & ~sign_bit;
  if (magnitude < acos_tiny_bits) return half_pi_rounded;
  if (magnitude >= one_bits) {
    if (magnitude > infinity_bits) return quiet_nan(x);
    if (magnitude > one_bits) return default_nan;
    return x > 0.0 ? 0.0 : pi_rounded;
  }
  const double a = std::fabs(x);
  const bool negative = x < 0.0;
  double err;
  DoubleDouble v;
  if (a <= 0.5) {
    v = arc_value<false>(arc_asin_rows, a, 0.0, negative ? 2 : 1, 1.0, negative ? 1.0 : -1.0, err);
  } else {
    const DoubleDouble y = half_complement_root(a);
    // pi - 2 f(y) = 2 (pi/2 - f(y)).
    v = arc_value<true>(arc_asin_rows, y.hi, y.lo, negative ? 1 : 0, 2.0, negative ? -2.0 : 2.0, err);
  }
  double out;
  if (round_surely(v, err, out) || acos_middle(x, out)) return out;
  return accurate::acos(x);
}

}  // namespace CALC_FORM
}  // namespace calc::numeric::elementary
