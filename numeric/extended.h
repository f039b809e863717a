// numeric/extended.h: the steps computed with 64-bit mantissas and then rounded
// to double, in integer arithmetic and exact error terms of the IEEE double
// operations every CPU has, so that every CPU gives the same bits.
//
// Each step rounds the exact result to a 64-bit significand (to nearest, ties to
// even) with an exponent range no double operand can leave, then rounds that to
// double (to nearest, ties to even, subnormal results included). This double
// rounding is the one of a 64-bit-mantissa floating-point unit storing its result,
// including its fault conditions and the NaNs it gives.
#pragma once

namespace calc::numeric {

/// The fault conditions a step can raise. Underflow and inexact never count.
enum ExtendedFault : unsigned {
  fault_invalid = 1,         // inf - inf, 0 * inf, 0 / 0, inf / inf, a signalling NaN
  fault_divide_by_zero = 2,  // a finite nonzero value divided by zero
  fault_overflow = 4,        // the rounded result is beyond the largest double
};

/// A step's double and the faults it raised (0 when none).
struct Rounded {
  double value;
  unsigned faults;
};

Rounded extended_add(double a, double b);
Rounded extended_subtract(double a, double b);
Rounded extended_multiply(double a, double b);
Rounded extended_divide(double a, double b);

/// (x / 180) * pi, each product and quotient with 64-bit mantissas: divided first.
Rounded extended_degrees_to_radians(double x);

/// (r / pi) * 180, each with 64-bit mantissas.
Rounded extended_radians_to_degrees(double r);

}  // namespace calc::numeric
