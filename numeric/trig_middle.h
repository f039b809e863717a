// numeric/trig_middle.h: the middle tier of sin, cos and tan, in triple-double
// arithmetic (numeric/triple_double.h), for the arguments whose fast path cannot
// decide the rounding. The argument is reduced to |x| = k pi/2 + z by Payne and
// Hanek's method with a window of five words of 2/pi (within 2^-149.9 |z|,
// numeric/trig_reduction.cpp); |z| = j/256 + t, |t| <= 1/512; sin |z| and cos |z|
// are A cos t + B sin t with A and B the triple-double sine and cosine of j/256
// (numeric/trig_tables.h) and Taylor polynomials of cos t and sin t in
// triple-double Horner steps; tan is their quotient. Every value stays relative
// to its own size, so the bounds are relative ones: below 2^-147 for sin and cos
// and 2^-146 for tan (tests/gappa/trig_middle.g composes them), and the rounding
// test is given 2^-140 and 2^-139, which leaves only the arguments whose results
// lie within about 2^-87 ulp of a midpoint to the balls.
#pragma once

#include <cmath>
#include <cstdint>

#include "numeric/form.h"
#include "numeric/ieee754.h"
#include "numeric/trig_reduction.h"
#include "numeric/trig_tables.h"
#include "numeric/triple_double.h"

namespace calc::numeric::elementary {

// The middle tier alone in each form, for the tests: true, with the correctly
// rounded result in `out`, when the tier decides it; for finite x with |x| >=
// 2^-26 (sin), 2^-27 (cos and tan), the fast paths' thresholds.
namespace plain {
bool sin_middle(double x, double& out);
bool cos_middle(double x, double& out);
bool tan_middle(double x, double& out);
}  // namespace plain

namespace fused {
bool sin_middle(double x, double& out);
bool cos_middle(double x, double& out);
bool tan_middle(double x, double& out);
}  // namespace fused

}  // namespace calc::numeric::elementary

namespace calc::numeric::trig {

/// |z| as a triple-double with z's sign and k mod 4, for x = k pi/2 + z.
struct MiddleReduced {
  TripleDouble a;
  std::uint64_t z_negative;  // 1 when z < 0
  int quadrant;
};

inline namespace CALC_FORM {

/// The reduction of a finite x >= 0: below 1/2, k = 0 and z = x exactly; beyond,
/// Payne and Hanek's method, z within 2^-149.9 |z| of x - k pi/2.
inline MiddleReduced reduce_middle(double ax) {
  if (ax < 0.5) return {{ax, 0.0, 0.0}, 0, 0};
  const ReducedTriple r = reduce_triple(ax);
  const TripleDouble z = r.z;
  if (z.hi < 0.0) return {{-z.hi, -z.mi, -z.lo}, 1, r.quadrant};
  return {z, 0, r.quadrant};
}

/// The triple-double of a table row's three doubles.
inline TripleDouble triple_at(const double* row) { return {row[0], row[1], row[2]}; }

/// a + b for double-doubles, normalised: the high parts add exactly, the rest in
/// two roundings and a fast two-sum. Within 2^-104 (|a| + |b|) (each rounding's
/// u times a sum below u (|a| + |b|) (1 + 2^-50)).
inline DoubleDouble dd_add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  return fast_two_sum(s.hi, s.lo + (a.lo + b.lo));
}

/// c[0] + w (c[1] + w (... + w c[middle_terms - 1])) for |w| <= 2^-17.9 and the
/// coefficients of trig_tables.h, whose ratios |c[i+1] / c[i]| stay below 1/12.
/// The inner steps, c[2] on, in double-double (each coefficient's two high parts,
/// w's too): p2 = c[2] + w (...) within 2^-101 |p2| (dd_mul's 2^-103.2, dd_add's
/// 2^-104 (1 + 2^-21.4), the coefficients' and w's truncations 2^-105 each, and
/// the inner step's error scaled by |w c[3] / c[2]| < 2^-21.4); the last two in
/// triple-double, the products within 2^-150 and the sums within 2^-153: p2's
/// error counts |w^2 p2 / c[0]| < 2^-42 of it, w's own 2^-150 counts 2^-21.4, and
/// the coefficients' 2^-158.9: the result is within 2^-151 of its size.
inline TripleDouble horner(const double (*c)[3], TripleDouble w) {
  const DoubleDouble wd{w.hi, w.mi};
  DoubleDouble p{c[middle_terms - 1][0], c[middle_terms - 1][1]};
  for (int i = middle_terms - 2; i >= 2; --i) p = dd_add(DoubleDouble{c[i][0], c[i][1]}, dd_mul(wd, p));
  const TripleDouble p1 = td_add(triple_at(c[1]), td_mul(w, p));
  return td_add(triple_at(c[0]), td_mul(w, p1));
}

/// |z| = j/256 + t: the row of sin(j/256) and cos(j/256), cos t and sin t.
struct MiddleOffset {
  const double* row;
  TripleDouble cos_t;
  TripleDouble sin_t;
};

/// The offset of |z| = a <= pi/4 (a hair beyond at most).
///
/// j/256 = a.hi rounded to a multiple of 2^-8 (by adding and taking away 2^44 +
/// 2^43, whose unit is 2^-8); a.hi - j/256 is exact (a multiple of a.hi's ulp, no
/// larger than a.hi), and t = a - j/256 comes out exactly as a triple-double,
/// renormalised (a nonzero a.hi - j/256 is at least an ulp of a.hi, twice |a.mi|:
/// no cancellation), with |t| <= 2^-9 (1 + 2^-43), w = t^2 <= 2^-17.9.
///
/// Error, relative:
/// - w = t t: 2^-150;
/// - cos t = 1 + w q(w), q to the 12th power of t: q within 2^-151, the product
///   2^-150 + 2^-150 (w) + 2^-151 (q), 2^-148.4 of |w q| <= 2^-18.9, and the sum
///   2^-153 (1 + 2^-18.9): 2^-152.9 of cos t, with Taylor's remainder t^14/14! <
///   2^-162;
/// - sin t = t + (t w) p(w), p to the 13th power: t w within 2^-149 (2^-150 each
///   for w and the product), times p 2^-150 + 2^-151 more, 2^-148 of |t w p| <=
///   2^-20.5 |t|, and the sum 2^-153 (|t| + 2^-20.5 |t|): 2^-152.9 |t| <= 2^-152.8
///   |sin t|, with Taylor's remainder t^15/15! < 2^-166 |t|.
inline MiddleOffset offset_triple(TripleDouble a) {
  const double shifted = a.hi + 0x1.8p44;
  const int j = static_cast<int>(ieee754::to_bits(shifted) & 0x1FF);
  const double point = shifted - 0x1.8p44;
  const TripleDouble t = renormalise(a.hi - point, a.mi, a.lo);
  const TripleDouble w = td_mul(t, t);
  const TripleDouble cos_t = td_add(TripleDouble{1.0, 0.0, 0.0}, td_mul(w, horner(cosine_triple, w)));
  const TripleDouble sin_t = td_add(t, td_mul(td_mul(t, w), horner(sine_triple, w)));
  return {sin_cos_triple[j], cos_t, sin_t};
}

/// sin |z| (odd = 0) or cos |z| (odd = 1) from its offset, normalised.
///
/// R = A cos t + B sin t, (A, B) = (S, C) for a sine and (C, -S) for a cosine, S
/// and C within 2^-158.9: each product within 2^-150 + 2^-158.9 + 2^-152.9 =
/// 2^-149.7 of its size, the sum 2^-153 of theirs: 2^-149.5 (|A cos t| + |B sin
/// t|) in all. That sum is at most 3.01 |R|: for a cosine C >= cos(202/256) > 0.7
/// and |S sin t| <= 2^-9, against R = cos |z| >= 0.7; for a sine with j >= 1, S >=
/// 2^-8 (1 - 2^-17) and |C sin t| <= 2^-9 (1 + 2^-43) against R >= S cos t - 2^-9
/// (1 + 2^-43); for j = 0, A = S = 0 and R = sin t. So 2^-147.9 |R|; and the
/// reduction's 2^-149.9 |z| <= 2^-149.7 |R| (|z| <= 1.13 sin |z| and |z| <= 1.13
/// cos |z| for |z| <= 0.79). Altogether within 2^-147.3 |R|: tests/gappa/trig_middle.g
/// composes these steps' bounds.
inline TripleDouble sine_of_triple(const MiddleOffset& o, int odd) {
  const TripleDouble s = triple_at(o.row);
  const TripleDouble c = triple_at(o.row + 3);
  if (odd == 0) return td_add(td_mul(s, o.cos_t), td_mul(c, o.sin_t));
  return td_add(td_mul(c, o.cos_t), td_mul(TripleDouble{-s.hi, -s.mi, -s.lo}, o.sin_t));
}

/// n / d for normalised n and d != 0, normalised: within 2^-150 |n / d|.
///
/// With i = 1/d.hi rounded, each quotient digit q = r.hi i is within 2^-50.4 of r
/// / d (r.hi and d.hi within 2^-52 of r and d, the two roundings 2^-53 each). The
/// remainders r1 = n - q0 d and r2 = r1 - q1 d come with td_mul's and td_add's
/// errors e1 and e2, below 2^-151 |n| and 2^-151 |r1|, and |r1| <= 2^-50.3 |n|,
/// |r2| <= 2^-100.7 |n|. Then q0 + q1 + q2 = (n + e1 + e2 + (q2 d - r2)) / d
/// exactly, and |q2 d - r2| <= 2^-50.4 |r2|: within (2^-151 + 2^-201 + 2^-151.1)
/// |n / d| < 2^-150 |n / d|. The renormalisation is exact. With n and d within
/// 2^-147.3 each, the tangent is within 2^-146.2 (tests/gappa/trig_middle.g).
inline TripleDouble td_divide(TripleDouble n, TripleDouble d) {
  const double inverse = 1.0 / d.hi;
  const double q0 = n.hi * inverse;
  const TripleDouble r1 = td_add(n, td_mul(d, -q0));
  const double q1 = r1.hi * inverse;
  const TripleDouble r2 = td_add(r1, td_mul(d, -q1));
  const double q2 = r2.hi * inverse;
  return renormalise(q0, q1, q2);
}

}  // namespace CALC_FORM
}  // namespace calc::numeric::trig
