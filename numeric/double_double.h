// numeric/double_double.h: double-double arithmetic, a value carried as the
// unevaluated sum of two doubles, for the fast paths of the elementary functions.
//
// Everything here is built from IEEE double operations that each round to nearest
// once, so the error-free transformations below are exact on every CPU. The build
// sets -ffp-contract=off (and 32-bit x86 uses SSE2 arithmetic): a fused
// multiply-add happens only where written, in the fused form (form.h), through
// two_product and mul_add, whose bounds below hold for both forms. Error bounds are
// stated in units of u = 2^-53, the relative rounding error of one double
// operation; they hold while no intermediate overflows or falls into the subnormal
// range, which the callers keep to (every caller scales its values to lie within a
// few binades of 1).
#pragma once

#include <cfloat>
#include <cmath>

#include "numeric/form.h"

// A double operation that rounds to more than 53 bits (the x87 unit's default)
// breaks every error-free transformation in this file.
static_assert(FLT_EVAL_METHOD == 0, "double operations must round to IEEE double");

namespace calc::numeric {

/// hi + lo, with |lo| at most half an ulp of hi after normalisation.
struct DoubleDouble {
  double hi;
  double lo;
};

// The functions in the namespace of the form the file is built in (form.h).
inline namespace CALC_FORM {

/// a + b exactly as s + e, s the rounded sum (Knuth's two-sum; any a, b).
inline DoubleDouble two_sum(double a, double b) {
  const double s = a + b;
  const double b_part = s - a;
  const double a_part = s - b_part;
  return {s, (a - a_part) + (b - b_part)};
}

/// a + b exactly as s + e when a is zero or |a| >= |b| (Dekker's fast two-sum).
inline DoubleDouble fast_two_sum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

/// a split into two halves of at most 26 significant bits each, a = hi + lo
/// exactly (Veltkamp's splitting), for |a| below 2^995.
inline DoubleDouble split(double a) {
  const double c = 134217729.0 * a;  // 2^27 + 1
  const double hi = c - (c - a);
  return {hi, a - hi};
}

/// a * b exactly as p + e, p the rounded product: by a fused multiply-add in the
/// fused form, by Dekker's product in the plain one, for |a|, |b| below 2^995 and
/// a product whose error term is not subnormal.
inline DoubleDouble two_product(double a, double b) {
  const double p = a * b;
#if CALC_FUSED
  return {p, std::fma(a, b, -p)};
#else
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
#endif
}

/// a * b + c within two roundings (|ab| u + |ab + c| u, with room): one in the
/// fused form, where it is a fused multiply-add, and two in the plain one. Callers
/// bound it for two.
inline double mul_add(double a, double b, double c) {
#if CALC_FUSED
  return std::fma(a, b, c);
#else
  return a * b + c;
#endif
}

/// a * a exactly as p + e, as two_product(a, a) with one split.
inline DoubleDouble two_square(double a) {
  const double p = a * a;
#if CALC_FUSED
  return {p, std::fma(a, a, -p)};
#else
  const DoubleDouble x = split(a);
  const double e = ((x.hi * x.hi - p) + 2.0 * x.hi * x.lo) + x.lo * x.lo;
  return {p, e};
#endif
}

/// a * b: relative error below 7u^2.
inline DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_product(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

/// True, with the double in `out`, when every value within err of v.hi + v.lo
/// rounds to the same double (to nearest, ties to even): Ziv's rounding test, for
/// err a bound on the distance of the exact value from v.hi + v.lo. v need not be
/// normalised. The test rounds v.hi + (v.lo -+ e) and compares: each inner sum
/// loses at most u (|v.lo| + e), so e = err (1 + 2^-20) + 2^-52 |v.lo| (itself
/// within the 2^-20 of its two roundings) keeps v.lo - e at or below v.lo - err and
/// v.lo + e at or above v.lo + err, and the outer sums are the very roundings in
/// question, which are monotonic. A subnormal v is handled as well: sums of
/// subnormals are exact.
inline bool round_surely(DoubleDouble v, double err, double& out) {
  const double e = err * (1.0 + 0x1p-20) + std::fabs(v.lo) * 0x1p-52;
  const double low = v.hi + (v.lo - e);
  const double high = v.hi + (v.lo + e);
  if (low != high) return false;
  out = low;
  return true;
}

}  // namespace CALC_FORM
}  // namespace calc::numeric
