// Ball arithmetic against the one correctly rounded arithmetic every CPU has: the
// IEEE double operations. The ball of a + b, a * b, a / b or sqrt(a) for doubles
// must round to the hardware's result, at every word count, across the whole
// range (subnormal results, overflow, huge exponent gaps, exact ties).
#include "numeric/multiprecision.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "numeric/constants.h"

namespace calc::numeric::mp {
namespace {

std::string hex(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%a (%016llX)", x, static_cast<unsigned long long>(std::bit_cast<u64>(x)));
  return text;
}

// A finite double from random bits: every exponent equally likely.
double random_double(std::mt19937_64& rng) {
  for (;;) {
    const double x = std::bit_cast<double>(rng());
    if (std::isfinite(x)) return x;
  }
}

double rounded(const Ball& b) {
  double out = 0.0;
  EXPECT_TRUE(round_ball(b, out)) << "the ball did not decide";
  return out;
}

void expect_same(double expected, double actual, const char* what, double a, double b) {
  EXPECT_EQ(std::bit_cast<u64>(expected), std::bit_cast<u64>(actual))
      << what << " of " << hex(a) << " and " << hex(b) << ": expected " << hex(expected) << ", got "
      << hex(actual);
}

TEST(Multiprecision, OperationsRoundAsTheHardwareDoes) {
  std::mt19937_64 rng(20261220);
  for (int words : {4, 8, 16}) {
    SCOPED_TRACE(words);
    for (int i = 0; i < 4000; ++i) {
      const double a = random_double(rng);
      double b = random_double(rng);
      // Half of the pairs close in exponent, where sums cancel and products stay finite.
      if (i % 2 == 0 && a != 0.0) {
        int unused = 0;
        b = std::ldexp(std::frexp(b, &unused), std::ilogb(a) + static_cast<int>(rng() % 7) - 3);
        if (!std::isfinite(b)) continue;
      }
      const Ball x = ball(a, words), y = ball(b, words);
      expect_same(a + b, rounded(add(x, y)), "sum", a, b);
      expect_same(a - b, rounded(subtract(x, y)), "difference", a, b);
      expect_same(a * b, rounded(multiply(x, y)), "product", a, b);
      if (b != 0.0) expect_same(a / b, rounded(divide(x, y)), "quotient", a, b);
      expect_same(std::sqrt(std::fabs(a)), rounded(square_root(absolute(x))), "square root", a, 0.0);
    }
  }
}

TEST(Multiprecision, SmallIntegerOperationsRoundAsTheHardwareDoes) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 4000; ++i) {
    const double a = random_double(rng);
    const u64 k = 1 + (rng() >> (11 + rng() % 52));  // below 2^53: exact as a double
    const auto kd = static_cast<double>(k);
    expect_same(a / kd, rounded(divide(ball(a, 4), k)), "quotient by an integer", a, kd);
    expect_same(a * kd, rounded(multiply(ball(a, 4), k)), "product by an integer", a, kd);
  }
  // k up to 2^64 - 1, against a quotient the ball must contain: (a / k) * k.
  const Ball third = divide(ball(1.0, 4), ~u64{0});
  EXPECT_EQ(rounded(multiply(third, ~u64{0})), 1.0);
}

TEST(Multiprecision, TiesAndSubnormalBoundaries) {
  struct Case {
    double a, b;
    char op;
  };
  // clang-format off
  const Case cases[] = {
      {1.0, 0x1p-53, '+'},                      // exact midpoint: ties to even, 1
      {1.0 + 0x1p-52, 0x1p-53, '+'},            // exact midpoint: ties to even, upwards
      {0x1p-1074, 2.0, '/'},                    // half the smallest subnormal: +0
      {0x3p-1074, 2.0, '/'},                    // 1.5 units: to even, 2 units
      {0x1p-1022, 0x1p-1, '*'},                 // a normal halved into the subnormals
      {0x1.fffffffffffffp-1023, 0x1p0, '+'},    // the largest subnormal... plus 1 is 1
      {0x1.fffffffffffffp1023, 0x1p970, '+'},   // the largest double plus half an ulp: inf
      {0x1.fffffffffffffp1023, 0x1p969, '+'},   // plus a quarter ulp: stays
      {0x1p-1022, 0x1p-1074, '-'},              // the largest subnormal
      {1e300, 1e-300, '+'},                     // gap beyond every word count
      {1e300, 1e-300, '-'},
  };
  // clang-format on
  for (int words : {4, 16}) {
    for (const Case& c : cases) {
      const Ball x = ball(c.a, words), y = ball(c.b, words);
      const Ball r = c.op == '+'   ? add(x, y)
                     : c.op == '-' ? subtract(x, y)
                     : c.op == '*' ? multiply(x, y)
                                   : divide(x, y);
      const double expected = c.op == '+'   ? c.a + c.b
                              : c.op == '-' ? c.a - c.b
                              : c.op == '*' ? c.a * c.b
                                            : c.a / c.b;
      expect_same(expected, rounded(r), "step", c.a, c.b);
    }
  }
}

TEST(Multiprecision, ABallOnAMidpointDoesNotDecide) {
  // 1 + 2^-53 is the midpoint between 1 and its successor; any radius straddles it.
  const Ball mid = add(ball(1.0, 4), ball(0x1p-53, 4));
  double out = 0.0;
  EXPECT_FALSE(round_ball(add_error(mid, radius_power(-300)), out));
  // Off the midpoint by more than the radius, it decides.
  const Ball above = add(mid, ball(0x1p-200, 4));
  ASSERT_TRUE(round_ball(add_error(above, radius_power(-300)), out));
  EXPECT_EQ(out, 1.0 + 0x1p-52);
  // A radius of a quarter unit or more never decides.
  EXPECT_FALSE(round_ball(add_error(ball(1.5, 4), radius_power(-54)), out));
}

TEST(Multiprecision, CancellationKeepsTheExactDifference) {
  // (1 + 2^-200) - 1 at 256 bits is 2^-200 exactly; a ball of its radius 0.
  const Ball x = add(ball(1.0, 4), ball(0x1p-200, 4));
  const Ball d = subtract(x, ball(1.0, 4));
  EXPECT_EQ(d.rad.m, 0.0);
  EXPECT_EQ(rounded(d), 0x1p-200);
  EXPECT_EQ(rounded(subtract(x, x)), 0.0);
}

TEST(Multiprecision, ConstantsRoundToTheirDoubles) {
  for (int words : {4, 8, 16}) {
    EXPECT_EQ(std::bit_cast<u64>(rounded(ball_constant(pi_constant, words))), 0x400921FB54442D18u);
    EXPECT_EQ(std::bit_cast<u64>(rounded(ball_constant(ln2_constant, words))), 0x3FE62E42FEFA39EFu);
    EXPECT_EQ(std::bit_cast<u64>(rounded(ball_constant(ln10_constant, words))), 0x40026BB1BBB55516u);
    // pi - 3.141592653589793 = 1.2246467991473532e-16 to every shown digit.
    const Ball tail = subtract(ball_constant(pi_constant, words), ball(3.141592653589793, words));
    EXPECT_EQ(rounded(tail), 1.2246467991473532e-16);
  }
}

TEST(Multiprecision, RadiiBoundWhatTheyClaim) {
  // 1/3 * 3 - 1 lies within the radius the operations report.
  for (int words : {4, 8, 16}) {
    const Ball third = divide(ball(1.0, words), ball(3.0, words));
    const Ball back = subtract(multiply(third, ball(3.0, words)), ball(1.0, words));
    EXPECT_TRUE(radius_less(magnitude({back.mid, {0.0, 0}}), magnitude(back)) || is_zero(back.mid));
    EXPECT_TRUE(radius_less(magnitude(back), radius_power(-64 * words + 8)));
    EXPECT_FALSE(surely_positive(back) || surely_negative(back));
    EXPECT_TRUE(surely_positive(third));
  }
  // Square roots and their squares.
  const Ball root = square_root(ball(2.0, 8));
  const Ball two = square(root);
  EXPECT_FALSE(surely_positive(subtract(two, ball(2.0, 8))) || surely_negative(subtract(two, ball(2.0, 8))));
  EXPECT_EQ(rounded(root), std::sqrt(2.0));
}

TEST(Multiprecision, ZivLoopTakesMorePrecisionWhenNeeded) {
  // A value 2^-400 above a midpoint decides only at a precision that sees it.
  int calls = 0;
  const double r = round_accurately([&](int words) {
    ++calls;
    const Ball mid = add(ball(1.0, words), ball(0x1p-53, words));
    const Ball v = add(mid, scale(ball(1.0, words), -400));
    return add_error(v, radius_power(-64 * words));
  });
  EXPECT_EQ(r, 1.0 + 0x1p-52);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace calc::numeric::mp
