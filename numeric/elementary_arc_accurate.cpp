// numeric/elementary_arc_accurate.cpp: the accurate paths of atan, asin and acos,
// in ball arithmetic: atan by halvings and Taylor's series, asin and acos as the
// angles of (|x|, sqrt(1 - x^2)). The routines take this path for the arguments
// their faster paths cannot decide.
#include <cmath>

#include "numeric/constants.h"
#include "numeric/elementary_accurate.h"
#include "numeric/multiprecision.h"

namespace calc::numeric::elementary {
namespace {

// --- the accurate path -------------------------------------------------------------

// atan(y) for a ball y with |y| <= 1 (a little more is harmless).
//
// Halvings y <- y / (1 + sqrt(1 + y^2)), tan(a/2) from tan(a), until |y| <= 2^-8,
// then the Taylor series, whose terms alternate and decrease in magnitude: the
// remainder after a term is below the next power |y|^(2i+1), which the loop adds
// when that falls below 2^-(64 words + 8) |y|.
mp::Ball atan_series(mp::Ball y, int words) {
  if (mp::is_zero(y.mid) && y.rad.m == 0.0) return y;
  const mp::Ball one = mp::ball(1.0, words);
  int halvings = 0;
  for (;;) {
    const double approximate = mp::approximate(y);
    if (approximate <= 0x1p-8 && approximate >= -0x1p-8) break;
    y = mp::divide(y, mp::add(one, mp::square_root(mp::add(one, mp::square(y)))));
    ++halvings;
  }
  const mp::Radius size = mp::magnitude(y);
  const mp::Radius target = mp::radius_mul(size, mp::radius_power(-64 * words - 8));
  const mp::Ball y2 = mp::square(y);
  mp::Ball power = y;
  const auto next_term = [&](mp::u64 i) {
    power = mp::multiply(power, y2);
    const mp::Ball term = mp::divide(power, 2 * i + 1);
    return mp::SeriesStep{(i & 1) != 0 ? mp::negate(term) : term, mp::magnitude(power)};
  };
  return mp::scale(mp::sum_series(y, next_term, target, mp::Remainder::from_term), halvings);
}

mp::Ball half_pi_ball(int words) { return mp::scale(mp::ball_constant(pi_constant, words), -1); }

// atan2(y, x) for balls y, x >= 0, not both 0: atan(y/x), or pi/2 - atan(x/y) when
// y is the larger.
mp::Ball angle_ball(const mp::Ball& y, const mp::Ball& x, int words) {
  if (mp::approximate(y) <= mp::approximate(x)) return atan_series(mp::divide(y, x), words);
  return mp::subtract(half_pi_ball(words), atan_series(mp::divide(x, y), words));
}

// sqrt((1 - |a|)(1 + |a|)) for |a| <= 1.
mp::Ball root_ball(double a, int words) {
  const mp::Ball one = mp::ball(1.0, words);
  const mp::Ball magnitude = mp::absolute(mp::ball(a, words));
  return mp::square_root(mp::multiply(mp::subtract(one, magnitude), mp::add(one, magnitude)));
}

}  // namespace

namespace accurate {

double atan(double x) {
  return mp::round_accurately([x](int words) {
    const mp::Ball a = mp::absolute(mp::ball(x, words));
    const mp::Ball angle =
        std::fabs(x) <= 1.0 ? atan_series(a, words) : angle_ball(a, mp::ball(1.0, words), words);
    return x < 0.0 ? mp::negate(angle) : angle;
  });
}

double asin(double x) {
  return mp::round_accurately([x](int words) {
    const mp::Ball a = mp::absolute(mp::ball(x, words));
    const mp::Ball angle = angle_ball(a, root_ball(x, words), words);
    return x < 0.0 ? mp::negate(angle) : angle;
  });
}

double acos(double x) {
  return mp::round_accurately([x](int words) {
    const mp::Ball a = mp::absolute(mp::ball(x, words));
    const mp::Ball angle = angle_ball(root_ball(x, words), a, words);
    if (x >= 0.0) return angle;
    return mp::subtract(mp::ball_constant(pi_constant, words), angle);
  });
}

}  // namespace accurate

}  // namespace calc::numeric::elementary
