// numeric/triple_double.h: triple-double arithmetic, a value carried as the
// unevaluated sum of three doubles (about 150 significant bits), for the middle
// tier of the elementary functions: the arguments whose double-double fast path
// cannot decide the rounding are evaluated again here, with a bound tight enough to
// decide nearly all of them, before the balls of numeric/multiprecision.h.
//
// A triple-double v = hi + mi + lo is normalised when |mi| <= 2^-52 |hi| and
// |lo| <= 2^-52 |mi| (with a little room: renormalise gives |mi| within an ulp of
// hi's half ulp). Bounds are in units of u = 2^-53 and hold while nothing overflows
// or comes near the subnormal range (every caller scales its values to a few
// binades of 1); Gappa scripts under tests/gappa check the callers' chains.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/double_double.h"
#include "numeric/form.h"

namespace calc::numeric {

struct TripleDouble {
  double hi;
  double mi;
  double lo;
};

inline namespace CALC_FORM {

/// a + b + c as a normalised triple-double with the same exact sum (any a, b, c):
/// |mi| <= 2^-52 |hi| and |lo| <= 2^-53 |mi|. Two passes of exact two-sums.
///
/// The first, t = b + c, s = a + t.hi, w = s.lo + t.lo, leaves the sum as s.hi +
/// w.hi + w.lo with |w.lo| <= 2^-53 |w.hi| and |w.hi| <= 2^-53 (|s.hi| + |t.hi|)
/// (1 + u). The second, h = s.hi + w.hi and m = h.lo + w.lo, gives hi = h.hi, mi =
/// m.hi, lo = m.lo (|lo| <= 2^-53 |mi| by the two-sum). When |t.hi| <= 2^50 |s.hi|,
/// |w.hi| <= 2^-3 |s.hi| (1 + 2^-50), so |h.hi| >= 0.87 |s.hi|, |w.lo| <= 2^-55.8
/// |h.hi| and |mi| <= (2^-53 + 2^-55.8)(1 + u) |h.hi| < 2^-52 |hi|. Otherwise a and
/// t.hi cancel to below 2^-50 of t.hi: they lie within a factor of two of each
/// other, s.hi is exact by Sterbenz's lemma, s.lo = 0, w = (t.lo, 0), and the result
/// is the two-sum of s.hi and t.lo, normalised as every two-sum is. Without the
/// second pass a cancelling a and b + c would leave mi larger than hi.
inline TripleDouble renormalise(double a, double b, double c) {
  const DoubleDouble t = two_sum(b, c);
  const DoubleDouble s = two_sum(a, t.hi);
  const DoubleDouble w = two_sum(s.lo, t.lo);
  const DoubleDouble h = two_sum(s.hi, w.hi);
  const DoubleDouble m = two_sum(h.lo, w.lo);
  return {h.hi, m.hi, m.lo};
}

/// a + b for normalised a and b: the two high parts and the two middle ones add
/// exactly; the rest (the low parts and the middle sum's error, each below
/// 2^-103 (|a| + |b|)) is added in three roundings, within 2^-153 (|a| + |b|) in
/// all. The result is renormalised.
inline TripleDouble td_add(TripleDouble a, TripleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  const DoubleDouble t = two_sum(a.mi, b.mi);
  const DoubleDouble m = two_sum(s.lo, t.hi);
  const double low = (t.lo + m.lo) + (a.lo + b.lo);
  return renormalise(s.hi, m.hi, low);
}

/// a + b for a normalised a and a double-double b (|b.lo| <= 2^-52 |b.hi|): as
/// td_add with b's low part 0, within 2^-153 (|a| + |b|).
inline TripleDouble td_add(TripleDouble a, DoubleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  const DoubleDouble t = two_sum(a.mi, b.lo);
  const DoubleDouble m = two_sum(s.lo, t.hi);
  const double low = (t.lo + m.lo) + a.lo;
  return renormalise(s.hi, m.hi, low);
}

/// a b for normalised a and b: hi hi, hi mi and mi hi exactly, the terms of the
/// order of u^2 (hi lo, mi mi, lo hi) in doubles, the rest (below 3 2^-156 |ab|)
/// dropped; within 2^-150 |ab|. The result is renormalised.
inline TripleDouble td_mul(TripleDouble a, TripleDouble b) {
  const DoubleDouble p = two_product(a.hi, b.hi);
  const DoubleDouble q = two_product(a.hi, b.mi);
  const DoubleDouble r = two_product(a.mi, b.hi);
  const DoubleDouble s = two_sum(p.lo, q.hi);
  const DoubleDouble t = two_sum(s.hi, r.hi);
  const double small = (a.hi * b.lo + a.lo * b.hi) + a.mi * b.mi;
  const double low = ((s.lo + t.lo) + (q.lo + r.lo)) + small;
  return renormalise(p.hi, t.hi, low);
}

/// a b for a normalised a and a double-double b (|b.lo| <= 2^-52 |b.hi|): as
/// td_mul with b's low part 0, within 2^-150 |ab|.
inline TripleDouble td_mul(TripleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_product(a.hi, b.hi);
  const DoubleDouble q = two_product(a.hi, b.lo);
  const DoubleDouble r = two_product(a.mi, b.hi);
  const DoubleDouble s = two_sum(p.lo, q.hi);
  const DoubleDouble t = two_sum(s.hi, r.hi);
  const double small = a.lo * b.hi + a.mi * b.lo;
  const double low = ((s.lo + t.lo) + (q.lo + r.lo)) + small;
  return renormalise(p.hi, t.hi, low);
}

/// a b for a normalised a and a double b: hi b and mi b exactly, lo b rounded;
/// within 2^-152 |ab|.
inline TripleDouble td_mul(TripleDouble a, double b) {
  const DoubleDouble p = two_product(a.hi, b);
  const DoubleDouble q = two_product(a.mi, b);
  const DoubleDouble s = two_sum(p.lo, q.hi);
  const double low = (s.lo + q.lo) + a.lo * b;
  return renormalise(p.hi, s.hi, low);
}

/// True, with the double in `out`, when every value within err of v.hi + v.mi +
/// v.lo rounds to the same double (to nearest, ties to even); for a normalised v
/// with |v| from 2^-969 to the largest double, err below 2^-60 |v|.
///
/// r = v.hi + v.mi rounded and the exact rest s.lo = v.hi + v.mi - r (two_sum) leave
/// the value at r + s.lo + v.lo, on the side of r that the sign of s.lo + v.lo
/// gives (a rounded sum keeps the exact one's sign). The midpoint on that side lies
/// half the gap to the neighbour away: half an ulp of r, or a quarter when r is a
/// power of two and the side is towards zero. The value's distance to it, margin =
/// (half - |s.lo|) - +-v.lo with the side's sign, is computed within 2.01u |margin|:
/// |s.lo| is at most that half gap, so the first difference is exact (Sterbenz)
/// when |s.lo| is at least half of it and rounds relatively otherwise, being then
/// above half of it, while |v.lo| <= 2^-104 |v| is far below. So the value rounds
/// to r when margin exceeds err, and to the neighbour on that side when -margin
/// does (v.hi + v.mi itself a midpoint, whose tie the two-sum broke to even
/// whatever v.lo's sign); the other midpoint is over a quarter ulp of r away, far
/// beyond err. The comparison takes (1 - 2^-50) of |margin| for its roundings.
inline bool round_close(TripleDouble v, double err, double& out) {
  const DoubleDouble s = two_sum(v.hi, v.mi);
  const double r = s.hi;
  const bool up = s.lo + v.lo > 0.0;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(r);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  // Half an ulp of r: the power of two of r's binade times 2^-53.
  double half = std::bit_cast<double>(magnitude & (std::uint64_t{0x7FF} << 52)) * 0x1p-53;
  const bool away_from_zero = up == (r > 0.0);
  if (!away_from_zero && (magnitude & ((std::uint64_t{1} << 52) - 1)) == 0) half *= 0.5;
  const double side = up ? 1.0 : -1.0;
  const double margin = (half - side * s.lo) - side * v.lo;
  const double bound = err * (1.0 + 0x1p-20);
  if (margin * (1.0 - 0x1p-50) > bound) {
    out = r;
    return true;
  }
  if (-margin * (1.0 - 0x1p-50) > bound) {
    out = std::bit_cast<double>(away_from_zero ? bits + 1 : bits - 1);
    return true;
  }
  return false;
}

}  // namespace CALC_FORM
}  // namespace calc::numeric
