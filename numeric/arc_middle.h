// numeric/arc_middle.h: the middle tier of atan, asin and acos, in triple-double
// arithmetic (numeric/triple_double.h): the angle atan(n/d) of two triple-doubles
// within 2^-129 of its value relatively, for the arguments whose fast path
// (numeric/elementary_arc.cpp) cannot decide the rounding. The chain of bounds
// below is checked by tests/gappa/arc_middle.g.
//
// Bounds are in units of u = 2^-53; every value stays within a few hundred
// binades of 1 (the routines' arguments are at least 2^-27 and below 2^53, and
// the reduced argument r below is either 0 or above 2^-130), so no part of a
// triple-double or of an error term comes near the subnormal range.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/arc_tables.h"
#include "numeric/double_double.h"
#include "numeric/form.h"
#include "numeric/triple_double.h"

namespace calc::numeric {
inline namespace CALC_FORM {
namespace arc_middle {

inline TripleDouble negate(TripleDouble a) { return {-a.hi, -a.mi, -a.lo}; }

/// 1 - a^2 for |a| <= 1, exactly, normalised: a^2 by two_square, the sum by
/// renormalise, which stays normalised where 1 - a^2 cancels to a far smaller value
/// (near |a| = 1).
inline TripleDouble complement_square(double a) {
  const DoubleDouble square = two_square(a);
  return renormalise(1.0, -square.hi, -square.lo);
}

/// a + b for double-doubles of the same sign, or with |b| <= 2^-15 |a|: the high
/// parts add exactly, the rest in three roundings, within 3u^2 (|a| + |b|).
inline DoubleDouble dd_add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

/// n / d for normalised n and d > 0, within 2^-150 of the quotient relatively.
///
/// q1 = RN(n.hi / d.hi) is within 2^-50.6 of n/d relatively (n.hi and d.hi within
/// 2^-52 of n and d), so e1 = n - q1 d, computed by td_mul and td_add, is at most
/// 2^-50.5 |n|, with an error eta1 below 2^-152 |q1 d| + 2^-153 (|n| + |q1 d|),
/// that is below 2^-151 |n|. Likewise q2 = RN(e1.hi / d.hi) leaves e2 = e1 - q2 d
/// below 2^-101 |n| with an error below 2^-201 |n|, and q3 = RN(e2.hi / d.hi) is
/// within 2^-50.6 |e2| / d of e2 / d: n - (q1 + q2 + q3) d is below 2^-150.4 |n|,
/// and renormalise keeps the sum exactly. n = 0 gives 0.
inline TripleDouble td_div(TripleDouble n, TripleDouble d) {
  const double q1 = n.hi / d.hi;
  const TripleDouble e1 = td_add(n, negate(td_mul(d, q1)));
  const double q2 = e1.hi / d.hi;
  const TripleDouble e2 = td_add(e1, negate(td_mul(d, q2)));
  const double q3 = e2.hi / d.hi;
  return renormalise(q1, q2, q3);
}

/// sqrt(w) for a normalised w > 0, within 2^-152 relatively.
///
/// s0 = RN(sqrt(w.hi)); R1 = w - s0^2 (s0^2 exact by two_square, the difference by
/// td_add within eta1 <= 2^-152 w) is below 2^-51 w; c1 = RN(R1.hi / (2 s0))
/// makes s1 = s0 + c1 within 2^-103 s of s = sqrt(w), and R2 = w - s1^2 = R1 -
/// 2 s0 c1 - c1^2 (2 s0 c1 exact, the rest within 2^-155 w) is below 2^-101 w;
/// c2 = RN(R2 / (2 s0)) differs from R2 / (2 s1) by 2^-156 s and the error
/// terms above by 2^-152.9 s, and s - s1 - R2 / (2 s1) is below R2^2 / (8 s^3),
/// 2^-205 s. renormalise keeps s0 + c1 + c2 exactly.
inline TripleDouble td_sqrt(TripleDouble w) {
  const double s0 = std::sqrt(w.hi);
  const double half_inverse = 0.5 / s0;
  const DoubleDouble square = two_square(s0);
  const TripleDouble r1 = td_add(w, DoubleDouble{-square.hi, -square.lo});
  const double c1 = r1.hi * half_inverse;
  const DoubleDouble twice = two_product(s0, 2.0 * c1);
  const TripleDouble r2 = td_add(r1, DoubleDouble{-twice.hi, -twice.lo});
  const double c2 = ((r2.hi - c1 * c1) + r2.mi) * half_inverse;
  return renormalise(s0, c1, c2);
}

/// atan(n / d) for normalised n, d with 0 <= n.hi <= d.hi, d > 0, within 2^-129.5
/// of its value theta relatively.
///
/// With c = j/256 the nearest centre to q = RN(n.hi / d.hi) (q <= 1, so j <= 256),
/// atan(n/d) = atan(c) + atan(r) for r = (n - c d) / (d + c n), and |n/d - c| <=
/// 2^-9 + 2^-50.6 makes |r| <= 2^-9 (1 + 2^-41). Then, z = r^2 and
///   atan(r) = r + r^3 (-1/3 + z (1/5 - z/7 + z^2/9 - z^3/11 + z^4/13)) + e_t,
/// |e_t| <= |r|^15 / 15 <= 2^-129.9 |r|. Bounds, relative to theta (theta >=
/// (pi/4) n/d as n/d <= 1 + 2^-51; for c > 0 atan(c) <= 2 theta and |atan r| <=
/// theta, for c = 0 atan r = theta):
/// - num = n - c d (c d by td_mul within 2^-152, c d <= 2 n, the sum by td_add
///   within 2^-153 (n + c d)) within 2^-150.4 n, den = d + c n within 2^-151
///   relatively, and td_div within 2^-150: r within 2^-150.4 n / den + 2^-149.7
///   |r|, below 2^-148.5 theta;
/// - B = 1/5 - z/7 + ... in double-doubles within 2^-98 relatively (each step
///   within 10u^2 and |z| <= 2^-18), z B (dd_mul within 7u^2, z's low part
///   dropped, 4u^2) within 2^-97.9 of z B <= 2^-20.3: A = -1/3 + z B within
///   2^-118 absolutely, and r^3 A (two td_mul, 2^-149; r^3 <= 2^-18 |r|) within
///   2^-136 |r|;
/// - the truncation 2^-129.9 |r|, the two td_add 2^-153 (|r| + |r^3 A|) and
///   2^-153 (atan(c) + |atan r|) <= 2^-151.4 theta, the table's atan(c) within
///   2^-158.
/// In all below 2^-129.5 theta.
inline TripleDouble angle(TripleDouble n, TripleDouble d) {
  constexpr double shift = 0x1.8p52;
  const double q = n.hi / d.hi;
  const double shifted = q * arc_steps + shift;
  const std::size_t j = static_cast<std::size_t>(std::bit_cast<std::uint64_t>(shifted) & 0x3FF);
  const double c = (shifted - shift) * (1.0 / arc_steps);
  const TripleDouble num = td_add(n, negate(td_mul(d, c)));
  const TripleDouble den = td_add(d, td_mul(n, c));
  const TripleDouble r = td_div(num, den);

  const TripleDouble z = td_mul(r, r);
  const DoubleDouble zz{z.hi, z.mi};
  const double b4 = mul_add(z.hi, arc_odd_inverses_short[1], -arc_odd_inverses_short[0]);
  DoubleDouble b = dd_add(arc_odd_inverses[2], dd_mul(zz, DoubleDouble{b4, 0.0}));
  b = dd_add(DoubleDouble{-arc_odd_inverses[1].hi, -arc_odd_inverses[1].lo}, dd_mul(zz, b));
  b = dd_add(arc_odd_inverses[0], dd_mul(zz, b));
  const TripleDouble a = td_add(negate(arc_third_triple), dd_mul(zz, b));
  const TripleDouble tail = td_mul(td_mul(z, r), a);
  return td_add(arc_atan_triples[j], td_add(r, tail));
}

/// K + sign theta for theta = angle(n, d) <= pi/4 + 2^-52 and K = 0, pi/2 or pi,
/// K > 0 when sign < 0 (so |result| >= theta (1 - 2^-50) and K <= 2 |result|):
/// within 2^-129.5 theta + 2^-153 (K + theta) <= 2^-129.4 |result|.
inline TripleDouble offset_angle(TripleDouble k, double sign, TripleDouble theta) {
  const TripleDouble t = sign < 0.0 ? negate(theta) : theta;
  return k.hi == 0.0 ? t : td_add(k, t);
}

/// The rounding of an offset_angle result v, when its bound 2^-129.4 |v|
/// decides it (|v| <= |v.hi| (1 + 2^-51), so 2^-129 |v.hi| covers it).
inline bool round_angle(TripleDouble v, double& out) {
  return round_close(v, std::fabs(v.hi) * 0x1p-129, out);
}

}  // namespace arc_middle
}  // namespace CALC_FORM
}  // namespace calc::numeric
