// numeric/round15.h: rounding to 15 places, and the tolerance below which a
// fractional part counts as zero.
#pragma once

namespace calc::numeric {

/// 10^-12 with a 64-bit mantissa. The double nearest 10^-12 lies just below it.
inline constexpr long double fraction_tolerance = 1e-12L;

/// x rounded half away from zero on its exact decimal expansion, at the 15th
/// significant digit when |x| >= 1 and at the 15th decimal place below 1, then read
/// back as the nearest double with the sign of x. Zero results are +0; a magnitude
/// beyond the largest finite double gives the largest finite double. x is finite.
double round15(double x);

}  // namespace calc::numeric
