// numeric/double_double.h: double-double arithmetic, a value carried as the
// unevaluated sum of two doubles, for the fast paths of the elementary functions.
//
// Everything here is built from IEEE double additions and multiplications that
// each round to nearest once (no fused multiply-add: the build sets
// -ffp-contract=off and 32-bit x86 uses SSE2 arithmetic), so the error-free
// transformations below are exact on every CPU. Error bounds are stated in units
// of u = 2^-53, the relative rounding error of one double operation; they hold
// while no intermediate overflows or falls into the subnormal range, which the
// callers keep to (every caller scales its values to lie within a few binades of 1).
#pragma once

#include <cfloat>
#include <cmath>

// A double operation that rounds to more than 53 bits (the x87 unit's default)
// breaks every error-free transformation in this file.
static_assert(FLT_EVAL_METHOD == 0, "double operations must round to IEEE double");

namespace calc::numeric {

/// hi + lo, with |lo| at most half an ulp of hi after normalisation.
struct DoubleDouble {
  double hi;
  double lo;
};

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

/// a * b exactly as p + e, p the rounded product (Dekker's product), for
/// |a|, |b| below 2^995 and a product whose error term is not subnormal.
inline DoubleDouble two_product(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = split(a);
  const DoubleDouble y = split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
}

/// a * a exactly as p + e, as two_product(a, a) with one split.
inline DoubleDouble two_square(double a) {
  const double p = a * a;
  const DoubleDouble x = split(a);
  const double e = ((x.hi * x.hi - p) + 2.0 * x.hi * x.lo) + x.lo * x.lo;
  return {p, e};
}

/// a + b: relative error below 3u^2 when a and b have the same sign, absolute
/// error below 3u^2 (|a| + |b|) in general.
inline DoubleDouble dd_add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = two_sum(a.hi, b.hi);
  const DoubleDouble t = two_sum(a.lo, b.lo);
  const DoubleDouble u = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(u.hi, u.lo + t.lo);
}

/// a + b for a double b: absolute error below 2u^2 (|a| + |b|).
inline DoubleDouble dd_add(DoubleDouble a, double b) {
  const DoubleDouble s = two_sum(a.hi, b);
  return fast_two_sum(s.hi, s.lo + a.lo);
}

/// a * b: relative error below 7u^2.
inline DoubleDouble dd_mul(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = two_product(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

/// a * b for a double b: relative error below 4u^2.
inline DoubleDouble dd_mul(DoubleDouble a, double b) {
  const DoubleDouble p = two_product(a.hi, b);
  return fast_two_sum(p.hi, p.lo + a.lo * b);
}

/// a / b: relative error below 15u^2 (one correction step of the quotient).
inline DoubleDouble dd_div(DoubleDouble a, DoubleDouble b) {
  const double q = a.hi / b.hi;
  const DoubleDouble p = dd_mul(b, q);             // q * b
  const double r = ((a.hi - p.hi) - p.lo + a.lo);  // a - q * b, leading part exact
  return fast_two_sum(q, r / b.hi);
}

/// Ziv's rounding test as it stands: true, with the double in `out`, when
/// v.hi + (v.lo - e) and v.hi + (v.lo + e) round to the same double. Every value
/// within e of v.hi + v.lo then rounds to it, provided e exceeds the error bound by
/// what the two sums lo -+ e may lose in their own rounding (half an ulp of
/// |lo| + e); for a v that need not be normalised, callers that widen their
/// bounds themselves use this form.
inline bool round_within(DoubleDouble v, double e, double& out) {
  const double low = v.hi + (v.lo - e);
  const double high = v.hi + (v.lo + e);
  if (low != high) return false;
  out = low;
  return true;
}

/// True, with the double in `out`, when every value within err of v.hi + v.lo
/// rounds to the same double (to nearest, ties to even): Ziv's rounding test.
/// v must be normalised (|lo| at most an ulp of hi) and err a bound on the
/// distance of the exact value from v.hi + v.lo. The bound is widened to cover the
/// test's own two additions (round_within); a subnormal v is handled as well: sums
/// of subnormals are exact.
inline bool round_surely(DoubleDouble v, double err, double& out) {
  return round_within(v, err * (1.0 + 0x1p-20) + std::fabs(v.hi) * 0x1p-104, out);
}

}  // namespace calc::numeric
