// numeric/exp_log_core.h: the double-double kernels of the logarithm and the
// exponential that exp, log, log10 and pow share, the rounding of a scaled result,
// and the ball evaluations behind their accurate paths.
//
// Error bounds are in units of u = 2^-53. Every product or sum called exact below
// is exact by the bit counts the table script checks (scripts/gen_exp_log_tables.py)
// and Sterbenz's lemma; nothing here overflows or becomes subnormal for the
// arguments the callers pass.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "numeric/double_double.h"
#include "numeric/exp_log_tables.h"
#include "numeric/form.h"
#include "numeric/multiprecision.h"

namespace calc::numeric::exp_log {
inline namespace CALC_FORM {

using u64 = std::uint64_t;

inline constexpr u64 sign_bit = u64{1} << 63;

inline double from_bits(u64 b) { return std::bit_cast<double>(b); }
inline u64 to_bits(double x) { return std::bit_cast<u64>(x); }

/// 2^e for e in [-1022, 1023].
inline double power_of_two(int e) { return from_bits(static_cast<u64>(e + 1023) << 52); }

/// x with the low `bits` bits of its representation cleared: truncated towards 0
/// to 53 - bits significant bits (x normal).
inline double clear_low_bits(double x, int bits) { return from_bits(to_bits(x) & ~((u64{1} << bits) - 1)); }

/// Adds 1.5 * 2^52 to round to an integer, 1.5 * 2^39 to round to a multiple of
/// 2^-13; the integer (in units of the rounding) is then the difference of the bits.
inline constexpr double round_to_integer = 0x1.8p52;
inline constexpr double round_to_2m13 = 0x1.8p39;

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

// --- the exponential ----------------------------------------------------------------

/// exp(x) = (v.hi + v.lo) 2^e, v.hi in [0.998, 2) and |v.lo| <= 2^-19 v.hi: not
/// normalised (fast_two_sum(v.hi, v.lo) does that).
struct ExpResult {
  DoubleDouble v;
  int e;
};

/// Relative error bound of exp_kernel: |exp(x) 2^-e - (v.hi + v.lo)| <= this times
/// the exact value.
///
/// x = k ln2/256 + r, k the integer nearest x 256/ln2 (|k| < 2^18.1 for |x| < 746):
/// r1 = xh - k step_hi is exact (k step_hi has 53 bits; Sterbenz), rh is its top 26
/// bits and rl = (r1 - rh) + (xl - k step_lo), |rl| <= 2^-25.6. Then
///   exp(x) = 2^(k>>8) T (1 + rh + s'),  T = 2^((k&255)/256) = top + rest,
///   s' = (exp(rh) - 1 - rh) + rl exp(rh) (1 + rl/2 + rl^2/6 + ...),
/// computed as s = q + rl f (1 + rl/2), q = rh^2 (1/2 + rh/6 + ... + rh^4/720) (rh^2
/// exact: 26 bits) and f = 1 + rh + q. T (1 + rh + s) = top + top rh + [rest +
/// rest (rh + s) + top s], where top rh (52 bits) is exact and top + top rh an exact
/// fast two-sum. Errors, relative to T exp(r) (|r| <= 2^-9.529, |q| <= 2^-20.06):
///   the reduction: |k| 2^-97 (step_lo's rounding) and three roundings of terms
///   below 2^-25.6 (k step_lo, the difference with xl, rl): 2^-76.7;
///   q: two roundings (the product by rh^2 and 1/2 + ..., whose other errors are
///   below 2^-63 of it): 2.01u |q| <= 2^-72.05; Taylor's remainder |rh|^7 / 7! e^|rh|:
///   2^-79; the coefficients: 2^-84;
///   the rl term: rl f rounded with f's two roundings: 3u |rl| <= 2^-77; its product
///   by 1 + rl/2: 2^-77.6; the dropped rl^3 f / 6: 2^-79.3;
///   s = q + ...: u |s| <= 2^-73.02; top s: u |s| <= 2^-73.02 (top <= 1.0014 T and
///   exp(r) >= 0.9986); the low sum: two roundings below 2^-78 and the last, of a sum
///   below 2^-20.02 T: 2^-72.98; the table: 2^-80.
/// Total below 2^-70.6; with room, 2^-70 (1 + 2^-4).
inline constexpr double exp_error = 0x1.1p-70;

/// exp(xh + xl) for |xh| < 746 and |xl| <= 2^-43, as v 2^e. For a double argument
/// xl is -0, which leaves xl - k step_lo as -(k step_lo) for the compiler to fold.
inline ExpResult exp_kernel(double xh, double xl) {
  const double shifted = xh * exp_inverse_step + round_to_integer;
  const auto k = static_cast<std::int64_t>(to_bits(shifted) - to_bits(round_to_integer));
  const double kd = shifted - round_to_integer;
  const Exp2Step& t = exp2_table[k & 255];
  const double r1 = xh - kd * exp_step_hi;  // exact
  const double rh = clear_low_bits(r1, 27);
  const double rl = (r1 - rh) + (xl - kd * exp_step_lo);

  // q = rh^2 (1/2 + inner), inner = rh/6 + rh^2 (1/24 + rh/120 + rh^2/720) by
  // Estrin's scheme: 1/2 is added last, so inner's roundings hardly count.
  const double rh2 = rh * rh;  // exact
  const double inner = rh * exp_c3 + rh2 * ((exp_c4 + rh * exp_c5) + rh2 * exp_c6);
  const double q = rh2 * (0.5 + inner);
  const double g = rl * ((1.0 + rh) + q);
  const double s = q + g * (1.0 + 0.5 * rl);

  const DoubleDouble a = fast_two_sum(t.top, t.top * rh);
  const double lo = ((a.lo + t.rest) + t.rest * (rh + s)) + t.top * s;
  return {{a.hi, lo}, static_cast<int>(k >> 8)};
}

/// exp_error widened for round_within: times 1 + 2^-20, and u |v.lo| with
/// |v.lo| <= 2^-19 v.hi.
inline constexpr double exp_widened = exp_error * (1.0 + 0x1p-20) + 0x1p-72;

/// The double nearest (v.hi + v.lo) 2^e, when every value within err of v rounds to
/// it: true with it in `out`. v is positive, in [0.99, 2] and normalised, err below
/// 2^-60 v, and
/// e from -1080 to 1024: beyond the largest double the result is +inf, below the
/// smallest normal it is rounded once, at the subnormal's precision.
inline bool round_scaled(DoubleDouble v, double err, int e, double& out) {
  double rounded = 0.0;
  if (e >= -1021 && e <= 1023) {
    if (!round_surely(v, err, rounded)) return false;
    out = rounded * power_of_two(e);  // exact, or +inf when rounded reaches 2 at e = 1023
    return true;
  }
  if (e > 1023) {
    if (!round_surely(v, err, rounded)) return false;
    out = rounded * power_of_two(e - 1) * 2.0;  // exact, or +inf
    return true;
  }
  // In v's scale the smallest normal is c = 2^(-1022-e); from 0 to 2c the doubles are
  // spaced 2^(-1074-e) apart, c's ulp. Below c, c + v falls in [c, 2c), whose doubles
  // have that spacing: rounding it rounds v at the subnormal's precision, and
  // subtracting c again is exact (Sterbenz), as are the scalings (the results are
  // multiples of 2^-1074 below 2^-1020).
  const double c = power_of_two(-1022 - e);
  const double down = power_of_two(e + 64);
  if (v.hi >= c) {
    if (!round_surely(v, err, rounded)) return false;
    out = rounded * down * 0x1p-64;
    return true;
  }
  const DoubleDouble shifted = fast_two_sum(c, v.hi);
  if (!round_surely(fast_two_sum(shifted.hi, shifted.lo + v.lo), err, rounded)) return false;
  out = (rounded - c) * down * 0x1p-64;
  return true;
}

// exp(x) = +inf beyond this (the result rounds past the largest double) and 0 below
// the other (it rounds to 0: exp(x) <= 2^-1075).
inline constexpr double exp_overflow = 0x1.62e42fefa39efp+9;
inline constexpr double exp_underflow = -0x1.74910d52d3051p+9;

}  // namespace CALC_FORM

// --- the accurate paths ---------------------------------------------------------------

/// log x to about 2^-60 relative, for a positive finite double x (subnormals
/// included): a starting point for the balls.
double log_estimate(double x);

/// exp(t) as a ball at `words` words, for a ball t with |t| below 2^20.
mp::Ball exp_ball(const mp::Ball& t, int words);

/// log x as a ball at `words` words, for a positive finite double x.
mp::Ball log_ball(double x, int words);

}  // namespace calc::numeric::exp_log
