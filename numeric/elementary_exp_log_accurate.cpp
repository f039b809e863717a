// numeric/elementary_exp_log_accurate.cpp: the accurate paths of exp, log and
// log10, in ball arithmetic of 256 bits and more: exp by Taylor's series at a
// 2^12th of the reduced argument and squarings back, log as an estimate y plus
// log(x e^-y) by its series. The routines take this path for the arguments their
// faster paths cannot decide; pow's uses the same balls.
#include <cmath>
#include <cstdint>

#include "numeric/constants.h"
#include "numeric/elementary_accurate.h"
#include "numeric/exp_core.h"
#include "numeric/ieee754.h"
#include "numeric/log_core.h"

namespace calc::numeric {
namespace exp_log {
mp::Ball exp_ball(const mp::Ball& t, int words) {
  // t = k ln2 + r, |r| <= ln2/2 (and a little); exp(r) = exp(r / 2^12)^(2^12) with
  // Taylor's series for the small argument.
  constexpr int halvings = 12;
  const double approx = mp::approximate(t);
  const double shifted = approx * 0x1.71547652b82fep0 + round_to_integer;  // 1/ln2
  const auto k = static_cast<std::int64_t>(ieee754::to_bits(shifted) - ieee754::to_bits(round_to_integer));
  const mp::Ball ln2 = mp::ball_constant(ln2_constant, words);
  const mp::Ball k_ln2 = mp::multiply(ln2, static_cast<mp::u64>(k < 0 ? -k : k));
  const mp::Ball r = mp::scale(k < 0 ? mp::add(t, k_ln2) : mp::subtract(t, k_ln2), -halvings);

  // Terms until one is below 2^-(64 words + 24); the sum is near 1, so that is far
  // below its last bit. The rest of the series, sum over n > i of |r|^n / n!, is at
  // most |term_i| |r| / (i + 1 - |r|) <= |term_i| (|r| < 2^-13).
  mp::Ball term = mp::ball(1.0, words);
  const auto next_term = [&](mp::u64 i) {
    term = mp::divide(mp::multiply(term, r), i);
    return mp::SeriesStep{term, mp::magnitude(term)};
  };
  mp::Ball sum =
      mp::sum_series(term, next_term, mp::radius_power(-(64 * words + 24)), mp::Remainder::after_term);
  for (int i = 0; i < halvings; ++i) sum = mp::square(sum);
  return mp::scale(sum, static_cast<int>(k));
}

double log_estimate(double x) {
  const LogResult r =
      x < 0x1p-1022 ? log_fast(ieee754::to_bits(x * 0x1p64), -64) : log_fast(ieee754::to_bits(x), 0);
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
  mp::Ball power = w;
  const auto next_term = [&](mp::u64 i) {  // the term -(-w)^n / n, n = i + 1
    power = mp::multiply(power, w);
    const mp::Ball term = mp::divide(power, i + 1);
    return mp::SeriesStep{(i & 1) != 0 ? mp::negate(term) : term, mp::magnitude(power)};
  };
  const mp::Ball sum =
      mp::sum_series(w, next_term, mp::radius_power(-(64 * words + 80)), mp::Remainder::after_term);
  return mp::add(mp::ball(y, words), sum);
}

}  // namespace exp_log

namespace elementary::accurate {

using namespace exp_log;

[[gnu::noinline]] double exp(double x) {
  if (x > exp_overflow) return ieee754::infinity;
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
