// Leading decimal digits against exact expansions: known values, the neighbours of
// powers of ten, and random doubles checked against a slow independent expansion.
#include "numeric/decimal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace calc::numeric {
namespace {

// The full decimal expansion of |x| = f * 2^k (frexp), written out digit by digit:
// the digits without leading zeros and the exponent of the first one.
struct Expansion {
  std::string digits;
  int exponent;
};

Expansion expand(double x) {
  int binary_exponent = 0;
  const double fraction = std::frexp(std::fabs(x), &binary_exponent);
  auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  const int e = binary_exponent - 53;

  std::vector<std::uint32_t> digit;  // base 10, least significant first
  for (; m != 0; m /= 10) digit.push_back(static_cast<std::uint32_t>(m % 10));
  const auto times = [&digit](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (auto& d : digit) {
      const std::uint64_t v = d * factor + carry;
      d = static_cast<std::uint32_t>(v % 10);
      carry = v / 10;
    }
    for (; carry != 0; carry /= 10) digit.push_back(static_cast<std::uint32_t>(carry % 10));
  };
  int scale = 0;  // |x| = digits * 10^-scale
  if (e >= 0) {
    for (int left = e; left > 0; left -= 16) times(std::uint64_t{1} << std::min(left, 16));
  } else {
    scale = -e;  // m / 2^s = m * 5^s / 10^s
    for (int left = scale; left > 0; left -= 8) {
      std::uint64_t five = 1;
      for (int i = 0; i < std::min(left, 8); ++i) five *= 5;
      times(five);
    }
  }
  Expansion result{std::string(digit.size(), '0'), static_cast<int>(digit.size()) - 1 - scale};
  for (std::size_t i = 0; i < digit.size(); ++i) {
    result.digits[digit.size() - 1 - i] = static_cast<char>('0' + digit[i]);
  }
  return result;
}

void expect_matches_expansion(double x) {
  const Expansion exact = expand(x);
  for (int count = 1; count <= 19; ++count) {
    std::string head = exact.digits.substr(0, static_cast<std::size_t>(count));
    head.resize(static_cast<std::size_t>(count), '0');
    const LeadingDigits got = leading_digits(x, count);
    ASSERT_EQ(got.digits, std::stoull(head)) << x << " count " << count;
    ASSERT_EQ(got.exponent, exact.exponent) << x << " count " << count;
  }
}

std::string describe(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

TEST(LeadingDigits, KnownExpansionsTruncated) {
  struct Case {
    double x;
    int count;
    std::uint64_t digits;
    int exponent;
  };
  // clang-format off
  const Case cases[] = {
      {123.9, 3, 123, 2},
      {-2.5, 2, 25, 0},
      {1.0, 19, 1000000000000000000, 0},
      {0.3, 1, 2, -1},  // 0.29999999999999998889...
      {0.1, 19, 1000000000000000055, -1},
      {1e23, 3, 999, 22},  // 99999999999999991611392
      {1e-13, 19, 1000000000000000030, -13},
      {0.0000152587890625, 19, 1525878906250000000, -5},  // 2^-16, digits run out
      {18446744073709551616.0, 19, 1844674407370955161, 19},  // 2^64
      {0x1p127, 19, 1701411834604692317, 38},
      {0x1p128, 19, 3402823669209384634, 38},
      {DBL_MAX, 19, 1797693134862315708, 308},
      {DBL_MIN, 19, 2225073858507201383, -308},
      {std::nextafter(DBL_MIN, 0.0), 19, 2225073858507200889, -308},  // largest denormal
      {std::numeric_limits<double>::denorm_min(), 19, 4940656458412465441, -324},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(describe(c.x));
    const LeadingDigits got = leading_digits(c.x, c.count);
    EXPECT_EQ(got.digits, c.digits);
    EXPECT_EQ(got.exponent, c.exponent);
  }
}

// The first digit's exponent is found by an estimate that must be exact right at
// the powers of ten, where it changes.
TEST(LeadingDigits, PowersOfTenAndNeighboursMatchExpansion) {
  for (int p = -325; p <= 308; ++p) {
    const std::string literal = "1e" + std::to_string(p);
    const double ten = std::strtod(literal.c_str(), nullptr);
    for (const double x : {std::nextafter(ten, 0.0), ten, std::nextafter(ten, HUGE_VAL)}) {
      if (x == 0.0 || std::isinf(x)) continue;
      SCOPED_TRACE(describe(x));
      expect_matches_expansion(x);
    }
  }
}

TEST(LeadingDigits, RandomDoublesMatchExpansion) {
  std::mt19937_64 random(20240611);
  const auto check = [](std::uint64_t bits) {
    const double x = std::bit_cast<double>(bits);
    if (x == 0.0 || !std::isfinite(x)) return;
    SCOPED_TRACE(describe(x));
    expect_matches_expansion(x);
  };
  for (int i = 0; i < 2000; ++i) check(random());  // every exponent
  std::uniform_int_distribution<std::uint64_t> common(1023 - 60, 1023 + 130);
  for (int i = 0; i < 2000; ++i) {  // about 1e-18 to 1e39, across the 128-bit limits
    check((random() & 0x800FFFFFFFFFFFFF) | (common(random) << 52));
  }
  for (int i = 0; i < 200; ++i) check(random() & 0x800FFFFFFFFFFFFF);  // denormals
  for (int i = 0; i < 500; ++i) {  // short mantissas: whole numbers, halves, eighths
    check(std::bit_cast<std::uint64_t>(static_cast<double>(random() % 100000000) / 8.0));
  }
}

}  // namespace
}  // namespace calc::numeric
