// numeric/exp_log_core.h: what the kernels of the logarithm and the exponential
// (numeric/log_core.h, numeric/exp_core.h) share, and the ball evaluations behind
// the accurate paths of exp, log, log10 and pow.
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
#include "numeric/ieee754.h"
#include "numeric/multiprecision.h"

namespace calc::numeric::exp_log {
inline namespace CALC_FORM {

using u64 = std::uint64_t;

using ieee754::clear_low_bits;
using ieee754::from_bits;
using ieee754::power_of_two;
using ieee754::sign_bit;
using ieee754::to_bits;

/// Adds 1.5 * 2^52 to round to an integer, 1.5 * 2^39 to round to a multiple of
/// 2^-13; the integer (in units of the rounding) is then the difference of the bits.
inline constexpr double round_to_integer = 0x1.8p52;
inline constexpr double round_to_2m13 = 0x1.8p39;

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
