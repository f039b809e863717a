// The split of doubles into integer significands and the rounding of such pairs
// back to doubles, at the edges where the bit fiddling can go wrong: subnormals,
// ties to even at the subnormal boundary, a rounding that carries into the next
// binade or to infinity, and the sticky tail.
#include "numeric/ieee754.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace calc::numeric::ieee754 {
namespace {

using u64 = std::uint64_t;

std::string hex(double x) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(to_bits(x)));
  return text;
}

struct SplitCase {
  u64 bits;
  Dyadic plain, odd, normalised;
};

TEST(Ieee754, SplitKeepsEveryBitOfTheValue) {
  constexpr SplitCase cases[] = {
      {0x3FF0000000000000, {u64{1} << 52, -52}, {1, 0}, {u64{1} << 63, -63}},   // 1
      {0xBFF8000000000000, {u64{3} << 51, -52}, {3, -1}, {u64{3} << 62, -63}},  // -1.5: the sign dropped
      {0x0000000000000001, {1, -1074}, {1, -1074}, {u64{1} << 63, -1137}},      // the smallest subnormal
      {0x000FFFFFFFFFFFFF,
       {(u64{1} << 52) - 1, -1074},
       {(u64{1} << 52) - 1, -1074},
       {((u64{1} << 52) - 1) << 12, -1086}},  // the largest subnormal
      {0x0000000000000C00, {0xC00, -1074}, {3, -1064}, {u64{3} << 62, -1126}},
      {0x0010000000000000, {u64{1} << 52, -1074}, {1, -1022}, {u64{1} << 63, -1085}},  // 2^-1022
      {0x7FEFFFFFFFFFFFFF,
       {(u64{1} << 53) - 1, 971},
       {(u64{1} << 53) - 1, 971},
       {((u64{1} << 53) - 1) << 11, 960}},  // the largest double
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(hex(from_bits(c.bits)));
    const double x = from_bits(c.bits);
    const Dyadic plain = split(x), odd = split_odd(x), normalised = split_normalised(x);
    EXPECT_EQ(plain.significand, c.plain.significand);
    EXPECT_EQ(plain.exponent, c.plain.exponent);
    EXPECT_EQ(odd.significand, c.odd.significand);
    EXPECT_EQ(odd.exponent, c.odd.exponent);
    EXPECT_EQ(normalised.significand, c.normalised.significand);
    EXPECT_EQ(normalised.exponent, c.normalised.exponent);
    // Each form rounds back to |x| exactly.
    for (const Dyadic d : {plain, odd, normalised}) {
      EXPECT_EQ(to_bits(round_dyadic(d.significand, d.exponent)), c.bits & ~sign_bit);
    }
  }
  const Dyadic zero = split(-0.0);
  EXPECT_EQ(zero.significand, 0u);
  EXPECT_EQ(zero.exponent, -1074);
}

struct RoundCase {
  const char* what;
  u64 significand;
  std::int64_t exponent;
  bool sticky;
  u64 result;  // bits
};

TEST(Ieee754, RoundDyadicToNearestEven) {
  constexpr u64 big = u64{1} << 63;
  constexpr RoundCase cases[] = {
      // Normal range, 64 significant bits: 11 dropped.
      {"a tie to the even below", big | 0x400, -63, false, 0x3FF0000000000000},
      {"a tie to the even above", big | 0xC00, -63, false, 0x3FF0000000000002},
      {"just above a tie", big | 0x401, -63, false, 0x3FF0000000000001},
      {"a tie with a tail goes up", big | 0x400, -63, true, 0x3FF0000000000001},
      {"below a tie with a tail", big | 0x3FF, -63, true, 0x3FF0000000000000},
      {"exact, no tail: stays", big, -63, false, 0x3FF0000000000000},
      {"exact bits with a tail: stays", big, -63, true, 0x3FF0000000000000},
      {"few bits, shifted up", 5, -2, false, 0x3FF4000000000000},
      {"the carry into the next binade", ~u64{0}, -64, false, 0x3FF0000000000000},
      {"huge exponent", 1, 1023, false, 0x7FE0000000000000},
      // Overflow.
      {"the largest double", (u64{1} << 53) - 1, 971, false, 0x7FEFFFFFFFFFFFFF},
      {"just below the overflow tie", (((u64{1} << 54) - 1) << 10) - 1, 960, true, 0x7FEFFFFFFFFFFFFF},
      {"the overflow tie, to the even 2^1024", (u64{1} << 54) - 1, 970, false, 0x7FF0000000000000},
      {"above the overflow tie by a tail", ((u64{1} << 54) - 1) << 10, 960, true, 0x7FF0000000000000},
      {"2^1024", 1, 1024, false, 0x7FF0000000000000},
      {"far beyond", 1, std::int64_t{1} << 40, false, 0x7FF0000000000000},
      // Subnormals and the boundary with the normals.
      {"the smallest subnormal", 1, -1074, false, 0x0000000000000001},
      {"a subnormal of few bits", 0x7F, -1074, false, 0x000000000000007F},
      {"a subnormal tie to even below", 5, -1075, false, 0x0000000000000002},
      {"a subnormal tie to even above", 7, -1075, false, 0x0000000000000004},
      {"a subnormal tie with a tail", u64{5} << 61, -1136, true, 0x0000000000000003},
      {"the largest subnormal", ((u64{1} << 52) - 1) << 1, -1075, false, 0x000FFFFFFFFFFFFF},
      {"a carry from the subnormals to 2^-1022", (u64{1} << 53) - 1, -1075, false, 0x0010000000000000},
      {"2^-1022 exactly", 1, -1022, false, 0x0010000000000000},
      {"just below 2^-1022 with a tail", ((u64{1} << 52) - 1) << 12, -1086, true, 0x000FFFFFFFFFFFFF},
      // Half the smallest subnormal and below.
      {"2^-1075: the tie to 0", 1, -1075, false, 0},
      {"2^-1075 as 2^63 units: the tie to 0", big, -1138, false, 0},
      {"2^-1075 with a tail", big, -1138, true, 0x0000000000000001},
      {"just above 2^-1075", 3, -1076, false, 0x0000000000000001},
      {"just below 2^-1074", ~u64{0}, -1138, false, 0x0000000000000001},
      {"below 2^-1075", ~u64{0}, -1139, true, 0},
      {"far below", 1, -(std::int64_t{1} << 40), false, 0},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(hex(round_dyadic(c.significand, c.exponent, c.sticky)), hex(from_bits(c.result))) << c.what;
  }
}

TEST(Ieee754, BitPredicates) {
  EXPECT_TRUE(is_positive_normal(to_bits(0x1p-1022)));
  EXPECT_TRUE(is_positive_normal(to_bits(0x1.fffffffffffffp1023)));
  EXPECT_TRUE(is_positive_normal(to_bits(1.0)));
  for (const double x : {0.0, -0.0, 0x1p-1074, 0x0.fffffffffffffp-1022, -1.0, infinity, -infinity,
                         from_bits(0x7FF8000000000000)}) {
    EXPECT_FALSE(is_positive_normal(to_bits(x))) << hex(x);
  }
  EXPECT_EQ(power_of_two(-1022), 0x1p-1022);
  EXPECT_EQ(power_of_two(1023), 0x1p1023);
  EXPECT_EQ(from_bits(exponent_mask), infinity);
}

}  // namespace
}  // namespace calc::numeric::ieee754
