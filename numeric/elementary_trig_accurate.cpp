// numeric/elementary_trig_accurate.cpp: the accurate paths of sin, cos and tan,
// in ball arithmetic: the argument reduced by pi/2 as a ball (Payne and Hanek's
// method, numeric/trig_reduction.cpp), then Taylor's series of sine and cosine at
// a small fraction of it and the doublings back. The routines take this path for
// the arguments their faster paths cannot decide.
#include <cmath>
#include <cstdint>

#include "numeric/elementary_accurate.h"
#include "numeric/multiprecision.h"
#include "numeric/trig_reduction.h"

namespace calc::numeric::elementary {
namespace {

using u64 = std::uint64_t;

// --- accurate path -----------------------------------------------------------

using mp::Ball;

// sin w and cos w for a ball w with |w| <= 1: Taylor series at w / 2^h < 2^-8,
// each stopped at a term below 2^-(64 words + 16) of its first term (the series
// alternate with terms falling, so that term bounds the remainder), then h
// doublings: sin 2v = 2 sin v cos v, cos 2v = 1 - 2 sin^2 v.
void sin_cos_ball(const Ball& w, int words, Ball& s, Ball& c) {
  const Ball a = mp::absolute(w);
  const Ball one = mp::ball(1.0, words);
  const double estimate = mp::approximate(a);
  if (estimate == 0.0) {
    s = w;
    c = one;
    return;
  }
  int e = 0;
  std::frexp(estimate, &e);  // a < 2^e (1 + 2^-52)
  const int halvings = e + 8 > 0 ? e + 8 : 0;
  const Ball v = mp::scale(a, -halvings);
  const Ball v2 = mp::square(v);
  const int digits = 64 * words + 16;

  // The n-th term from the one before, by the factor v^2 / (k (k + 1)); the
  // signs alternate.
  Ball term = v;
  const auto next_term = [&](u64 n, u64 k) {
    term = mp::divide(mp::multiply(term, v2), k * (k + 1));
    return mp::SeriesStep{(n & 1) != 0 ? mp::negate(term) : term, mp::magnitude(term)};
  };
  s = mp::sum_series(
      v, [&](u64 n) { return next_term(n, 2 * n); }, mp::radius_power(e - halvings - digits),
      mp::Remainder::from_term);
  term = one;
  c = mp::sum_series(
      one, [&](u64 n) { return next_term(n, 2 * n - 1); }, mp::radius_power(-digits),
      mp::Remainder::from_term);

  for (int i = 0; i < halvings; ++i) {
    const Ball doubled = mp::scale(mp::multiply(s, c), 1);
    c = mp::subtract(one, mp::scale(mp::square(s), 1));
    s = doubled;
  }
  if (w.mid.negative) s = mp::negate(s);
}

// sin |x| and cos |x| as balls: x = k pi/2 + z (z = |x| below 3/4), then the
// quarter turns.
void sin_cos_of(double x, int words, Ball& s, Ball& c) {
  const double ax = std::fabs(x);
  int k = 0;
  const Ball z = ax < 0.75 ? mp::ball(ax, words) : trig::reduce_ball(ax, words, k);
  Ball sz, cz;
  sin_cos_ball(z, words, sz, cz);
  switch (k & 3) {
    case 0:
      s = sz;
      c = cz;
      break;
    case 1:
      s = cz;
      c = mp::negate(sz);
      break;
    case 2:
      s = mp::negate(sz);
      c = mp::negate(cz);
      break;
    default:
      s = mp::negate(cz);
      c = sz;
      break;
  }
}

}  // namespace

namespace accurate {

double sin(double x) {
  return mp::round_accurately([x](int words) {
    Ball s, c;
    sin_cos_of(x, words, s, c);
    return x < 0.0 ? mp::negate(s) : s;
  });
}

double cos(double x) {
  return mp::round_accurately([x](int words) {
    Ball s, c;
    sin_cos_of(x, words, s, c);
    return c;
  });
}

double tan(double x) {
  return mp::round_accurately([x](int words) {
    Ball s, c;
    sin_cos_of(x, words, s, c);
    const Ball t = mp::divide(s, c);
    return x < 0.0 ? mp::negate(t) : t;
  });
}

}  // namespace accurate

}  // namespace calc::numeric::elementary
