// numeric/exp_middle.h: the exponential's middle tier, exp of a triple-double to
// about 2^-128 relative, and the rounding of its scaled result (normal, subnormal
// or past the largest double). exp and pow take it for the arguments their fast
// paths cannot decide, before the balls.
//
// Error bounds are in units of u = 2^-53. Every product or sum called exact below is
// exact by the bit counts scripts/gen_exp_tables.py checks or by the error-free
// transformations of numeric/double_double.h; nothing here overflows or becomes
// subnormal for the arguments the callers pass.
#pragma once

#include <cstdint>

#include "numeric/double_double.h"
#include "numeric/exp_log_core.h"
#include "numeric/exp_tables.h"
#include "numeric/form.h"
#include "numeric/triple_double.h"

namespace calc::numeric::exp_log {

/// exp(t) = v 2^e with v normalised in [0.998, 2.003).
struct ExpTriple {
  TripleDouble v;
  int e;
};

inline namespace CALC_FORM {

/// c + r s as a normalised double-double, for the coefficient c = c_hi + c_lo, r
/// and s double-doubles with |r s| <= 2^-11.5 |c_hi|: r.hi s.hi exactly, the cross
/// terms rounded, r.lo s.lo dropped; c_hi + (r s)_hi is a fast two-sum. The cross
/// products, their sum, the sum with the product's error and the low parts' two
/// sums round at most u^2 (|c| + 5 |r s|) in all, the dropped term is below
/// u^2 |r s|: within 1.01 u^2 |c| of c + r s.
inline DoubleDouble exp_horner_step(double c_hi, double c_lo, DoubleDouble r, DoubleDouble s) {
  const DoubleDouble p = two_product(r.hi, s.hi);
  const double rest = p.lo + (r.hi * s.lo + r.lo * s.hi);
  const DoubleDouble t = fast_two_sum(c_hi, p.hi);
  return fast_two_sum(t.hi, t.lo + (c_lo + rest));
}

/// Relative error bound of exp_triple: |v 2^e - exp(t)| <= 2^-128 exp(t)
/// (tests/gappa/exp_triple.g checks the doubles' part).
inline constexpr double exp_triple_error = 0x1p-128;

/// exp(t) for a normalised triple-double t with |t.hi| < 746 (a double argument
/// has t.mi = t.lo = 0).
///
/// t = k ln2/256 + r, k the integer nearest t.hi 256/ln2 (|k| < 2^18.1), with ln2/256
/// = step_hi + step_mi + step_lo (the rest below 2^-152.4): t.hi - k step_hi is exact
/// (as in exp_kernel), k step_mi is the exact two-product b, and the sums that
/// follow are exact two-sums but for rest: k step_lo (below 2^-79.3) rounds by
/// 2^-133, -b.lo - c is an exact two-sum (both below 2^-79), its low part, m.lo
/// (below 2^-95.4) and t.lo (below 2^-94.5) add within 2^-146, and the last sum,
/// below 2^-77.9, rounds by 2^-132. With the step's rest (|k| 2^-152.4 <= 2^-134.3),
/// r = r.hi + r.mi + r.lo (exact, by renormalise) is within 2^-131.2 of t - k ln2/256,
/// |r| <= 2^-9.528. That is a relative error of exp's; when t is so close to a
/// multiple of ln2/256 that r's parts cancel, r is below 2^-78 and each product
/// below rounds by far less than 2^-150 in absolute terms.
///
/// exp(r) = 1 + r (1 + r (1/2 + r D)), D = sum_{n=3..10} r^(n-3) / n!:
///   d = c7 + r.hi (c8 + r.hi (c9 + r.hi c10)) in doubles, |d| <= 2^-12.29, within
///   2^-65.89 of its polynomial in r (the coefficients' roundings, six roundings,
///   and r.mi and r.lo dropped: tests/gappa/exp_triple.g);
///   c6..c3 by exp_horner_step with r = (r.hi, r.mi) and the coefficients as
///   double-doubles (2^-106 relative each): each step adds 1.01 u^2 |c_n| + 2^-106
///   |c_n| and passes on |r| times what it got, so D (|D| >= 1/6 - 2^-13.1) is
///   within 2^-107.6 + 2^-65.89 2^-38.1 <= 2^-103.8 of its polynomial (r.lo, below
///   2^-113.5, moves it by less than 2^-117);
///   Taylor's remainder past r^10: |r|^11 / 11! / (1 - |r|/12) <= 2^-130.07;
///   |r|^3 times D's error: 2^-132.4; the td_mul's and td_add's (2^-150 |ab| and
///   2^-153 (|a| + |b|) each, magnitudes below 1.002): below 2^-148.
/// So exp(r) is within 2^-130.07 + 2^-132.4 + 2^-131.2 + 2^-148 <= 2^-129.3 of the
/// computed E, relative (exp(r) >= 0.9986), and v = table_j E adds the table's
/// 2^-161 and td_mul's 2^-150: below 2^-129.2, hence 2^-128 with room.
inline ExpTriple exp_triple(TripleDouble t) {
  const double shifted = t.hi * exp_triple_inverse_step + round_to_integer;
  const auto k = static_cast<std::int64_t>(to_bits(shifted) - to_bits(round_to_integer));
  const double kd = shifted - round_to_integer;
  const DoubleDouble b = two_product(kd, exp_triple_step_mi);  // exact
  const double c = kd * exp_triple_step_lo;
  const DoubleDouble a = two_sum(t.hi - kd * exp_triple_step_hi, -b.hi);  // the difference exact
  const DoubleDouble m = two_sum(a.lo, t.mi);
  const DoubleDouble low = two_sum(-b.lo, -c);
  const double rest = low.hi + ((low.lo + m.lo) + t.lo);
  const TripleDouble r = renormalise(a.hi, m.hi, rest);

  const double d = exp_triple_c7 + r.hi * (exp_triple_c8 + r.hi * (exp_triple_c9 + r.hi * exp_triple_c10));
  const DoubleDouble rd = {r.hi, r.mi};
  DoubleDouble s = exp_horner_step(exp_triple_c6_hi, exp_triple_c6_lo, rd, {d, 0.0});
  s = exp_horner_step(exp_triple_c5_hi, exp_triple_c5_lo, rd, s);
  s = exp_horner_step(exp_triple_c4_hi, exp_triple_c4_lo, rd, s);
  s = exp_horner_step(exp_triple_c3_hi, exp_triple_c3_lo, rd, s);
  TripleDouble e = td_add(td_mul(r, s), DoubleDouble{0.5, 0.0});
  e = td_add(td_mul(r, e), DoubleDouble{1.0, 0.0});
  e = td_add(td_mul(r, e), DoubleDouble{1.0, 0.0});
  return {td_mul(exp_triple_table[k & 255], e), static_cast<int>(k >> 8)};
}

/// The double nearest v 2^e, when every value within err of v rounds to it: true
/// with it in `out`. v is a normalised triple-double in [0.99, 2.01], err (absolute,
/// in v's scale) below 2^-100 v, and e from -1080 to 1024: beyond the largest
/// double the result is +inf, below the smallest normal it is rounded once, at the
/// subnormal's precision (as round_scaled does for a double-double).
inline bool round_scaled_triple(TripleDouble v, double err, int e, double& out) {
  double rounded = 0.0;
  if (e >= -1021 && e <= 1023) {
    if (!round_close(v, err, rounded)) return false;
    out = rounded * power_of_two(e);  // exact, or +inf when rounded reaches 2 at e = 1023
    return true;
  }
  if (e > 1023) {
    if (!round_close(v, err, rounded)) return false;
    out = rounded * power_of_two(e - 1) * 2.0;  // exact, or +inf
    return true;
  }
  // In v's scale the smallest normal is c = 2^(-1022-e) (at least 1) and from 0 to 2c
  // the results are spaced c's ulp apart. Below c, c + v lies in [c, 2c), whose
  // doubles have that spacing: rounding it rounds v at the subnormal's precision, and
  // subtracting c again is exact (Sterbenz), as are the scalings (the results are
  // multiples of 2^-1074 below 2^-1020). v.hi above c is at least c + ulp(c), so v
  // exceeds c and its own rounding is the result's; v.hi below c is at most
  // c - ulp(c)/2 and v below c. v.hi = c, where v may lie on either side (and the
  // doubles just below c are spaced finer than the results), is left to the caller's
  // next tier.
  const double c = power_of_two(-1022 - e);
  const double down = power_of_two(e + 64);
  if (v.hi > c) {
    if (!round_close(v, err, rounded)) return false;
    out = rounded * down * 0x1p-64;
    return true;
  }
  if (v.hi == c) return false;
  // c + v = s.hi + w.hi + w.lo + v.lo exactly; the last sum rounds by u |w.lo +
  // v.lo| <= 2^-104 c, which widens err.
  const DoubleDouble s = two_sum(c, v.hi);
  const DoubleDouble w = two_sum(s.lo, v.mi);
  const double tail = w.lo + v.lo;
  const TripleDouble shifted = renormalise(s.hi, w.hi, tail);
  if (!round_close(shifted, err + std::fabs(tail) * 0x1p-52, rounded)) return false;
  out = (rounded - c) * down * 0x1p-64;
  return true;
}

}  // namespace CALC_FORM
}  // namespace calc::numeric::exp_log
