// numeric/log_core.h: the kernels of the logarithm that log, log10 and pow share:
// the double-double fast path (log_fast) and the triple-double tier (log_triple).
//
// Error bounds are in units of u = 2^-53. Every product or sum called exact below
// is exact by the bit counts the table scripts check (scripts/gen_exp_log_tables.py,
// scripts/gen_log_tables.py) and Sterbenz's lemma; nothing here overflows or
// becomes subnormal for the arguments the callers pass.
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
///   product z^3 p one (the plain form's mul_add with k_q rounds it; the fused one
///   does not): the tail is within 5.03u relative of the polynomial, and with the
///   approximation within 2.0405u |z|^3 of g;
///   K (|K| <= 2^-44 |e| + 2^-43; exact for e = 0): 2^-96 (|e| + 1);
///   the representation of ln 2: 2^-102 |e|; of -log r1: 2^-95.99;
///   the low sum (s.lo + h.lo) + (k_q + tail), four roundings (k_q's and three
///   sums, k_q + tail by mul_add): 6.03u^2 |h.hi| (|s.lo|, |h.lo| <= u |h.hi| (1 +
///   2^-7.7)), 3 2^-97 |e| +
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
/// 2.0405u taken here). Always inlined: its callers (log, log10, pow) keep the
/// result in registers rather than in memory, which an out-of-line call with a
/// struct result costs (about 3 ns a call).
[[gnu::always_inline]] inline LogResult log_fast(u64 bits, int e_adjust) {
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

  const DoubleDouble s = fast_two_sum(big, z);
  const DoubleDouble h = fast_two_sum(s.hi, q);
  const double lo = (s.lo + h.lo) + mul_add(z3, p, k_q);
  return {{h.hi, lo}, mul_add(std::fabs(z3), log_fast_cubic, std::fabs(h.hi) * log_fast_relative)};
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

/// Relative error bound of log_triple: |v - log x| <= 2^-129 |log x|.
inline constexpr double log_triple_error = 0x1p-129;

/// log x for a positive normal x given by its bits (e_adjust added to its exponent,
/// as for log_fast: a subnormal is passed scaled by 2^64 with e_adjust = -64), as a
/// normalised triple-double within log_triple_error of log x relative; log 1 = 0
/// exactly. The middle tier of log, log10 and pow.
///
/// A second factor r2 = 1 + t from log_second, chosen by j = round(z1 2^13) with z1
/// taken roughly (m r1 rounded, within 2^-52), leaves z = m r1 r2 - 1 with
/// |z| <= 2^-13.82; r1 r2 has at most 23 significant bits, so with m = m_hi + m_lo,
/// m_hi of 29 bits, both products are exact and z is the exact two-sum z.hi + z.lo
/// of m_hi r1 r2 - 1 (exact by Sterbenz's lemma) and m_lo r1 r2. Then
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
/// T: e ln2_hi - (log r1)_hi - (log r2)_hi adds exactly to big (multiples of 2^-42
/// below 2^10, which the table script checks);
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
///   e = 0 otherwise: |log x| >= 2^-14.01 (x outside the center interval, or |z1| >=
///     2^-14 - 2^-52) and |L| <= 2^-13.81:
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
