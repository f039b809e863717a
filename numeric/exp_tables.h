// numeric/exp_tables.h: the tables and constants of the exponential's
// triple-double tier (numeric/exp_middle.h), written by scripts/gen_exp_tables.py.
#pragma once

#include "numeric/triple_double.h"

namespace calc::numeric::exp_log {

/// The fast path's polynomial: c2 r^2 + c3 r^3 + c4 r^4 + c5 r^5 is within
/// 2^-71.34 of exp(r) - 1 - r for |r| <= 2^-9.528 (Sollya's fpminimax and
/// supnorm).
inline constexpr double exp_fast_c2 = 0x1.fffffffffffdcp-2;
inline constexpr double exp_fast_c3 = 0x1.5555555555544p-3;
inline constexpr double exp_fast_c4 = 0x1.5555573b9eafcp-5;
inline constexpr double exp_fast_c5 = 0x1.1111126916e5ep-7;

/// 2^(j/256) for j in [0, 256) as triple-doubles, each part the double nearest
/// what the ones before leave: within 2^-161.1 of 2^(j/256) relative.
extern const TripleDouble exp_triple_table[256];

/// 256 / ln 2, and ln 2 / 256 = step_hi + step_mi + step_lo within
/// 2^-152.4: step_hi a multiple of 2^-42 of 34 significant bits (k step_hi
/// is exact for |k| < 2^19), |step_mi| < 2^-43, |step_lo| < 2^-96.
inline constexpr double exp_triple_inverse_step = 0x1.71547652b82fep+8;
inline constexpr double exp_triple_step_hi = 0x1.62e42fef80000p-9;
inline constexpr double exp_triple_step_mi = 0x1.1cf79abc9e3b4p-44;
inline constexpr double exp_triple_step_lo = -0x1.9ff0342542fc3p-98;

/// Taylor's coefficients 1/n! of exp: n = 3..6 as double-doubles within 2^-106
/// of themselves relative, n = 7..10 the nearest doubles.
inline constexpr double exp_triple_c3_hi = 0x1.5555555555555p-3;
inline constexpr double exp_triple_c3_lo = 0x1.5555555555555p-57;
inline constexpr double exp_triple_c4_hi = 0x1.5555555555555p-5;
inline constexpr double exp_triple_c4_lo = 0x1.5555555555555p-59;
inline constexpr double exp_triple_c5_hi = 0x1.1111111111111p-7;
inline constexpr double exp_triple_c5_lo = 0x1.1111111111111p-63;
inline constexpr double exp_triple_c6_hi = 0x1.6c16c16c16c17p-10;
inline constexpr double exp_triple_c6_lo = -0x1.f49f49f49f49fp-65;
inline constexpr double exp_triple_c7 = 0x1.a01a01a01a01ap-13;
inline constexpr double exp_triple_c8 = 0x1.a01a01a01a01ap-16;
inline constexpr double exp_triple_c9 = 0x1.71de3a556c734p-19;
inline constexpr double exp_triple_c10 = 0x1.27e4fb7789f5cp-22;

}  // namespace calc::numeric::exp_log
