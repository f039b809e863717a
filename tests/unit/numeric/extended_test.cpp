// The 64-bit-mantissa steps on known cases, checked on every CPU: results that a
// single rounding to double gets wrong in the last bit, the overflow boundary,
// the special operands, and angle conversions of large arguments.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/state.h"
#include "line_fixture.h"
#include "numeric/display.h"

namespace calc::numeric {
namespace {

using u64 = std::uint64_t;

double from_bits(u64 b) { return std::bit_cast<double>(b); }

std::string hex(double x) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(std::bit_cast<u64>(x)));
  return text;
}

struct StepCase {
  char op;
  u64 a;
  u64 b;
  u64 result;
  unsigned faults;
};

Rounded step(char op, double a, double b) {
  switch (op) {
    case '+': return extended_add(a, b);
    case '-': return extended_subtract(a, b);
    case '*': return extended_multiply(a, b);
    default: return extended_divide(a, b);
  }
}

TEST(ExtendedSteps, KnownCases) {
  // clang-format off
  const StepCase cases[] = {
      // Rounded to 64 bits onto a midpoint of two doubles, then to even: one bit
      // away from the exact result rounded once.
      {'+', 0x40F805B3A9FBE76D, 0x3EE0BF4CFFE091FB, 0x40F805B3AA044714, 0},
      {'+', 0x40E68193EF9DB22D, 0x3ED097B8FFF782BF, 0x40E68193EFA5FE0A, 0},
      {'-', 0x40F6CE0A2D0E5604, 0x3EC2164BFF84706D, 0x40F6CE0A2D0C133A, 0},
      {'-', 0x40EE80DCC49BA5E3, 0x3EE3B91D80070E1E, 0x40EE80DCC487ECC6, 0},
      {'*', 0x40E1E029F3B645A2, 0x40777FD70A3D70A4, 0x416A410FDAF8F474, 0},
      {'*', 0x40F7B0989FBE76C9, 0x40545CCCCCCCCCCD, 0x415E26257019652C, 0},
      {'/', 0x40F36C3E8F5C28F6, 0x40A2AB5C28F5C28F, 0x4040A54E33F3D492, 0},
      {'/', 0x40946854FDF3B646, 0x40B406451EB851EC, 0x3FD04E5A88A2A164, 0},
      // 2^64 + 2049: a tie at 64 bits to 2^64 + 2048, then a tie at 53 to 2^64.
      {'+', 0x43F0000000000000, 0x40A0020000000000, 0x43F0000000000000, 0},
      // The same among the subnormals.
      {'*', 0x20BDAE30DA234539, 0x1ED1FE18152A8D7C, 0x000021606DDBD940, 0},
      {'/', 0x20B1377DA19C87AC, 0x6124BF59D8DB8A80, 0x000006A37B2F2992, 0},
      // The largest double plus 2^970 - 2^958: below the overflow threshold, but
      // 64 bits round it onto the threshold and 53 bits onto 2^1024.
      {'+', 0x7FEFFFFFFFFFFFFF, 0x7C8FFE0000000000, 0x7FF0000000000000, fault_overflow},
      {'-', 0xFFEFFFFFFFFFFFFF, 0x7C8FFE0000000000, 0xFFF0000000000000, fault_overflow},
      {'+', 0x7FEFFFFFFFFFFFFF, 0x7C8FF80000000000, 0x7FEFFFFFFFFFFFFF, 0},
      {'*', 0x7FEFFFFFFFFFFFFF, 0x4000000000000000, 0x7FF0000000000000, fault_overflow},
      // Zeros, infinities and NaNs.
      {'-', 0x3FF0000000000000, 0x3FF0000000000000, 0x0000000000000000, 0},
      {'+', 0x8000000000000000, 0x8000000000000000, 0x8000000000000000, 0},
      {'-', 0x8000000000000000, 0x0000000000000000, 0x8000000000000000, 0},
      {'*', 0x8000000000000000, 0x4000000000000000, 0x8000000000000000, 0},
      {'-', 0x7FF0000000000000, 0x7FF0000000000000, 0xFFF8000000000000, fault_invalid},
      {'*', 0x0000000000000000, 0xFFF0000000000000, 0xFFF8000000000000, fault_invalid},
      {'/', 0x0000000000000000, 0x8000000000000000, 0xFFF8000000000000, fault_invalid},
      {'/', 0xFFF0000000000000, 0x7FF0000000000000, 0xFFF8000000000000, fault_invalid},
      {'/', 0xBFF0000000000000, 0x0000000000000000, 0xFFF0000000000000, fault_divide_by_zero},
      {'/', 0x7FF0000000000000, 0x0000000000000000, 0x7FF0000000000000, 0},
      {'/', 0x3FF0000000000000, 0xFFF0000000000000, 0x8000000000000000, 0},
      {'+', 0x7FF8000000000001, 0xFFF8000000000002, 0xFFF8000000000002, 0},
      {'-', 0x7FF8000000000001, 0xFFF8000000000001, 0x7FF8000000000001, 0},
      {'*', 0x7FF0000000000005, 0x3FF0000000000000, 0x7FF8000000000005, fault_invalid},
  };
  // clang-format on
  for (const StepCase& c : cases) {
    SCOPED_TRACE(hex(from_bits(c.a)) + " " + c.op + " " + hex(from_bits(c.b)));
    const Rounded r = step(c.op, from_bits(c.a), from_bits(c.b));
    EXPECT_EQ(hex(r.value), hex(from_bits(c.result)));
    EXPECT_EQ(r.faults, c.faults);
  }
}

TEST(ExtendedSteps, AngleConversions) {
  struct Conversion {
    bool to_radians;
    u64 x;
    u64 result;
  };
  // clang-format off
  const Conversion cases[] = {
      // 869807.261 degrees divided by 180 first: ...2E. Multiplied by pi first, or
      // rounded to more than 64 bits, it would be ...2F.
      {true, std::bit_cast<u64>(869807.261), 0x40CDA680126C1B2E},
      {true, std::bit_cast<u64>(81258385.553), 0x4135A3F25F6CDC86},
      {true, std::bit_cast<u64>(67135200.49), 0x4131E1124AE3B49C},
      {true, std::bit_cast<u64>(180.0), 0x400921FB54442D18},
      {true, 0x8000000000000000, 0x8000000000000000},
      // Results of ACS(0.378963) and ACS(0.552529) in radians, to degrees.
      {false, 0x3FF2E9F792C6A36C, 0x4050EEC11D19BFF2},
      {false, 0x3FEF88677F1D1C62, 0x404C3ACAC8A99212},
  };
  // clang-format on
  for (const Conversion& c : cases) {
    SCOPED_TRACE(hex(from_bits(c.x)));
    const Rounded r = c.to_radians ? extended_degrees_to_radians(from_bits(c.x))
                                   : extended_radians_to_degrees(from_bits(c.x));
    EXPECT_EQ(hex(r.value), hex(from_bits(c.result)));
    EXPECT_EQ(r.faults, 0u);
  }
}

// Whole lines: what a user sees of the same steps.
class ExtendedLines : public LineFixture {
 protected:
  // The decimal field without its padding.
  std::string shown(const char* line) {
    char field[32];
    const std::size_t n = format_decimal_field(eval(line), field);
    std::string text(field, n);
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

TEST_F(ExtendedLines, LargeAnglesInDegreesShowTheDividedFirstResult) {
  const struct {
    const char* line;
    const char* shown;
    // clang-format off
  } cases[] = {
      {"SIN 869807.261", "0.73445281629"},      {"TAN 81258385.553", "12.8582600438"},
      {"COS 67135200.49", "-0.492575458511"},   {"SIN 9369956.156", "-0.830557019923"},
      {"COS 9242194.762", "0.0830169259016"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(shown(c.line), c.shown);
    EXPECT_EQ(status, status_ok);
  }
  EXPECT_EQ(shown("ACS 0.378963"), "67.7305367233");
}

TEST_F(ExtendedLines, DoubleRoundingAndTheOverflowBoundary) {
  EXPECT_EQ(hex(eval("98395.229+0.00000798572")), "40F805B3AA044714");
  EXPECT_EQ(hex(eval("36609.311*375.99")), "416A410FDAF8F474");
  EXPECT_EQ(hex(eval("79555.91/2389.68")), "4040A54E33F3D492");
  EXPECT_EQ(status, status_ok);
  // Rounded once, each would be the largest double.
  for (const char* line :
       {"1.7976931348623157E308+9.9767652191707491E291", "771.208*2.3310094486342412E305"}) {
    SCOPED_TRACE(line);
    eval(line);
    EXPECT_EQ(status, status_arith);
  }
  eval("1.7976931348623157E308+9.95E291");
  EXPECT_EQ(status, status_ok);
}

}  // namespace
}  // namespace calc::numeric
