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
/// not normalised (|v.lo| may reach 2^-16.8 |v.hi|); the bound is already widened for
/// round_within.
struct LogResult {
  DoubleDouble v;
  double bound;
};

/// log x for a positive normal x given by its bits; e_adjust is added to its
/// exponent. The error bound is near 2^-66 relative at worst (next to the center,
/// where |z1|^3 / |log x| peaks at 2^-15.3), 2^-69 around 1 and 2^-74 away from it.
///
/// log(1 + z) is z - z^2/2 + z^3 p(z), p the Taylor polynomial of degree 6 (up to
/// z^9 in all). z = zh + zl with zh its top 26 bits: z^2/2 = zh^2/2 (exact) +
/// zl (zh + zl/2). e ln2_hi + (-log r1)_hi = big is exact (multiples of 2^-42 below
/// 2^10), and |big| >= |z| unless big = 0, so big + z is an exact fast two-sum; so is
/// the next, |big + z| >= 2^-10.1 > zh^2/2 unless big = 0, when it is z. The errors,
/// with |z| <= 2^-8.41 and z3 = |z^3|:
///   z^3 p(z) in doubles: five roundings near the result (z^2, z^3, the two sums of
///   p, the product) and those of the small terms, 5.05u relative to |z^3 p| <=
///   0.335 z3: 1.7u z3; Taylor's remainder |z|^10 / 10 / (1 - |z|): 2^-62 z3; the
///   rounded coefficients 1/3, 1/5, ...: u sum |z|^n / n <= 0.34u z3;
///   zl (zh + zl/2): |zl| <= 2^-26 |z|, two roundings: 2^-77 z^2;
///   the low sum (tail, table and ln2 low parts, the two-sums' errors, the square's
///   rest): four roundings of sums below 0.34 z3 + 2^-44 |e| + 2^-43 + 2^-51 |v|:
///   1.36u z3 + 2^-95 |e| + 2^-94 + 2^-101 |v|;
///   the table: |(-log r1) - hi - lo| <= 2^-96, zero at the center;
///   ln2: |e| |ln2 - ln2_hi - ln2_lo| <= 2^-97 |e|, and e ln2_lo rounded: 2^-87 |e|;
///   the rounding test adds v.lo -+ e before v.hi: u |v.lo| more, v.lo being the low
///   sum: 0.34u z3 + 2^-96 |e| + 2^-96.
/// In all 3.74u z3 + 2^-77 z^2 + 2^-83.9 |e| + 2^-93.7 + 2^-101 |v|, below
///   2^-51 |z|^3 + 2^-76 z^2 + 2^-93 (0 at the center) + 2^-83.9 |e| + 2^-101 |log x|.
/// With |log x| >= 0.34 |e| for e != 0, the table script bounds this relative to
/// |log x| over each first interval, with a margin of 1.01 (log_first's bound,
/// widened by 1 + 2^-20 for the rounding test); the bound is that times |v.hi|,
/// which the margin covers, |v.hi| being within 2^-16 of |log x|.
inline LogResult log_fast(u64 bits, int e_adjust) {
  const LogArgument a = split_log_argument(bits, e_adjust);
  const LogStep& step = log_first[a.index];
  // m = m_hi + m_lo with m_hi of 44 bits: m_hi r1 has 53 bits and is within
  // 2^-8 of 1, so m_hi r1 - 1 is exact; m_lo r1 is exact, and so is their sum,
  // being z1 itself.
  const double m_hi = clear_low_bits(a.m, 9);
  const double m_lo = a.m - m_hi;
  const double z = (m_hi * step.r - 1.0) + m_lo * step.r;
  const auto e = static_cast<double>(a.e);
  const double big = e * ln2_hi + step.minus_log_hi;  // exact

  const double zh = clear_low_bits(z, 27);
  const double zl = z - zh;
  const double z2 = z * z;
  // p(z) = c3 + c4 z + ... + c9 z^6, by Estrin's scheme for a shorter chain.
  const double p =
      (log_c3 + log_c4 * z) + z2 * (log_c5 + log_c6 * z) + (z2 * z2) * ((log_c7 + log_c8 * z) + z2 * log_c9);
  const double tail = (z * z2) * p;

  const DoubleDouble s = fast_two_sum(big, z);
  const DoubleDouble h = fast_two_sum(s.hi, -0.5 * (zh * zh));
  const double lo = ((s.lo + h.lo) + (e * ln2_lo + step.minus_log_lo)) + (tail - zl * (zh + 0.5 * zl));
  return {{h.hi, lo}, std::fabs(h.hi) * step.bound};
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

}  // namespace CALC_FORM
}  // namespace calc::numeric::exp_log
