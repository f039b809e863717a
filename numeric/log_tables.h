// numeric/log_tables.h, written by scripts/gen_log_tables.py: the fast
// logarithm's polynomial, and what the logarithm's triple-double tier adds to
// the fast paths' tables (numeric/exp_log_tables.h).
#pragma once

#include "numeric/triple_double.h"

namespace calc::numeric::exp_log {

/// The third parts of -log r1 (log_first) and -log r2 (log_second): hi + lo +
/// low is within 2^-149 of -log r, and |low| <= 2^-96.
extern const double log_first_low[256];
extern const double log_second_low[65];

/// ln 2 = ln2_hi + ln2_lo + ln2_low within 2^-150, |ln2_low| <= 2^-97.
inline constexpr double ln2_low = 0x1.f97b57a079a19p-103;

/// 1 / ln 10 as a triple-double, within 2^-160 of itself relative.
inline constexpr TripleDouble inverse_ln10_triple = {0x1.bcb7b1526e50ep-2, 0x1.95355baaafad3p-57, 0x1.ee191f71a3012p-112};

/// Taylor's coefficients (-1)^(n+1) / n of log(1 + z), n = 3..10: the first four
/// as double-doubles within 2^-106 of themselves relative, the others the nearest
/// doubles.
inline constexpr double log_triple_c3_hi = 0x1.5555555555555p-2;
inline constexpr double log_triple_c3_lo = 0x1.5555555555555p-56;
inline constexpr double log_triple_c4_hi = -0x1.0000000000000p-2;
inline constexpr double log_triple_c4_lo = 0x0.0p+0;
inline constexpr double log_triple_c5_hi = 0x1.999999999999ap-3;
inline constexpr double log_triple_c5_lo = -0x1.999999999999ap-57;
inline constexpr double log_triple_c6_hi = -0x1.5555555555555p-3;
inline constexpr double log_triple_c6_lo = -0x1.5555555555555p-57;
inline constexpr double log_triple_c7 = 0x1.2492492492492p-3;
inline constexpr double log_triple_c8 = -0x1.0000000000000p-3;
inline constexpr double log_triple_c9 = 0x1.c71c71c71c71cp-4;
inline constexpr double log_triple_c10 = -0x1.999999999999ap-4;

/// log_fast's polynomial: c3 z^3 + ... + c8 z^8 is within
/// 0x1.0000098e8a485p-54 (2^-54.000) of log(1 + z) - z + z^2/2 relative,
/// for |z| <= 0x1.7f7fffffffeffp-9 (Sollya's fpminimax and supnorm).
inline constexpr double log_fast_c3 = 0x1.5555555555555p-2;
inline constexpr double log_fast_c4 = -0x1.0000000000000p-2;
inline constexpr double log_fast_c5 = 0x1.99999999c6503p-3;
inline constexpr double log_fast_c6 = -0x1.555555554f409p-3;
inline constexpr double log_fast_c7 = 0x1.24928f6f970e4p-3;
inline constexpr double log_fast_c8 = -0x1.000073cc639c8p-3;

}  // namespace calc::numeric::exp_log
