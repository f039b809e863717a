// numeric/elementary.h: the ten elementary functions behind the calculator's
// functions and its power operator, each correctly rounded: the result is the
// double nearest the exact value at the double argument(s), ties to even, with
// subnormal results as IEEE 754 has them. They use only IEEE double operations
// and integer arithmetic, never the C library's routines, so every CPU, compiler
// and C library gives the same bits.
//
// Special values follow C99's Annex F. A NaN argument comes back as the same NaN,
// made quiet (pow with two: x's); a NaN the function makes itself (sin of an
// infinity, log of a negative number, a negative base with a fractional exponent)
// is the positive quiet NaN 0x7FF8000000000000 on every CPU. pow(x, +-0) and
// pow(1, y) are 1 for every x and y, NaNs of either kind included, as Annex F has it. A result beyond the
// largest double is an infinity; one too small for a subnormal is a zero of the right sign.
#pragma once

namespace calc::numeric::elementary {

/// Sine, cosine and tangent of x in radians, for every finite x (the reduction
/// by pi/2 is exact over the whole range).
double sin(double x);
double cos(double x);
double tan(double x);

/// Arc sine and arc cosine, in radians: asin in [-pi/2, pi/2], acos in [0, pi].
/// NaN for |x| > 1.
double asin(double x);
double acos(double x);

/// Arc tangent in radians, in [-pi/2, pi/2].
double atan(double x);

/// e to the x: +inf beyond the largest double (x above about 709.78), 0 or a
/// subnormal below the smallest normal (x below about -708.40).
double exp(double x);

/// Natural and decimal logarithms: -inf at +-0, NaN below 0, exactly 0 at 1;
/// log10 of 10^k is exactly k.
double log(double x);
double log10(double x);

/// x to the y, C99's pow: exact where the result is a double (9^0.5 = 3,
/// 2^-1074 the smallest subnormal); +-inf for 0 to a negative power and beyond
/// the largest double; NaN for a negative x with a y that is not a whole number.
double pow(double x, double y);

}  // namespace calc::numeric::elementary
