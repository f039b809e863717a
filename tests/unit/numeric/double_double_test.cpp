// Ziv's rounding test of numeric/double_double.h next to midpoints between
// doubles: an interval that reaches across one must be refused, whichever side
// of it v lies on and however small the error bound, and one that stays on one
// side accepted with that side's double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "numeric/double_double.h"
#include "numeric/triple_double.h"

namespace calc::numeric {
namespace {

struct RoundingCase {
  DoubleDouble v;
  double err;
  bool decided;
  double expected;  // when decided
};

// clang-format off
const RoundingCase rounding_cases[] = {
    // 1 + 2^-53 is the midpoint of 1 and 1 + 2^-52; v lies 1.5 2^-80 above it.
    {{1, 0x1p-53 + 0x1.8p-80}, 0x1p-79, false, 0},  // reaches 0.5 2^-80 below it
    {{1, 0x1p-53 + 0x1.8p-80}, 0x1p-81, true, 0x1.0000000000001p+0},
    {{1, 0x1p-53 - 0x1.8p-80}, 0x1p-79, false, 0},
    {{1, 0x1p-53 - 0x1.8p-80}, 0x1p-81, true, 1},
    // 1 + 2^-52 + 2^-53, the midpoint of 1 + 2^-52 and 1 + 2^-51: v on it, ties to
    // even would give 1 + 2^-51, but values just below it round to 1 + 2^-52.
    {{1 + 0x1p-52, 0x1p-53}, 0x1p-108, false, 0},
    {{1 + 0x1p-52, 0x1p-53 - 0x1p-90}, 0x1p-108, true, 0x1.0000000000001p+0},
    {{1 + 0x1p-52, 0x1p-53 + 0x1p-90}, 0x1p-108, true, 0x1.0000000000002p+0},
    // The same below 1, where the doubles are 2^-53 apart.
    {{1, -0x1p-54 + 0x1p-90}, 0x1p-108, true, 1},
    {{1, -0x1p-54}, 0x1p-108, false, 0},
    {{1, -0x1p-54 - 0x1p-90}, 0x1p-108, true, 0x1.fffffffffffffp-1},
    // Negative values mirror the positive ones.
    {{-1, -0x1p-53 - 0x1.8p-80}, 0x1p-79, false, 0},
    {{-1, -0x1p-53 - 0x1.8p-80}, 0x1p-81, true, -0x1.0000000000001p+0},
};
// clang-format on

TEST(DoubleDouble, RoundSurelyRefusesIntervalsAcrossAMidpoint) {
  for (const RoundingCase& c : rounding_cases) {
    char text[120];
    std::snprintf(text, sizeof text, "{%a, %a} within %a", c.v.hi, c.v.lo, c.err);
    SCOPED_TRACE(text);
    double out = 0;
    ASSERT_EQ(round_surely(c.v, c.err, out), c.decided);
    if (c.decided) {
      EXPECT_EQ(out, c.expected);
    }
  }
}

// renormalise keeps the exact sum and normalises it however its terms cancel:
// a and b + c cancelling (once, or down to a last part) must not leave the middle
// part above the high one. Each case's sum is exact in the expected parts.
struct RenormaliseCase {
  double a, b, c;
  TripleDouble expected;
};

// clang-format off
const RenormaliseCase renormalise_cases[] = {
    {1, -1, 0x1p-60, {0x1p-60, 0, 0}},
    {1 + 0x1p-52, -1, 0x1p-120, {0x1p-52, 0x1p-120, 0}},
    {1, -(1 - 0x1p-53), -0x1p-110, {0x1p-53, -0x1p-110, 0}},
    {0x1p-60, 1, -1, {0x1p-60, 0, 0}},
    {1, 0x1p-53, 0x1p-106, {1, 0x1p-53, 0x1p-106}},
    {1, 0x1p-53, 0x1p-105, {1 + 0x1p-52, -0x1p-53 + 0x1p-105, 0}},
};
// clang-format on

bool normalised(const TripleDouble& v) {
  return std::fabs(v.mi) <= 0x1p-52 * std::fabs(v.hi) && std::fabs(v.lo) <= 0x1p-53 * std::fabs(v.mi);
}

TEST(TripleDouble, RenormaliseKeepsTheSumAndNormalisesCancellingTerms) {
  for (const RenormaliseCase& c : renormalise_cases) {
    char text[120];
    std::snprintf(text, sizeof text, "%a + %a + %a", c.a, c.b, c.c);
    SCOPED_TRACE(text);
    const TripleDouble v = renormalise(c.a, c.b, c.c);
    EXPECT_EQ(v.hi, c.expected.hi);
    EXPECT_EQ(v.mi, c.expected.mi);
    EXPECT_EQ(v.lo, c.expected.lo);
    EXPECT_TRUE(normalised(v));
  }
  // a near -(b + c) at every depth of cancellation, c at every scale below b.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 100000; ++i) {
    const double b = 1.0 + static_cast<double>(rng() >> 12) * 0x1p-52;
    const double c = std::ldexp(static_cast<double>(rng() >> 11) * 0x1p-53, -static_cast<int>(rng() % 110));
    const double a =
        -(b + std::ldexp(static_cast<double>(rng() >> 11) * 0x1p-53, -static_cast<int>(rng() % 60)));
    const TripleDouble v = renormalise(a, b, c);
    ASSERT_TRUE(normalised(v)) << std::hexfloat << a << " + " << b << " + " << c;
  }
}

}  // namespace
}  // namespace calc::numeric
