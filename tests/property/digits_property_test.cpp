// round15 and the decimal field against the exact big-integer reference over many
// doubles: random bit patterns of every exponent, ties built on purpose at each
// rounding position with their neighbours, powers of ten, denormals and the largest
// double. Every case is seeded, so a failure repeats; it prints the bit pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "numeric/display.h"
#include "numeric/round15.h"
#include "tests/reference/exact_decimal.h"

namespace calc {
namespace {

// Optimised builds without sanitizers check a few million values; the others a
// twentieth of that, so that the suite stays quick.
constexpr int scale = CALC_PROPERTY_THOROUGH ? 20 : 1;

std::string bits_of(double x) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016" PRIX64, std::bit_cast<std::uint64_t>(x));
  return text;
}

std::string describe(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%s (%.17g)", bits_of(x).c_str(), x);
  return text;
}

std::string production_field(double x) {
  char out[32];
  const std::size_t n = numeric::format_decimal_field(x, out);
  return {out, n < sizeof out ? n : sizeof out};
}

// A fresh generator per family, so that each test repeats on its own.
std::mt19937_64 generator(std::uint64_t family) { return std::mt19937_64(0x5eed0000u + family); }

std::uint64_t below(std::mt19937_64& rng, std::uint64_t bound) { return rng() % bound; }

class DigitsProperty : public testing::Test {
 protected:
  // Compares both routines with the reference for x, bit for bit and byte for byte.
  void check(double x) {
    if (!std::isfinite(x)) return;  // the step above the largest double
    ++checked_;
    const double expected = reference::round15(x);
    const double actual = numeric::round15(x);
    const bool round_ok = std::bit_cast<std::uint64_t>(expected) == std::bit_cast<std::uint64_t>(actual);
    const std::string expected_field = reference::decimal_field(x);
    const std::string actual_field = production_field(x);
    if (round_ok && expected_field == actual_field) return;
    if (++mismatches_ <= 20) {
      ADD_FAILURE() << "x = " << describe(x) << "\n  round15: " << describe(actual)
                    << (round_ok ? "" : ", expected " + describe(expected)) << "\n  field:   \""
                    << actual_field << "\""
                    << (expected_field == actual_field ? "" : ", expected \"" + expected_field + "\"");
    }
  }

  // x and -x, and the doubles one step either side of each.
  void check_with_neighbours(double x) {
    for (const double v : {x, -x}) {
      check(v);
      check(std::nextafter(v, -INFINITY));
      check(std::nextafter(v, INFINITY));
    }
  }

  void TearDown() override {
    RecordProperty("values", static_cast<int>(checked_));
    EXPECT_EQ(mismatches_, 0u) << "of " << checked_ << " values";
    std::printf("checked %zu values\n", checked_);
  }

 private:
  std::size_t checked_ = 0;
  std::size_t mismatches_ = 0;
};

// An exactly representable (N + 1/2) * 10^place with N of `digits` digits: the
// digit after the last one kept is 5 and nothing follows. With c = 2N + 1 that is
// c * 10^place / 2 = c * 5^place * 2^(place - 1): for place >= 0 the odd part
// c * 5^place must fit in 53 bits, for place < 0 c must be a multiple 5^-place * t,
// and the value is t * 2^(place - 1). Returns 0 when no such value exists.
double random_tie(std::mt19937_64& rng, int digits, int place) {
  std::uint64_t ten = 1;
  for (int i = 1; i < digits; ++i) ten *= 10;
  std::uint64_t five = 1;
  for (int i = 0; i < std::abs(place); ++i) five *= 5;
  std::uint64_t low = 2 * ten;    // smallest c
  std::uint64_t high = 20 * ten;  // c stays below
  if (place >= 0) {
    high = std::min(high, (std::uint64_t{1} << 53) / five);
  } else {
    low = (low + five - 1) / five;  // now the range of t
    high = (high + five - 1) / five;
  }
  if (low >= high) return 0.0;
  std::uint64_t t = (low + below(rng, high - low)) | 1;
  if (t >= high) t -= 2;
  if (t < low) return 0.0;
  if (place >= 0) return std::ldexp(static_cast<double>(t * five), place - 1);
  return std::ldexp(static_cast<double>(t), place - 1);
}

// The exact expansion of x has exactly `digits` + 1 significant digits, the last 5.
bool is_tie(double x, std::size_t digits) {
  const reference::ExactDecimal e = reference::exact_decimal(x);
  return e.digits.size() == digits + 1 && e.digits.back() == '5';
}

TEST(DigitsReference, FollowsTheDocumentedExamples) {
  struct Case {
    double x;
    double rounded;
    const char* field;  // without the alignment
  };
  // clang-format off
  const Case cases[] = {
      {2.9999999999999996, 3.0, "3"},
      {0.30000000000000004, 0.3, "0.3"},
      {1234567890123456.0, 1234567890123460.0, "1.23456789012E+15"},
      {123.456789012345678, 123.456789012346, "123.456789012"},
      {-1e-20, 0.0, "-1E-20"},
      {1.2345678e-13, 1.23e-13, "1.2345678E-13"},
      {4e-16, 0.0, "4E-16"},
      {6e-16, 1e-15, "6E-16"},
      {-2.5, -2.5, "-2.5"},
      {1e300, 1e300, "1E+300"},
      {DBL_MAX, DBL_MAX, "1.79769313486E+308"},
      {1234567890125.0, 1234567890125.0, "1.23456789013E+12"},  // tie: away from zero
      {999999999999.5, 999999999999.5, "1E+12"},                // carry into the exponent
      {1.0 / 3.0, 0.333333333333333, "0.333333333333"},
      {0.0001, 0.0001, "0.0001"},
      {0.00001, 0.00001, "1E-05"},
      {2147483648.0, 2147483648.0, "2147483648"},
      {-0.0, 0.0, "0"},
      {4.9406564584124654e-324, 0.0, "4.94065645841E-324"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.x));
    EXPECT_EQ(bits_of(reference::round15(c.x)), bits_of(c.rounded));
    const std::string field = reference::decimal_field(c.x);
    EXPECT_EQ(field.size(), 23u);
    EXPECT_EQ(field.substr(field.find_first_not_of(' ')), std::string(c.field) + " ");
  }
}

// Where the exact expansion is no tie, half away from zero and glibc's printf (exact,
// half to even) round alike: a check of the reference's big-integer digits.
TEST(DigitsReference, AgreesWithPrintfAwayFromTies) {
  std::mt19937_64 rng = generator(1);
  int compared = 0;
  for (int i = 0; i < 20000 * scale; ++i) {
    const double x = std::bit_cast<double>((rng() & ~(std::uint64_t{0x7FF} << 52)) |
                                           (std::uint64_t{static_cast<unsigned>(i) % 2047} << 52));
    if (x == 0.0) continue;
    SCOPED_TRACE(describe(x));
    const reference::ExactDecimal e = reference::exact_decimal(x);
    char text[400];
    if (!(e.digits.size() == 13 && e.digits[12] == '5')) {
      std::snprintf(text, sizeof text, "%22.12G ", x);
      ASSERT_EQ(reference::decimal_field(x), text);
    }
    const std::size_t kept = e.exponent >= 0 ? 15 : static_cast<std::size_t>(std::max(0, e.exponent + 16));
    if (!(e.digits.size() == kept + 1 && e.digits[kept] == '5')) {
      if (e.exponent >= 0) {
        std::snprintf(text, sizeof text, "%.14e", x);
      } else {
        std::snprintf(text, sizeof text, "%.15f", x);
      }
      double printed = std::strtod(text, nullptr);
      if (std::isinf(printed)) printed = std::copysign(DBL_MAX, x);
      if (printed == 0.0) printed = 0.0;  // +0 for either sign
      ASSERT_EQ(bits_of(reference::round15(x)), bits_of(printed)) << text;
    }
    ++compared;
  }
  EXPECT_GT(compared, 19000 * scale);
}

TEST_F(DigitsProperty, RandomBitPatternsOfEveryExponent) {
  std::mt19937_64 rng = generator(2);
  for (int i = 0; i < 100000 * scale; ++i) {
    std::uint64_t bits = rng();
    // Every biased exponent in turn, 0 (denormals) to 2046; infinities and NaNs never.
    bits = (bits & ~(std::uint64_t{0x7FF} << 52)) | (std::uint64_t{static_cast<unsigned>(i) % 2047} << 52);
    // Every other value keeps only a few leading fraction bits: short expansions,
    // whole numbers and halves, where exact ties occur by themselves.
    if (i % 2 == 1) bits &= ~((std::uint64_t{1} << below(rng, 53)) - 1);
    check(std::bit_cast<double>(bits));
  }
}

TEST_F(DigitsProperty, TiesAtTheFifteenthSignificantDigit) {
  std::mt19937_64 rng = generator(3);
  for (int place = -14; place <= 2; ++place) {  // |x| >= 1: 10^0 up to 10^17
    for (int i = 0; i < 600 * scale; ++i) {
      const double x = random_tie(rng, 15, place);
      ASSERT_TRUE(is_tie(x, 15)) << describe(x) << " at place " << place;
      check_with_neighbours(x);
    }
  }
}

TEST_F(DigitsProperty, TiesAtTheThirteenthSignificantDigit) {
  std::mt19937_64 rng = generator(4);
  for (int place = -17; place <= 6; ++place) {  // all places where 12 digits and a 5 fit
    for (int i = 0; i < 400 * scale; ++i) {
      const double x = random_tie(rng, 12, place);  // at -17 only 2^-18 exists
      ASSERT_TRUE(is_tie(x, 12)) << describe(x) << " at place " << place;
      check_with_neighbours(x);
    }
  }
  // Ties whose rounding carries into a new leading digit: (10^12 - 1/2) * 10^p.
  for (int p = 0; p <= 5; ++p) check_with_neighbours(std::ldexp(1999999999999.0 * std::pow(5.0, p), p - 1));
}

// Below 1 a tie at the 15th decimal place is (N + 1/2) * 10^-15 = t / 2^16 with t odd:
// every one of them, or every eighth without optimisation.
TEST_F(DigitsProperty, TiesAtTheFifteenthDecimalPlace) {
  const int step = scale > 1 ? 2 : 16;
  for (int t = 1; t < 65536; t += step) check_with_neighbours(std::ldexp(t, -16));
  check_with_neighbours(999999999999999.5);  // carry to 10^15 above 1
}

TEST_F(DigitsProperty, PowersOfTenAndHalvesOfThem) {
  for (int k = -324; k <= 308; ++k) {
    for (const char* lead : {"1e", "5e"}) {
      const double x = std::strtod((lead + std::to_string(k)).c_str(), nullptr);
      if (x == 0.0 || std::isinf(x)) continue;
      check_with_neighbours(x);
      check_with_neighbours(std::nextafter(std::nextafter(x, 0.0), 0.0));
      check_with_neighbours(std::nextafter(std::nextafter(x, INFINITY), INFINITY));
    }
  }
}

TEST_F(DigitsProperty, DenormalsAndTheEndsOfTheRange) {
  std::mt19937_64 rng = generator(5);
  for (int i = 0; i < 5000 * scale; ++i) {
    check(std::bit_cast<double>(rng() & ~(std::uint64_t{0x7FF} << 52)));  // exponent field 0
  }
  check(0.0);
  check(-0.0);
  check_with_neighbours(std::nextafter(0.0, 1.0));      // smallest denormal
  check_with_neighbours(std::nextafter(DBL_MIN, 0.0));  // largest denormal
  check_with_neighbours(DBL_MIN);
  // From the largest double down: the top values round15 rounds above it.
  double x = DBL_MAX;
  for (int i = 0; i < 1000 * scale; ++i, x = std::nextafter(x, 0.0)) check_with_neighbours(x);
}

}  // namespace
}  // namespace calc
