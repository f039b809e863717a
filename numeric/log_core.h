// numeric/log_core.h: the double-double kernels of the logarithm that log, log10 and pow share.
//
// Error bounds are in units of u = 2^-53. Every product or sum called exact below
// is exact by the bit counts the table script checks (scripts/gen_exp_log_tables.py)
// and Sterbenz's lemma; nothing here overflows or becomes subnormal for the
// arguments the callers pass.
#pragma once

#include <cmath>
#include <cstdint>

#include "numeric/double_double.h"
#include "numeric/exp_log_core.h"
#include "numeric/exp_log_tables.h"
#include "numeric/form.h"
#include "numeric/log_tables.h"
#include "numeric/triple_double.h"

namespace calc::numeric::exp_log {
inline namespace CALC_FORM {

// --- the logarithm ------------------------------------------------------------------
//
// x = 2^e m with m in [0.708, 1.416): e and the first index come from the bits of x
// minus log_offset, m from x's bits with e taken out of the exponent field. Then
//   log x = e ln2 - log r1 + log(1 + z1),   z1 = m r1 - 1,
// with r1 from log_first: 9 significant bits, so that z1 is exact (|z1| < 2^-8.41,
// a multiple of 2^-61). Around 1 the factor is exactly 1 and -log r1 exactly 0, so
// for x in [1 - 2^-10, 1 + 2^-9) log x is log(1 + z1) alone, with no cancellation.

struct LogArgument {
  int e;
  int index;
  double m;
};

/// The split of a positive normal double given by its bits; e_adjust is added to e
/// (for a subnormal scaled up beforehand).
inline LogArgument split_log_argument(u64 bits, int e_adjust) {
  const u64 t = bits - log_offset;
  const auto e = static_cast<int>(static_cast<std::int64_t>(t) >> 52);
  const auto index = static_cast<int>((t >> 44) & ((u64{1} << log_index_bits) - 1));
  return {e + e_adjust, index, from_bits(bits - (static_cast<u64>(e) << 52))};
}

/// The fast logarithm's result: log x is within `bound` of v.hi + v.lo, which is
/// not normalised (|v.lo| may reach 2^-16.8 |v.hi|); the bound is raw, for
/// round_surely.
struct LogResult {
  DoubleDouble v;
  double bound;
};

/// log_fast's error bound: 2^-83 |v.hi| + log_fast_cubic |z1|^3 (z1 cubed in doubles).
inline constexpr double log_fast_relative = 0x1p-83;
inline constexpr double log_fast_cubic = 0x1.6p-52;

/// log x for a positive normal x given by its bits; e_adjust is added to its
/// exponent. The bound is 2^-83 |v.hi| + 2^-51.54 |z|^3: relative to |log x| at
/// most 2^-69.5 in the center interval, 2^-66.8 elsewhere for e = 0 (|log x| >=
/// 2^-10) and 2^-75.2 for e != 0 (|log x| >= 0.34 |e|).
///
/// log x = big + (e ln2_lo + lo1) + z - z^2/2 + g(z), big = e ln2_hi + hi1 (exact:
/// multiples of 2^-42 below 2^11), hi1 + lo1 = -log r1 within 2^-96 (0 at the
/// center), g(z) = log(1 + z) - z + z^2/2 by Sollya's c3 z^3 + ... + c8 z^8
/// (numeric/log_tables.h: within 2^-53.9 |g| relative, |g| <= 0.3344 |z|^3).
/// z = m r1 - 1 is exact: a fused multiply-add in the fused form; in the plain
/// one m_hi (44 bits) r1 - 1 and m_lo r1 are exact and so is their sum, z itself.
/// -z^2/2 = q + q_err: in the fused form q = -(z z)/2 rounded and q_err = -d/2, d
/// the exact rest z^2 - z z; in the plain one q = -zh^2/2 exact (zh the top 26 bits
/// of z) and q_err = -zl (zh + zl/2) within 2^-77 z^2 (two roundings, |zl| <=
/// 2^-25 |z|). big + z and then + q are exact fast two-sums: |big| >= |z| unless
/// big = 0, and then |big + z| >= 2^-10.1 > |q| unless big = 0, when it is z.
/// k_q = K + q_err, K = e ln2_lo + lo1, is one rounding of the sum after those of K
/// and q_err. The errors, in units of u = 2^-53:
///   the polynomial in doubles: p = A + z^2 (B + z^2 C) (A = c3 + c4 z, B, C alike,
///   two roundings a mul_add): 2.02u relative, z^3 = (z z) z two roundings, the
///   product one: the tail is within 5.03u relative of the polynomial, and with the
///   approximation within 2.0405u |z|^3 of g;
///   K (|K| <= 2^-44 |e| + 2^-43; exact for e = 0): 2^-96 (|e| + 1);
///   the representation of ln 2: 2^-102 |e|; of -log r1: 2^-95.99;
///   the low sum (s.lo + h.lo) + (k_q + tail), four roundings (k_q's and three
///   sums): 6.03u^2 |h.hi| (|s.lo|, |h.lo| <= u |h.hi| (1 + 2^-7.7)), 3 2^-97 |e| +
///   3 2^-96, 3 2^-78 z^2 (u |q_err|) and 2 0.3345u |z|^3 (the last two sums carry
///   the tail);
/// in all 2.7095u |z|^3 + 2^-103.4 |h.hi| + 2^-94.66 |e| + 2^-93.68 + 2^-75.7 z^2,
/// the terms in e and the constant ones 0 at the center. There |h.hi| >= 0.9985 |z|
/// and 2^-75.7 z^2 <= 2^-84.6 |h.hi|; for e = 0 elsewhere |h.hi| >= 2^-10 and the
/// rest is below 2^-83.6 |h.hi|; for e != 0 |h.hi| >= 0.3399 |e| and it is below
/// 2^-90 |h.hi|. Hence 2^-83 |h.hi| + 2.7096u |z3| / (1 - 2.0001u) (z3 the rounded
/// cube); log_fast_cubic is 2.75u, which leaves room for the bound's own two
/// roundings. Gappa checks the polynomial's and the tail's chain of roundings with
/// the approximation (tests/gappa/log_fast.g: 1.82u |z|^3 in both forms, below the
/// 2.0405u taken here).
inline LogResult log_fast(u64 bits, int e_adjust) {
  const LogArgument a = split_log_argument(bits, e_adjust);
  const LogStep& step = log_first[a.index];
#if CALC_FUSED
  const double z = std::fma(a.m, step.r, -1.0);  // exact
#else
  const double m_hi = clear_low_bits(a.m, 9);
  const double z = (m_hi * step.r - 1.0) + (a.m - m_hi) * step.r;  // exact
#endif
  const auto e = static_cast<double>(a.e);
  const double big = mul_add(e, ln2_hi, step.minus_log_hi);  // exact
  const double z2 = z * z;
#if CALC_FUSED
  const double q = -0.5 * z2;
  const double k_q = std::fma(std::fma(z, z, -z2), -0.5, mul_add(e, ln2_lo, step.minus_log_lo));
#else
  const double zh = clear_low_bits(z, 27);
  const double zl = z - zh;
  const double q = -0.5 * (zh * zh);
  const double k_q = mul_add(e, ln2_lo, step.minus_log_lo) - zl * (zh + 0.5 * zl);
#endif
  const double p =
      mul_add(z2, mul_add(z2, mul_add(log_fast_c8, z, log_fast_c7), mul_add(log_fast_c6, z, log_fast_c5)),
              mul_add(log_fast_c4, z, log_fast_c3));
  const double z3 = z2 * z;
  const double tail = z3 * p;

  const DoubleDouble s = fast_two_sum(big, z);
  const DoubleDouble h = fast_two_sum(s.hi, q);
  const double lo = (s.lo + h.lo) + (k_q + tail);
  return {{h.hi, lo}, mul_add(std::fabs(z3), log_fast_cubic, std::fabs(h.hi) * log_fast_relative)};
}

/// Relative error bound of log_precise: |log x - (v.hi + v.lo)| <= 2^-77 |log x|.
inline constexpr double log_precise_error = 0x1p-77;

/// log x for a positive normal x given by its bits, within log_precise_error
/// relative (for pow, whose result's relative error is y times the logarithm's
/// absolute error), as v.hi + v.lo with v.hi of 26 significant bits and |v.lo| <=
/// 2^-25 |v.hi|, ready to be multiplied by y exactly.
///
/// A second factor r2 = 1 + t from log_second, chosen by j = round(z1 2^13) with z1
/// taken roughly (m r1 rounded, within 2^-52), leaves z2 = m r1 r2 - 1 with
/// |z2| <= 2^-13.82; r1 r2 has at most 23 significant bits, so with m = m_hi + m_lo,
/// m_hi of 29 bits, both products are exact and z2 is the exact two-sum of
/// m_hi r1 r2 - 1 (exact by Sterbenz's lemma) and m_lo r1 r2. Then
///   log x = e ln2 - log r1 - log r2 + log(1 + z2),
///   log(1 + z2) = zh - zh^2/2 + zh^3 p(zh) + zl (1 - zh),   z2 = zh + zl,
/// p of degree 3 (Taylor to zh^6), zh^2/2 as in log_fast from zh's top 26 bits. The
/// high parts of e ln2, -log r1 and -log r2 are multiples of 2^-42 below 2^10 and add
/// exactly to big, which is 0 or at least |z2| (the table script checks it): the
/// two-sums with zh and -zh^2/2 are fast ones. Errors:
///   zh^3 p(zh) in doubles: 6u relative, |zh^3 p| <= 2^-43: at most 2^-93.4, and at
///   most 2^-79.6 |zh| (for the relative case below);
///   the remainder zh^7 / 7 / (1 - zh): 2^-99.5; the coefficients: 2^-96;
///   the dropped zl zh^2: |zl| <= u |zh|, at most 2^-80.6 |zh|; the square's rest:
///   2^-77 zh^2, at most 2^-90.8 |zh|;
///   the two tables: 2^-95; ln2: 2^-84 |e| in all;
///   the sum of the low parts: four roundings of sums at most 2^-44 |e| + 2^-42
///   (the tables' low parts) + 2^-43 (the tail) + 2^-52 |v|: at most 2^-95 |e| +
///   2^-92.4 + 2^-103 |v|;
///   the split of the result into 26 bits and the rest: u 2^-26 |v| = 2^-79 |v|.
/// Relative to |log x|: for e != 0, |log x| >= 0.34 |e| and all is below 2^-78.8; for
/// e = 0 with a table term nonzero, |log x| >= 2^-14.01 (x outside the center
/// interval, or |z1| >= 2^-14 - 2^-52) and the sum 2^-91.5 is below 2^-77.5, 2^-77.1
/// with the split; with both factors 1 the result is log(1 + z2) and the terms
/// relative to |zh| add to 2^-78.3, 2^-77.7 with the split. Hence 2^-77.
inline DoubleDouble log_precise(u64 bits, int e_adjust) {
  const LogArgument a = split_log_argument(bits, e_adjust);
  const LogStep& first = log_first[a.index];
  const double z1 = a.m * first.r - 1.0;
  const double shifted = z1 + round_to_2m13;
  const auto j = static_cast<std::int64_t>(to_bits(shifted) - to_bits(round_to_2m13));
  const LogStep& second = log_second[j + log_second_half];
  const double r = first.r * second.r;  // exact
  const double m_hi = clear_low_bits(a.m, 24);
  const double m_lo = a.m - m_hi;
  const DoubleDouble z = two_sum(m_hi * r - 1.0, m_lo * r);
  const auto e = static_cast<double>(a.e);
  const double big = (e * ln2_hi + first.minus_log_hi) + second.minus_log_hi;  // exact

  const double zh = clear_low_bits(z.hi, 27);
  const double zl = z.hi - zh;
  const double z2 = z.hi * z.hi;
  const double p = (log_c3 + log_c4 * z.hi) + z2 * (log_c5 + log_c6 * z.hi);
  const double tail = (z.hi * z2) * p;

  const DoubleDouble s = fast_two_sum(big, z.hi);
  const DoubleDouble h = fast_two_sum(s.hi, -0.5 * (zh * zh));
  const double table_lo = e * ln2_lo + (first.minus_log_lo + second.minus_log_lo);
  const double lo = ((s.lo + h.lo) + table_lo) + ((tail - zl * (zh + 0.5 * zl)) + z.lo * (1.0 - z.hi));
  const double top = clear_low_bits(h.hi, 27);
  return {top, (h.hi - top) + lo};
}

// --- the triple-double tier ------------------------------------------------------

/// c + z s as a normalised double-double, for normalised z and s and a coefficient
/// c = c_hi + c_lo with |z s| <= 2^-12 |c_hi|: z.hi s.hi exactly, the cross terms
/// rounded, z.lo s.lo dropped; c_hi + (z s)_hi is a fast two-sum. The roundings (of
/// the two cross products, their sum, the sum with the product's error, the low
/// parts' two sums) and the dropped term are below u^2 (3 |c| + 11 |z s|), so the
/// step is within 3.1 u^2 |c| of c + z s for the steps log_triple takes (Gappa:
/// tests/gappa/log_triple_step.g).
inline DoubleDouble log_horner_step(double c_hi, double c_lo, DoubleDouble z, DoubleDouble s) {
  const DoubleDouble p = two_product(z.hi, s.hi);
  const double rest = p.lo + (z.hi * s.lo + z.lo * s.hi);
  const DoubleDouble t = fast_two_sum(c_hi, p.hi);
  return fast_two_sum(t.hi, t.lo + (c_lo + rest));
}

/// Half the gap from the nonzero double r (bits `bits`) to its neighbour away from
/// zero (`away`) or towards it: half an ulp of r, a quarter towards zero from a
/// power of two.
inline double log_half_gap(u64 bits, bool away) {
  const u64 magnitude = bits & ~sign_bit;
  const double half_ulp = from_bits(magnitude & ieee754::exponent_mask) * 0x1p-53;
  return !away && (magnitude & ieee754::fraction_mask) == 0 ? 0.5 * half_ulp : half_ulp;
}

/// True, with the double in `out`, when every value within err of v.hi + v.mi +
/// v.lo rounds to the same double; for a normalised v with |v| from 2^-969 to the
/// largest double and err below 2^-60 |v|. r = v.hi + v.mi rounded leaves the exact
/// rest d0, and the value is r + d0 + v.lo (+- err).
/// First as round_close: d = d0 + v.lo rounded (within u |d|); r is the rounding
/// when |d| (1 + u) + err is below the half gap towards d (the comparison's own
/// roundings covered by 1 - 2^-50).
/// Then next to the midpoint on d0's side, which that test cannot settle within
/// 2^-50 of the half gap h: |d0| <= h (r is the nearest to v.hi + v.mi), and for
/// |d0| >= h/2 the distance t = h - |d0| is exact (Sterbenz's lemma). The value lies
/// w = t - sign(d0) v.lo (+- err) inside the midpoint; w rounded is within u |w|,
/// so beyond err + 2^-51 |w| either way decides: r when inside, the neighbour on
/// d0's side when outside (the value is then within h + |v.lo| + err of r, nowhere
/// near that neighbour's other midpoint). The logarithm needs this at x = 1 - 2^-52:
/// log x = -2^-52 - 2^-105 - 2^-157.6, whose v.hi + v.mi rests 2^-158 inside its
/// midpoint.
inline bool log_round_triple(TripleDouble v, double err, double& out) {
  const DoubleDouble s = two_sum(v.hi, v.mi);
  const double r = s.hi;
  const u64 bits = to_bits(r);
  const double d = s.lo + v.lo;
  const double e = err * (1.0 + 0x1p-20);
  const double ad = std::fabs(d);
  if ((ad + ad * 0x1p-52) + e <
      log_half_gap(bits, (to_bits(d) & sign_bit) == (bits & sign_bit)) * (1.0 - 0x1p-50)) {
    out = r;
    return true;
  }
  const bool away = (to_bits(s.lo) & sign_bit) == (bits & sign_bit);
  const double half_gap = log_half_gap(bits, away);
  const double ad0 = std::fabs(s.lo);
  if (ad0 < 0.5 * half_gap) return false;
  const double w = (half_gap - ad0) - (s.lo > 0.0 ? v.lo : -v.lo);
  const double margin = std::fabs(w) * 0x1p-51 + e;
  if (w > margin) {
    out = r;
    return true;
  }
  if (w < -margin) {
    out = from_bits(away ? bits + 1 : bits - 1);  // one ulp from r towards d0
    return true;
  }
  return false;
}

/// Relative error bound of log_triple: |v - log x| <= 2^-129 |log x|.
inline constexpr double log_triple_error = 0x1p-129;

/// log x for a positive normal x given by its bits (e_adjust added to its exponent,
/// as for log_fast: a subnormal is passed scaled by 2^64 with e_adjust = -64), as a
/// normalised triple-double within log_triple_error of log x relative; log 1 = 0
/// exactly. The middle tier of log, log10 and pow.
///
/// The reduction is log_precise's: z = m r1 r2 - 1 exactly as the two-sum z.hi +
/// z.lo, |z| <= 2^-13.82, and
///   log x = T + log(1 + z),   T = e ln2 - log r1 - log r2,
///   log(1 + z) = z R,   R = 1 - z/2 + z^2 P(z),   P(z) = sum_{n=3..10} c_n z^(n-3),
/// c_n = (-1)^(n+1) / n (scripts/gen_log_tables.py checks every number below).
///
/// P: c7..c10 by Horner in doubles with z.hi (|Q| <= 0.143: the coefficients'
/// roundings, six roundings and the dropped z.lo stay below 2^-54), then four
/// log_horner_step's with c6..c3 as double-doubles (2^-106 relative each). Q's error
/// reaches P times z^4 (2^-109.3); each step adds 3.1 u^2 |c_n| + 2^-106 |c_n| and
/// passes on |z| times what it got, so P is within 2^-105.4 absolute, 2^-103.8
/// relative (|P| >= 1/3 - 2^-15.8), of the polynomial, and that within 2^-114
/// (Taylor's remainder |z|^8 / 11 / (1 - |z|)) of the series.
/// z^2: two_square(z.hi) exactly, 2 z.hi z.lo and the sum rounded, z.lo^2 dropped:
/// 6u^2 relative; its product with P by dd_mul: 8u^2 (two cross products, their sum,
/// the sum with the exact product's error, and the dropped low product). So z^2 P,
/// of size at most 2^-29.2, is within 2^-101.6 relative: 2^-130.8 absolute.
/// R = (1 - z/2, exact as renormalise(1, -z.hi/2, -z.lo/2)) + z^2 P by td_add:
/// 2^-153 (|1 - z/2| + |z^2 P|) more, so R is within 2^-130.79 |R| (|R| >=
/// 1 - 2^-14.8), and z R by td_mul (2^-150): |L - log(1 + z)| <= 2^-130.7 |log(1 + z)|.
///
/// T: e ln2_hi - (log r1)_hi - (log r2)_hi adds exactly to big (as in log_precise);
/// e ln2_lo is the exact two_product pe + qe (|pe| <= 2^-44 |e|); pe and the tables'
/// lo parts (each <= 2^-43) add by two exact two-sums into b.hi and the errors a.lo,
/// b.lo (each <= u (2^-44 |e| + 2^-42)); the low terms (those errors, qe <= 2^-97 |e|,
/// e ln2_low <= 2^-97 |e|, the tables' low parts <= 2^-96) add in five roundings of
/// sums below 2^-95 |e| + 2^-94, so within 2^-145.7 |e| + 2^-144.7; the tables'
/// third parts are within 2^-149 each, ln2 within 2^-150 |e| and e ln2_low's rounding
/// 2^-150 |e|. renormalise(big, b.hi, low) is exact: |T - (e ln2 - log r1 - log r2)|
/// <= 2^-144.6 + 2^-145 |e|. T + L by td_add: 2^-153 (|T| + |L|) more.
///
/// Relative to |log x|:
///   T = 0 (e = 0, x in the center interval and r2 = 1): v = L exactly, 2^-130.7;
///   e = 0 otherwise: |log x| >= 2^-14.01 (as in log_precise) and |L| <= 2^-13.81:
///     2^-130.7 2^-13.81 + 2^-144.6 + 2^-153 (|log x| + 2 |L|), relative 2^-129.5;
///   e != 0: |log x| >= 0.34 |e|, the sum below 2^-143.9 |e|: relative 2^-142.3.
inline TripleDouble log_triple(u64 bits, int e_adjust) {
  const LogArgument a = split_log_argument(bits, e_adjust);
  const LogStep& first = log_first[a.index];
  const double z1 = a.m * first.r - 1.0;
  const double shifted = z1 + round_to_2m13;
  const auto j = static_cast<std::int64_t>(to_bits(shifted) - to_bits(round_to_2m13)) + log_second_half;
  const LogStep& second = log_second[j];
  const double r = first.r * second.r;  // exact
  const double m_hi = clear_low_bits(a.m, 24);
  const DoubleDouble z = two_sum(m_hi * r - 1.0, (a.m - m_hi) * r);  // exact
  const auto e = static_cast<double>(a.e);

  // T, the tables' part.
  const double big = (e * ln2_hi + first.minus_log_hi) + second.minus_log_hi;  // exact
  const DoubleDouble pe = two_product(e, ln2_lo);
  const DoubleDouble sa = two_sum(pe.hi, first.minus_log_lo);
  const DoubleDouble sb = two_sum(sa.hi, second.minus_log_lo);
  const double low = ((pe.lo + sa.lo) + sb.lo) + ((e * ln2_low + log_first_low[a.index]) + log_second_low[j]);
  const TripleDouble table = renormalise(big, sb.hi, low);

  // P(z) and z^2 P.
  const double zh = z.hi;
  const double q =
      mul_add(zh, mul_add(zh, mul_add(zh, log_triple_c10, log_triple_c9), log_triple_c8), log_triple_c7);
  DoubleDouble p = log_horner_step(log_triple_c6_hi, log_triple_c6_lo, z, {q, 0.0});
  p = log_horner_step(log_triple_c5_hi, log_triple_c5_lo, z, p);
  p = log_horner_step(log_triple_c4_hi, log_triple_c4_lo, z, p);
  p = log_horner_step(log_triple_c3_hi, log_triple_c3_lo, z, p);
  const DoubleDouble sq = two_square(zh);
  const DoubleDouble z2 = fast_two_sum(sq.hi, sq.lo + 2.0 * zh * z.lo);
  const DoubleDouble w = dd_mul(z2, p);

  const TripleDouble ratio = td_add(renormalise(1.0, -0.5 * zh, -0.5 * z.lo), w);
  return td_add(table, td_mul(ratio, z));
}

}  // namespace CALC_FORM
}  // namespace calc::numeric::exp_log
