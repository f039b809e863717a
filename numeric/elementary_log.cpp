// numeric/elementary_log.cpp: log and log10, correctly rounded.
//
// Each settles its special arguments, evaluates the double-double kernel of
// numeric/log_core.h with its proven error bound, and returns the rounded value
// when the rounding test decides it; otherwise (about one argument in 10^6 for
// e != 0, one in 10^3 next to 1) the triple-double tier (log_triple, within 2^-129
// relative) decides nearly all the rest, and the accurate path
// (numeric/elementary_exp_log_accurate.cpp) evaluates what is left in balls of 256
// bits and more.
#include "numeric/elementary_forms.h"

#include <cmath>
#include <cstdint>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/ieee754.h"
#include "numeric/log_core.h"

namespace calc::numeric {
namespace exp_log {
namespace {

using ieee754::infinity;

// The logarithm's special values: true with it in `out`, false for a subnormal x.
bool log_special(double x, double& out) {
  if (x != x) {
    out = quiet_nan(x);
  } else if (x == 0.0) {
    out = -infinity;
  } else if (x < 0.0) {
    out = default_nan;
  } else if (x == infinity) {
    out = infinity;
  } else {
    return false;
  }
  return true;
}

// The triple-double tier of log: |v - log x| <= 2^-129 |log x| <= 2^-129 (1 +
// 2^-50) |v.hi| (v normalised), and log x is never 0 here (x = 1 is settled by the
// fast path, whose bound is then 0).
bool log_middle(u64 bits, int e_adjust, double& out) {
  const TripleDouble v = log_triple(bits, e_adjust);
  return log_round_triple(v, std::fabs(v.hi) * (log_triple_error * (1.0 + 0x1p-40)), out);
}

// log of what the common path does not take: 0, subnormals (scaled by 2^64 for the
// kernel), negatives, +inf, NaN.
[[gnu::noinline]] double log_outside(double x) {
  double out = 0.0;
  if (log_special(x, out)) return out;
  const u64 bits = to_bits(x * 0x1p64);
  const LogResult r = log_fast(bits, -64);
  if (round_surely(r.v, r.bound, out)) return out;
  if (log_middle(bits, -64, out)) return out;
  return elementary::accurate::log(x);
}

// log10 x = log x (1/ln10_hi + 1/ln10_lo), |1/ln10 - hi - lo| <= 2^-108.8 / ln10,
// with v = log_fast's v.hi + v.lo not normalised: v.hi c_hi = p.hi + p.lo exactly,
// v.lo c_lo (<= 2^-56 |v.lo|) dropped, v.lo c_hi, v.hi c_lo and the two sums rounded:
// 2^-54.2 |v.lo| twice, 2^-109 |v.hi| twice and u (u |p.hi| + 0.4343 |v.lo| +
// 2^-56 |v.hi|): 2^-52.5 |v.lo| + 2^-104 |p.hi| in all (|v.hi| <= 2.31 |p.hi|), the
// second below 2^-20 of log_fast's bound times 0.4343. So the bound is
// (log_fast's bound (1 + 2^-20) + 2^-51.27 |v.lo|) 0.43430 (above 1/ln10 by 2^-16,
// room for the bound's own roundings). A power of ten 10^k (k = 0..22, the exact
// ones) gives v within the bound of k, a double far from any midpoint, so the test
// returns k exactly; no other double has a rational logarithm.
bool log10_fast(u64 bits, int e_adjust, double& out) {
  const LogResult r = log_fast(bits, e_adjust);
  const DoubleDouble p = two_product(r.v.hi, inverse_ln10_hi);
  const double lo = p.lo + (r.v.lo * inverse_ln10_hi + r.v.hi * inverse_ln10_lo);
  const double bound = mul_add(std::fabs(r.v.lo), 0x1.a8p-52, r.bound * (1.0 + 0x1p-20)) * 0.43430;
  return round_surely({p.hi, lo}, bound, out);
}

// The triple-double tier of log10: v log(x) (1/ln10 as a triple-double within
// 2^-160 relative) by td_mul (2^-150): within 2^-129 + 2^-149.9 relative of log10 x.
bool log10_middle(u64 bits, int e_adjust, double& out) {
  const TripleDouble v = td_mul(log_triple(bits, e_adjust), inverse_ln10_triple);
  return log_round_triple(v, std::fabs(v.hi) * (log_triple_error * (1.0 + 0x1p-18)), out);
}

[[gnu::noinline]] double log10_outside(double x) {
  double out = 0.0;
  if (log_special(x, out)) return out;
  const u64 bits = to_bits(x * 0x1p64);
  if (log10_fast(bits, -64, out)) return out;
  if (log10_middle(bits, -64, out)) return out;
  return elementary::accurate::log10(x);
}

// The arguments the fast paths leave, out of line.
[[gnu::noinline]] double log_slow(double x) {
  double out = 0.0;
  if (log_middle(to_bits(x), 0, out)) return out;
  return elementary::accurate::log(x);
}

[[gnu::noinline]] double log10_slow(double x) {
  double out = 0.0;
  if (log10_middle(to_bits(x), 0, out)) return out;
  return elementary::accurate::log10(x);
}

}  // namespace
}  // namespace exp_log

namespace elementary::CALC_FORM {

using namespace exp_log;

double log(double x) {
  const u64 bits = to_bits(x);
  if (!ieee754::is_positive_normal(bits)) return log_outside(x);
  const LogResult r = log_fast(bits, 0);
  double out = 0.0;
  if (round_surely(r.v, r.bound, out)) return out;
  return log_slow(x);
}

double log10(double x) {
  const u64 bits = to_bits(x);
  if (!ieee754::is_positive_normal(bits)) return log10_outside(x);
  double out = 0.0;
  if (log10_fast(bits, 0, out)) return out;
  return log10_slow(x);
}

}  // namespace elementary::CALC_FORM
}  // namespace calc::numeric
