// tests/reference/exact_decimal.h: an oracle for the decimal digits of a double,
// written apart from numeric/ so that the tests compare two independent routines.
// It expands a double exactly with its own big-integer arithmetic and rounds on the
// digit string; speed matters little.
#pragma once
#include <string>

namespace calc::reference {

/// The exact decimal expansion of |x|: |x| = d1.d2d3... * 10^exponent, with the
/// significant digits in `digits` (no leading or trailing zeros). Zero has no digits
/// and exponent 0.
struct ExactDecimal {
  std::string digits;
  int exponent = 0;
};

/// The expansion of a finite x (its sign is dropped). Every double has one of at most
/// 767 significant digits, since m * 2^-k = m * 5^k / 10^k.
ExactDecimal exact_decimal(double x);

/// The expansion rounded half away from zero at the place 10^place: digits below it
/// are dropped and the first dropped digit, 5 or more, adds one at that place.
ExactDecimal round_at(const ExactDecimal& value, int place);

/// x rounded half away from zero at the 15th significant digit when |x| >= 1 and at
/// the 15th decimal place when |x| < 1, then read back as the nearest double with
/// the sign of x; a zero result is +0 and a magnitude beyond the largest finite
/// double gives the largest finite double. x is finite.
double round15(double x);

/// The decimal field of a result: what "%22.12G " prints, except that the 13th
/// significant digit of the exact expansion rounds the 12th half away from zero, and
/// that zero of either sign is "0". Right-aligned in 22 columns, then one blank.
std::string decimal_field(double x);

}  // namespace calc::reference
