// numeric/elementary_pow_accurate.cpp: the accurate path of pow: the results that
// are dyadic rationals (every double result and every one on a midpoint between
// two doubles) found and rounded in integers, the rest in balls as exp(y log x).
// pow takes this path for the arguments its faster paths cannot decide.
#include <cmath>
#include <cstdint>

#include "numeric/elementary_accurate.h"
#include "numeric/elementary_nan.h"
#include "numeric/exp_log_core.h"
#include "numeric/ieee754.h"
#include "numeric/pow_core.h"

namespace calc::numeric {
namespace {

using namespace exp_log;

using ieee754::Dyadic;

// n = floor(sqrt(a)) when a is a perfect square (a < 2^53), else 0.
u64 exact_square_root(u64 a) {
  auto r = static_cast<u64>(std::sqrt(static_cast<double>(a)));
  while (r * r > a) --r;
  while ((r + 1) * (r + 1) <= a) ++r;
  return r * r == a ? r : 0;
}

// x^y for x > 0 finite, x != 1, y finite nonzero, when it is a dyadic rational
// odd * 2^E with odd < 2^64: true with the nearest double in `out`. Every result on
// a midpoint between doubles, and every result that is a double, is one of these;
// no other x^y is dyadic with so few bits.
//
// With x = a 2^ex (a odd) and y = c 2^-k (c odd, k >= 0) or an integer n = c 2^m:
//  - y a positive integer: x^n = a^n 2^(ex n), with a^n < 2^64 (n <= 40 when a > 1);
//  - y a negative integer: 1 / a^n is dyadic only for a = 1;
//  - y = c / 2^k: x^y is rational only when x^(1/2^k) is (c and 2^k are coprime), that
//    is, a a perfect 2^k-th power b^(2^k) and 2^k dividing ex; then x^y =
//    (b 2^(ex/2^k))^c, dyadic for c > 0 or b = 1. b > 1 needs 3^(2^k) <= a < 2^53,
//    so k <= 5, and b = 1 needs 2^k to divide ex, |ex| <= 1074, so k <= 10.
bool exact_pow(double x, double y, double& out) {
  Dyadic base = ieee754::split_odd(x);
  const Dyadic power = ieee754::split_odd(y);
  const bool negative = y < 0.0;
  if (power.exponent < 0) {
    const int k = -power.exponent;
    if (k > 11) return false;
    if ((base.exponent & ((1 << k) - 1)) != 0) return false;
    if (base.significand != 1) {
      if (k > 5) return false;
      for (int i = 0; i < k; ++i) {
        base.significand = exact_square_root(base.significand);
        if (base.significand == 0) return false;
      }
    }
    base.exponent /= 1 << k;  // exact
  }
  // Now x^y = (odd 2^exponent)^(+-n), n = c 2^max(m, 0).
  if (base.significand == 1) {
    // A power of two, 2^(exponent y'); |exponent| >= 1 here unless x was 1. Past
    // 2^11 the exponent's magnitude exceeds 2100 and the result is +inf or 0.
    if (power.exponent > 11 || power.significand >= (u64{1} << 32)) {
      out = (base.exponent > 0) != negative ? ieee754::infinity : 0.0;
      return true;
    }
    const auto n = static_cast<std::int64_t>(power.significand << (power.exponent > 0 ? power.exponent : 0));
    const std::int64_t e = base.exponent * n;
    out = ieee754::round_dyadic(1, negative ? -e : e);
    return true;
  }
  if (negative || power.exponent > 5) return false;  // (b > 1: n >= 64 when m > 5)
  const u64 n = power.significand << (power.exponent > 0 ? power.exponent : 0);
  if (n > 40) return false;
  u64 odd = 1;
  for (u64 i = 0; i < n; ++i) {
    if (odd > ~u64{0} / base.significand) return false;  // 64 bits passed: not a double nor a midpoint
    odd *= base.significand;
  }
  out = ieee754::round_dyadic(odd, base.exponent * static_cast<std::int64_t>(n));
  return true;
}

// x^y in balls for x > 0 finite, x != 1, y finite nonzero, once exact results are
// ruled out: never a midpoint, so the loop ends.
double pow_balls(double x, double y) {
  // y log x to about 2^-59: beyond these bounds the result is surely +inf or 0.
  const double t = y * log_estimate(x);
  if (t > 710.0) return ieee754::infinity;
  if (t < -746.0) return 0.0;
  return mp::round_accurately(
      [x, y](int words) { return exp_ball(mp::multiply(log_ball(x, words), mp::ball(y, words)), words); });
}

}  // namespace

double elementary::accurate::pow(double x, double y) {
  if (y == 0.0) return 1.0;
  bool negate = false;
  if (x < 0.0) {
    const int kind = integer_kind(y);
    if (kind == 0) return default_nan;
    negate = kind == 1;
    x = -x;
  }
  double out = 1.0;
  if (x != 1.0 && !exact_pow(x, y, out)) out = pow_balls(x, y);
  return negate ? -out : out;
}

}  // namespace calc::numeric
