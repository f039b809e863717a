// round15: half away from zero on the exact expansion, 15 significant digits from 1
// up, 15 decimal places below, read back as the nearest double.
#include "numeric/round15.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace calc::numeric {
namespace {

struct Case {
  double x;
  double expected;
};

std::string describe(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// Bit for bit, so that -0 is told from +0.
void expect_rounds(const Case& c) {
  SCOPED_TRACE(describe(c.x));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(round15(c.x)), std::bit_cast<std::uint64_t>(c.expected))
      << describe(round15(c.x)) << " instead of " << describe(c.expected);
}

TEST(Round15, AbsorbsNoiseAndKeepsSign) {
  // clang-format off
  const Case cases[] = {
      {2.9999999999999996, 3.0},
      {0.30000000000000004, 0.3},
      {1234567890123456.0, 1234567890123460.0},
      {123.456789012345678, 123.456789012346},
      {-2.5, -2.5},
      {1e300, 1e300},
      {1e-13, 1e-13},
      {1.2345678e-13, 1.23e-13},
      {0.12345678901234568, 0.123456789012346},
      {0.00012345678901234567, 0.000123456789012},
      {0.9999999999999999, 1.0},
      {1e15, 1e15},
  };
  // clang-format on
  for (const Case& c : cases) expect_rounds(c);
}

TEST(Round15, ZeroResultsArePositiveZero) {
  // clang-format off
  const Case cases[] = {
      {0.0, 0.0},
      {-0.0, 0.0},
      {-1e-20, 0.0},
      {4.999999999999999e-16, 0.0},  // largest double below 5e-16
      {-4.999999999999999e-16, 0.0},
      {std::numeric_limits<double>::denorm_min(), 0.0},
      {-DBL_MIN, 0.0},
  };
  // clang-format on
  for (const Case& c : cases) expect_rounds(c);
}

TEST(Round15, FifteenthDecimalPlaceBelowOne) {
  // clang-format off
  const Case cases[] = {
      {5e-16, 1e-15},  // the double lies just above 5e-16
      {-5e-16, -1e-15},
      {9.9e-16, 1e-15},
      {1e-15, 1e-15},
      {1.5e-15, 1e-15},  // the double lies just below 1.5e-15
      {2.5e-15, 2e-15},  // likewise
      {0.0000152587890625, 0.000015258789063},  // 2^-16: an exact tie at the 16th place
      {-0.0000152587890625, -0.000015258789063},
      {0.0000762939453125, 0.000076293945313},  // 5 * 2^-16
  };
  // clang-format on
  for (const Case& c : cases) expect_rounds(c);
}

TEST(Round15, TiesAtFifteenthDigitGoAwayFromZero) {
  // Every input is exact, so its 16th significant digit is a 5 with nothing after it.
  // clang-format off
  const Case cases[] = {
      {123456789012344.5, 123456789012345.0},
      {-123456789012344.5, -123456789012345.0},
      {100000000000002.5, 100000000000003.0},
      {std::nextafter(100000000000002.5, 0.0), 100000000000002.0},
      {1234567890123.125, 1234567890123.13},
      {-1234567890123.125, -1234567890123.13},
      {999999999999999.5, 1e15},
      {1.0000000000000049, 1.0},  // the doubles on either side of 1.000000000000005
      {1.000000000000005, 1.00000000000001},
  };
  // clang-format on
  for (const Case& c : cases) expect_rounds(c);
}

TEST(Round15, LargeMagnitudesAndTheLargestDouble) {
  // clang-format off
  const Case cases[] = {
      {1.2345678901234567e36, 1.23456789012346e36},
      {1.2345678901234567e37, 1.23456789012346e37},
      {0x1p200, 1.60693804425899e60},
      {1.2345678901234567e200, 1.23456789012346e200},
      {9.999999999999998e307, 1e308},
      {DBL_MAX, DBL_MAX},  // 1.79769313486232e308 lies beyond it
      {-DBL_MAX, -DBL_MAX},
      {std::nextafter(DBL_MAX, 0.0), DBL_MAX},
      {1.7976931348623e308, 1.7976931348623e308},
  };
  // clang-format on
  for (const Case& c : cases) expect_rounds(c);
}

// INT and FRAC round their argument during evaluation, where a raised overflow or
// invalid flag would turn into an arithmetic error.
TEST(Round15, RaisesNoFaultFlags) {
  for (const double x : {DBL_MAX, -DBL_MAX, 1e300, 2.9999999999999996, 5e-324, 1e-300}) {
    std::feclearexcept(FE_ALL_EXCEPT);
    (void)round15(x);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0) << describe(x);
  }
}

// The C library's conversions round the exact value too, but half to even. An exact
// tie (the expansion ends with a 5 in the place that rounds) is therefore moved one
// ulp away from zero first; an ulp is far below a unit of that place.
bool exact_tie(double magnitude) {
  static char text[1200];
  const bool whole_part = magnitude >= 1.0;
  std::snprintf(text, sizeof text, whole_part ? "%.800e" : "%.1100f", magnitude);
  // "d.ddd...e+NN": the 16th significant digit is text[16]; "0.ddd...": the 16th
  // decimal place is text[17].
  const char* digit = text + (whole_part ? 16 : 17);
  if (*digit != '5') return false;
  for (const char* rest = digit + 1; *rest >= '0' && *rest <= '9'; ++rest) {
    if (*rest != '0') return false;
  }
  return true;
}

double libc_round15(double x) {
  double magnitude = std::fabs(x);
  if (exact_tie(magnitude)) magnitude = std::nextafter(magnitude, HUGE_VAL);
  char text[400];
  std::snprintf(text, sizeof text, magnitude >= 1.0 ? "%.14e" : "%.15f", magnitude);
  double result = std::strtod(text, nullptr);
  if (result > DBL_MAX) result = DBL_MAX;
  if (result == 0.0) return 0.0;
  return std::signbit(x) ? -result : result;
}

TEST(Round15, RandomDoublesMatchLibraryRoundingAndRoundAgainToThemselves) {
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> common(1023 - 60, 1023 + 135);
  int ties = 0;
  for (int i = 0; i < 6000; ++i) {
    std::uint64_t bits = random();
    if (i % 2 == 1) bits = (bits & 0x800FFFFFFFFFFFFF) | (common(random) << 52);
    const double x = std::bit_cast<double>(bits);
    if (!std::isfinite(x)) continue;
    SCOPED_TRACE(describe(x));
    const double rounded = round15(x);
    if (exact_tie(std::fabs(x))) ++ties;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(rounded), std::bit_cast<std::uint64_t>(libc_round15(x)));
    // The display relies on these two: round15 is odd and idempotent.
    ASSERT_EQ(round15(rounded), rounded);
    ASSERT_EQ(std::fabs(rounded), round15(std::fabs(x)));
  }
  EXPECT_GT(ties, 0);  // the oracle's tie handling was exercised
}

}  // namespace
}  // namespace calc::numeric
