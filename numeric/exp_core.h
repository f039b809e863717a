// numeric/exp_core.h: the double-double kernel of the exponential that exp and pow share, and the
// rounding of a scaled result.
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
#include "numeric/exp_tables.h"
#include "numeric/form.h"

namespace calc::numeric::exp_log {
inline namespace CALC_FORM {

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
/// computed as s = q + rl f (1 + rl/2), q = rh^2 (c2 + rh c3 + rh^2 (c4 + rh c5)),
/// Sollya's minimax polynomial for exp(rh) - 1 - rh (numeric/exp_tables.h; rh^2
/// exact: 26 bits; |rh| <= |r1| <= 2^-9.528), and f = 1 + rh + q. T (1 + rh + s) =
/// top + top rh + [rest + rest (rh + s) + top s], where top rh (52 bits) is exact and
/// top + top rh an exact fast two-sum. Errors, relative to T exp(r) (|r| <=
/// 2^-9.529, |q| <= 2^-20.06, T >= 1, exp(r) >= 0.9986):
///   the reduction: |k| 2^-97 (step_lo's rounding) and three roundings of terms
///   below 2^-25.6 (k step_lo, the difference with xl, rl): 2^-76.7;
///   every rounding from q to the low sum (q, f, the rl term, s, the low sum's
///   four): 2^-70.38 absolute (tests/gappa/exp_fast.g);
///   the approximation (supnorm): 2^-71.34 times top + rest;
///   the dropped rl^3 f / 6: 2^-79.3; the table: 2^-80.
/// Total below 9.95e-22 = 2^-69.77; with room, 2^-70 (1 + 3/16), which also covers
/// taking it relative to v.hi (exp(x) 2^-e <= v.hi (1 + 2^-18.9)) for the rounding
/// test.
inline constexpr double exp_error = 0x1.3p-70;

/// exp(xh + xl) for |xh| < 746 and |xl| <= 2^-43, as v 2^e. For a double argument
/// xl is -0, which leaves xl - k step_lo as -(k step_lo) for the compiler to fold.
inline ExpResult exp_kernel(double xh, double xl) {
  // k is the integer nearest x 256/ln2 rounded once or twice (mul_add): either way
  // |r| stays within the bound above.
  const double shifted = mul_add(xh, exp_inverse_step, round_to_integer);
  const auto k = static_cast<std::int64_t>(to_bits(shifted) - to_bits(round_to_integer));
  const double kd = shifted - round_to_integer;
  const Exp2Step& t = exp2_table[k & 255];
  const double r1 = mul_add(-kd, exp_step_hi, xh);  // exact, the product too
  const double rh = clear_low_bits(r1, 27);
  const double rl = (r1 - rh) + (xl - kd * exp_step_lo);

  // q = rh^2 (c2 + inner), inner = rh c3 + rh^2 (c4 + rh c5) by Estrin's scheme:
  // c2 is added last, so inner's roundings hardly count.
  const double rh2 = rh * rh;  // exact
  const double inner = rh * exp_fast_c3 + rh2 * (exp_fast_c4 + rh * exp_fast_c5);
  const double q = rh2 * (exp_fast_c2 + inner);
  const double g = rl * ((1.0 + rh) + q);
  const double s = q + g * (1.0 + 0.5 * rl);

  const DoubleDouble a = fast_two_sum(t.top, t.top * rh);
  const double lo = ((a.lo + t.rest) + t.rest * (rh + s)) + t.top * s;
  return {{a.hi, lo}, static_cast<int>(k >> 8)};
}

/// The double nearest (v.hi + v.lo) 2^e, when every value within err of v rounds to
/// it: true with it in `out`. v is positive, in [0.99, 2] and normalised, err below
/// half the spacing of the doubles at the result (2^-53 at v's scale, or the
/// subnormals' wider spacing; pow passes up to 2^-57.3 v), and e from -1080 to 1024:
/// beyond the largest double the result is +inf, below the smallest normal it is
/// rounded once, at the subnormal's precision. An interval of values that straddles
/// a binade's edge (c below, 1 or 2^1024) and rounds alike at both ends rounds alike
/// throughout, rounding being monotonic.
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
  // multiples of 2^-1074 below 2^-1020). v.hi above c is at least c + ulp(c), so v
  // exceeds c and its own rounding is the result's; v.hi below c is at most
  // c - ulp(c)/2 and v below c. v.hi = c, where v may lie on either side (and the
  // doubles just below c are spaced finer than the results), is left to the next tier.
  const double c = power_of_two(-1022 - e);
  const double down = power_of_two(e + 64);
  if (v.hi > c) {
    if (!round_surely(v, err, rounded)) return false;
    out = rounded * down * 0x1p-64;
    return true;
  }
  if (v.hi == c) return false;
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
}  // namespace calc::numeric::exp_log
