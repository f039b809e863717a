// numeric/round15.h: rounding to 15 places, and the tolerance below which a
// fractional part counts as zero.
#pragma once

#include "numeric/decimal.h"

namespace calc::numeric {

/// True when x is below 10^-12 with a 64-bit mantissa (0x8.CBCCC096F5088CCp-43).
/// The double nearest 10^-12 lies just below that and the next double above it, so
/// the test is exactly x <= the double nearest 10^-12.
constexpr bool below_fraction_tolerance(double x) { return x <= 0x1.19799812dea11p-40; }

/// x rounded half away from zero on its exact decimal expansion, at the 15th
/// significant digit when |x| >= 1 and at the 15th decimal place below 1, then read
/// back as the nearest double with the sign of x. Zero results are +0; a magnitude
/// beyond the largest finite double gives the largest finite double. x is finite.
double round15(double x);

/// Every magnitude below this becomes zero (the 15th decimal place is below 5e-16):
/// round15 reads the digits of no smaller one, whose expansion is long.
inline constexpr double round15_least = 4e-16;

/// The same for |x| >= round15_least, from lead = leading_digits(x, 16) already at hand.
double round15(double x, const LeadingDigits& lead);

}  // namespace calc::numeric
