// numeric/trig_tables.h: constants and tables of sin, cos and tan, written by
// scripts/gen_trig_tables.py (pi by Machin's formula, sines and cosines by
// their Taylor series, all in integers).
#pragma once

#include <cstdint>

namespace calc::numeric::trig {

/// 2/pi rounded to a double, for the quadrant's estimate.
inline constexpr double two_over_pi = 0x1.45f306dc9c883p-1;

/// pi/2 = pio2_1 + ... + pio2_5 within 2^-156: the first four have 26
/// significant bits each (bits 2^0 to 2^-103 of pi/2), so their products
/// with a whole number below 2^27 are exact; the fifth is the double
/// nearest the rest.
inline constexpr double pio2_1 = 0x1.921fb50000000p+0;
inline constexpr double pio2_2 = 0x1.110b460000000p-26;
inline constexpr double pio2_3 = 0x1.1a62620000000p-54;
inline constexpr double pio2_4 = 0x1.3145c00000000p-78;
inline constexpr double pio2_5 = 0x1.b839a252049c1p-104;

/// pi/2 as a double-double: hi the double nearest pi/2, lo the double
/// nearest the rest; within 2^-107 of pi/2.
inline constexpr double pio2_hi = 0x1.921fb54442d18p+0;
inline constexpr double pio2_lo = 0x1.1a62633145c07p-54;

/// pi/2 as a triple-double, each part the double nearest what the ones
/// before leave: within 2^-158.9 of pi/2.
inline constexpr double pio2_triple[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54,
                                          -0x1.f1976b7ed8fbcp-110};

/// Taylor coefficients of the middle tier as triple-doubles (each within
/// 2^-158.9 of its fraction): (-1)^i / (2i+3)! for sine_triple[i] and
/// (-1)^(i+1) / (2i+2)! for cosine_triple[i], i = 0..5:
/// sin t = t (1 + t^2 (s[0] + t^2 (s[1] + ...))), cos t = 1 + t^2 (c[0] + ...).
inline constexpr int middle_terms = 6;
inline constexpr double sine_triple[middle_terms][3] = {
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57, -0x1.5555555555555p-111},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63, 0x1.1111111111111p-119},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73, -0x1.a01a01a01a01ap-133},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73, 0x1.71de3a556c734p-127},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80, -0x1.c7880adcbc46ep-136},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87, -0x1.7b2c4c8a840bcp-141},
};
inline constexpr double cosine_triple[middle_terms][3] = {
    {-0x1.0000000000000p-1, 0.0, 0.0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59, 0x1.5555555555555p-113},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65, 0x1.27d27d27d27d2p-119},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76, 0x1.a01a01a01a01ap-136},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76, 0x1.c6d278883e8f5p-132},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83, 0x1.2fb0073dd2d9ep-139},
};

/// The fast path's polynomials on |t| <= 2^-9 (1 + 2^-40): for the sine Sollya's
/// fpminimax, sin t ~ t + t^3 (sin_3 + t^2 sin_5), relative error below
/// 2^-70.96 (supnorm, certified); for the cosine Taylor's coefficients,
/// each the double nearest its fraction, cos t = 1 + t^2 (cos_2 + t^2 (cos_4 +
/// t^2 cos_6)) + ..., the remainder below t^8/8!.
inline constexpr double sin_3 = -0x1.5555555555529p-3;
inline constexpr double sin_5 = 0x1.11110ecfe93e0p-7;
inline constexpr double sine_minimax_error_log2 = -70.96;
inline constexpr double cos_2 = -0x1.0000000000000p-1;
inline constexpr double cos_4 = 0x1.5555555555555p-5;
inline constexpr double cos_6 = -0x1.6c16c16c16c17p-10;

/// sin(j/256) and cos(j/256) for j = 0..256, each as hi + lo: hi the value
/// rounded to 26 significant bits (so that its product with a double of 27
/// bits is exact), lo the double nearest the rest (within 2^-79 of the value
/// in all). A row is
/// {sin hi, sin lo, cos hi, cos lo, -sin hi, -sin lo}: at 0 the pair
/// (sin, cos), at 2 the pair (cos, -sin).
inline constexpr int table_steps = 256;
inline constexpr int table_size = 257;
extern const double sin_cos_table[table_size][6];

/// sin(j/256) and cos(j/256) for j = 0..256 as triple-doubles, for the middle
/// tier: a row is {sin hi, sin mi, sin lo, cos hi, cos mi, cos lo}, each
/// value within 2^-158.9 of the exact one.
extern const double sin_cos_triple[table_size][6];

/// The fraction bits of 2/pi, most significant first: word w holds the bits
/// of weight 2^-(64w+1) down to 2^-(64w+64).
inline constexpr int two_over_pi_words = 36;
extern const std::uint64_t two_over_pi_bits[two_over_pi_words];

/// The nearest a double x >= 1 comes to a multiple of pi/2, by continued
/// fractions over every binade: |x 2/pi - k| >= 2^closest_approach_log2 for
/// every whole k, reached at x = 6381956970095103 * 2^797
/// (5.3193726483265414e+255); below 2^27 the least is 2^-61.14,
/// at x = 6411027962775774 * 2^-47 (45.553093477052002).
inline constexpr double closest_approach_log2 = -61.54;

}  // namespace calc::numeric::trig
