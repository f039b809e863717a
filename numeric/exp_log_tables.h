// numeric/exp_log_tables.h: the tables and constants of the fast paths of exp,
// log, log10 and pow, written by scripts/gen_exp_log_tables.py.
#pragma once

#include <cstdint>

#include "numeric/double_double.h"

namespace calc::numeric::exp_log {

/// A reduction factor r of the logarithm and -log r, the latter split into a
/// multiple of 2^-42 and the double nearest the rest.
struct LogStep {
  double r;
  double minus_log_hi;
  double minus_log_lo;
};

/// x's bits minus e << 52 give m in [offset, 2 offset), offset 0.708; the top
/// 8 fraction bits of (x's bits - this) index log_first.
inline constexpr std::uint64_t log_offset = 0x3FE6A80000000000u;
inline constexpr int log_index_bits = 8;
/// The index whose interval [1 - 2^-10, 1 + 2^-9) holds 1: r1 = 1, log r1 = 0.
inline constexpr int log_center = 149;
/// r1 (9 significant bits: a multiple of 2^-9 when below 1, of 2^-8 above) for
/// each index. z1 = m r1 - 1 is a multiple of 2^-61 with |z1| <= 2^-8.4169,
/// so exact in a double. Outside the center, |log m| >= 2^-9.9993 and
/// |z1|^3 / |log m| <= 2^-15.2515; there |-log r1| >= 2^-8.0028 and it is
/// at least every |z1| of its interval.
extern const LogStep log_first[256];

/// r2 = 1 + t (t a multiple of 2^-14) for j = round(z1 2^13) in [-32, 32], at
/// log_second[j + 32]; z1 may be off by 2^-52 when j is taken. r1 r2 has at most
/// 23 significant bits and z2 = m r1 r2 - 1 has |z2| <= 2^-13.8212.
inline constexpr int log_second_half = 32;
extern const LogStep log_second[65];

/// 2^(j/256) = top + rest: top a multiple of 2^-25 (26 significant bits), rest
/// below 2^-26 and the sum within 2^-80 of 2^(j/256).
struct Exp2Step {
  double top;
  double rest;
};
extern const Exp2Step exp2_table[256];

/// ln 2 as a multiple of 2^-42 (42 significant bits: e ln2_hi is exact for
/// |e| < 2^11) and the double nearest the rest.
inline constexpr double ln2_hi = 0x1.62e42fefa3800p-1;
inline constexpr double ln2_lo = 0x1.ef35793c76730p-45;

/// 256 / ln 2, and ln 2 / 256 as a multiple of 2^-42 (34 significant bits:
/// k step_hi is exact for |k| < 2^19) and the double nearest the rest.
inline constexpr double exp_inverse_step = 0x1.71547652b82fep+8;
inline constexpr double exp_step_hi = 0x1.62e42fef80000p-9;
inline constexpr double exp_step_lo = 0x1.1cf79abc9e3b4p-44;
/// |r| <= 2^-9.5288 after the reduction.

/// 1 / ln 10 as a double-double.
inline constexpr double inverse_ln10_hi = 0x1.bcb7b1526e50ep-2;
inline constexpr double inverse_ln10_lo = 0x1.95355baaafad3p-57;

/// Taylor coefficients: (-1)^(n+1) / n of log(1 + z), each the nearest double.
inline constexpr double log_c3 = 0x1.5555555555555p-2;
inline constexpr double log_c4 = -0x1.0000000000000p-2;
inline constexpr double log_c5 = 0x1.999999999999ap-3;
inline constexpr double log_c6 = -0x1.5555555555555p-3;

}  // namespace calc::numeric::exp_log
