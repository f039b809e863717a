// numeric/elementary_exp_log.cpp: exp, log and log10, correctly rounded, with their
// accurate paths in ball arithmetic.
//
// Each routine settles its special arguments, evaluates the double-double kernel of
// numeric/exp_log_core.h with its proven error bound, and returns the rounded value
// when the rounding test decides it; otherwise (about one argument in 10^5) the
// accurate path evaluates the function in balls of 256 bits and more.
#include "numeric/elementary.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "numeric/constants.h"
#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_log_core.h"

namespace calc::numeric {
namespace exp_log {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

}  // namespace

mp::Ball exp_ball(const mp::Ball& t, int words) {
  // t = k ln2 + r, |r| <= ln2/2 (and a little); exp(r) = exp(r / 2^12)^(2^12) with
  // Taylor's series for the small argument.
  constexpr int halvings = 12;
  const double approx = mp::approximate(t);
  const double shifted = approx * 0x1.71547652b82fep0 + round_to_integer;  // 1/ln2
  const auto k = static_cast<std::int64_t>(to_bits(shifted) - to_bits(round_to_integer));
  const mp::Ball ln2 = mp::ball_constant(ln2_constant, words);
  const mp::Ball k_ln2 = mp::multiply(ln2, static_cast<mp::u64>(k < 0 ? -k : k));
  const mp::Ball r = mp::scale(k < 0 ? mp::add(t, k_ln2) : mp::subtract(t, k_ln2), -halvings);

  // Terms until one is below 2^-(64 words + 24); the sum is near 1, so that is far
  // below its last bit. The rest of the series, sum over n > i of |r|^n / n!, is at
  // most |term_i| |r| / (i + 1 - |r|) <= |term_i| (|r| < 2^-13).
  const mp::Radius small = mp::radius_power(-(64 * words + 24));
  mp::Ball sum = mp::ball(1.0, words);
  mp::Ball term = sum;
  for (mp::u64 i = 1;; ++i) {
    term = mp::divide(mp::multiply(term, r), i);
    sum = mp::add(sum, term);
    const mp::Radius size = mp::magnitude(term);
    if (mp::radius_less(size, small)) {
      sum = mp::add_error(sum, size);
      break;
    }
  }
  for (int i = 0; i < halvings; ++i) sum = mp::square(sum);
  return mp::scale(sum, static_cast<int>(k));
}

double log_estimate(double x) {
  const LogResult r = x < 0x1p-1022 ? log_fast(to_bits(x * 0x1p64), -64) : log_fast(to_bits(x), 0);
  return r.v.hi + r.v.lo;
}

mp::Ball log_ball(double x, int words) {
  // log x = y + log(x e^-y) for a double y near log x: x e^-y = 1 + w with |w|
  // below 2^-50, and log(1 + w) = w - w^2/2 + w^3/3 - ... converges fast.
  const double y = log_estimate(x);
  const mp::Ball one = mp::ball(1.0, words);
  const mp::Ball w =
      mp::subtract(mp::multiply(mp::ball(x, words), exp_ball(mp::ball(-y, words), words)), one);
  // |log x| >= 2^-54 for x != 1, so terms below 2^-(64 words + 80) do not matter
  // at the result's last bit. The rest after w^n / n is at most |w|^(n+1) / (1 - |w|),
  // below |w^n| itself.
  const mp::Radius small = mp::radius_power(-(64 * words + 80));
  mp::Ball sum = w;
  mp::Ball power = w;
  for (mp::u64 n = 2;; ++n) {
    power = mp::multiply(power, w);
    const mp::Ball term = mp::divide(power, n);
    sum = (n % 2 == 0) ? mp::subtract(sum, term) : mp::add(sum, term);
    const mp::Radius size = mp::magnitude(power);
    if (mp::radius_less(size, small)) {
      sum = mp::add_error(sum, size);
      break;
    }
  }
  return mp::add(mp::ball(y, words), sum);
}

namespace {

// exp(x) = +inf beyond this (the result rounds past the largest double) and 0 below
// the other (it rounds to 0: exp(x) <= 2^-1075).
constexpr double exp_overflow = 0x1.62e42fefa39efp+9;
constexpr double exp_underflow = -0x1.74910d52d3051p+9;

// |x| below 2^-54 gives 1 (exp(x) lies within 2^-54 of 1, strictly inside the
// interval that rounds to 1); from 708 on the result may need the scaled rounding.
constexpr u64 exp_small_bits = 0x3C90000000000000u;  // 2^-54
constexpr u64 exp_large_bits = 0x4086200000000000u;  // 708

[[gnu::noinline]] double exp_outside(double x) {
  if (x != x) return quiet_nan(x);
  if (x > exp_overflow) return infinity;
  if (x < exp_underflow) return 0.0;
  const u64 magnitude = to_bits(x) & ~sign_bit;
  if (magnitude < exp_small_bits) return 1.0;
  const ExpResult r = exp_kernel(x, -0.0);
  double out = 0.0;
  if (round_scaled(fast_two_sum(r.v.hi, r.v.lo), r.v.hi * exp_error, r.e, out)) return out;
  return elementary::accurate::exp(x);
}

// The bits of positive normal doubles, less those of the smallest normal, lie below
// this; zeros, subnormals, negatives, infinities and NaNs do not.
constexpr u64 min_normal = 0x0010000000000000u;
constexpr u64 normal_span = 0x7FE0000000000000u;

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

// log of what the common path does not take: 0, subnormals (scaled by 2^64 for the
// kernel), negatives, +inf, NaN.
[[gnu::noinline]] double log_outside(double x) {
  double out = 0.0;
  if (log_special(x, out)) return out;
  const LogResult r = log_fast(to_bits(x * 0x1p64), -64);
  if (round_within(r.v, r.bound, out)) return out;
  return elementary::accurate::log(x);
}

// log10 x = log x (1/ln10_hi + 1/ln10_lo), the logarithm normalised first: the
// product's error is below 7u^2 relative and the constant's below 2^-107, so the
// logarithm's relative bound (that of log_first, within 2^-60 of itself here) with
// 2^-100 more covers it; the product's low part stays unnormalised, below 2u of its
// high part, whose rounding in the test is within that 2^-100 too. A power of ten
// 10^k (k = 0..22, the exact ones) gives v within the bound of k, a double far from
// any midpoint, so the test returns k exactly; no other double has a rational
// logarithm.
bool log10_fast(u64 bits, int e_adjust, double& out) {
  const LogArgument a = split_log_argument(bits, e_adjust);
  const LogResult r = log_fast(bits, e_adjust);
  const DoubleDouble v = fast_two_sum(r.v.hi, r.v.lo);
  const DoubleDouble p = two_product(v.hi, inverse_ln10_hi);
  const double lo = p.lo + (v.hi * inverse_ln10_lo + v.lo * inverse_ln10_hi);
  return round_within({p.hi, lo}, std::fabs(p.hi) * (log_first[a.index].bound + 0x1p-100), out);
}

[[gnu::noinline]] double log10_outside(double x) {
  double out = 0.0;
  if (log_special(x, out)) return out;
  if (log10_fast(to_bits(x * 0x1p64), -64, out)) return out;
  return elementary::accurate::log10(x);
}

}  // namespace
}  // namespace exp_log

namespace elementary {

using namespace exp_log;

double exp(double x) {
  const u64 magnitude = to_bits(x) & ~sign_bit;
  if (magnitude - exp_small_bits >= exp_large_bits - exp_small_bits) return exp_outside(x);
  const ExpResult r = exp_kernel(x, -0.0);
  double out = 0.0;
  // |x| < 708: e in [-1022, 1021] and the result is normal.
  if (round_within(r.v, r.v.hi * exp_widened, out)) return out * power_of_two(r.e);
  return accurate::exp(x);
}

double log(double x) {
  const u64 bits = to_bits(x);
  if (bits - min_normal >= normal_span) return log_outside(x);
  const LogResult r = log_fast(bits, 0);
  double out = 0.0;
  if (round_within(r.v, r.bound, out)) return out;
  return accurate::log(x);
}

double log10(double x) {
  const u64 bits = to_bits(x);
  if (bits - min_normal >= normal_span) return log10_outside(x);
  double out = 0.0;
  if (log10_fast(bits, 0, out)) return out;
  return accurate::log10(x);
}

}  // namespace elementary

namespace elementary::accurate {

using namespace exp_log;

[[gnu::noinline]] double exp(double x) {
  if (x > exp_overflow) return infinity;
  if (x < exp_underflow) return 0.0;
  return mp::round_accurately([x](int words) { return exp_ball(mp::ball(x, words), words); });
}

[[gnu::noinline]] double log(double x) {
  if (x == 1.0) return 0.0;  // the only exact zero, which no ball decides
  return mp::round_accurately([x](int words) { return log_ball(x, words); });
}

[[gnu::noinline]] double log10(double x) {
  if (x == 1.0) return 0.0;
  return mp::round_accurately(
      [x](int words) { return mp::divide(log_ball(x, words), mp::ball_constant(ln10_constant, words)); });
}

}  // namespace elementary::accurate
}  // namespace calc::numeric
