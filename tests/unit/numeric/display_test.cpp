// The result line, byte for byte: the decimal field and the three hexadecimal forms.
#include "numeric/display.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "core/state.h"
#include "tests/support/captured_output.h"

namespace calc::numeric {
namespace {

// Values go through print_result and the captured bytes are compared with literal lines, CRLF
// included. Each such check passes through line(), which selects a form by writing the global
// int_mode, prints, then takes the output, so the mode must be set before the print and the output
// collected after it. The fixture keeps both pieces of shared state from leaking between tests.
// The last test bypasses all this and calls format_decimal_field directly, since the decimal field
// depends on neither the mode nor the capture.
constexpr std::int16_t unsigned_mode = 0;
constexpr std::int16_t signed_mode = 1;
// A separate bit from signed_mode, so the two can be combined; unsigned_mode is the absence of
// both.
constexpr std::int16_t double_mode = 2;

// 17 significant digits tell any two different doubles apart, so a failure names the exact input
// even where the 12-digit field looks the same. The longest finite text, such as
// -2.2250738585072014e-308, takes 24 characters and fits the buffer.
std::string describe(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// The bytes print_result writes for x in the given mode.
std::string line(double x, std::int16_t mode) {
  // The mode stays set after the call; TearDown is what undoes it.
  int_mode = mode;
  print_result(x);
  // Taking the output also empties the capture, otherwise the next row would be compared with two
  // lines.
  return platform::take_captured_output();
}

// EXPECT_EQ compares the std::string from line() with this pointer by content, so a plain literal
// is enough.
struct Row {
  double x;
  const char* expected;
};

// EXPECT_EQ rather than ASSERT_EQ: a failing row is reported and the remaining rows still run.
void expect_lines(std::int16_t mode, std::initializer_list<Row> rows) {
  for (const Row& row : rows) EXPECT_EQ(line(row.x, mode), row.expected) << describe(row.x);
}

class ResultLine : public testing::Test {
 protected:
  // Discards whatever was captured earlier, so that the first line() of a test returns its own
  // output alone.
  void SetUp() override { platform::take_captured_output(); }
  void TearDown() override { reset_state(); }
};

// 1+2, 1/3, -1, 2.5, -2.5, 0.1+0.2, 2147483647, 2147483648, 3000000000, -2147483648,
// -2147483649, -3000000000, 4294967296, 1E15, 1E-13, 4E-16, 4.9999999999999,
// 5.0000000000001, with the line each mode prints for it.
const std::vector<double>& sample_values() {
  // The sum tenth + 0.2 gives 0.30000000000000004, not the double nearest 0.3. The decimal field
  // hides the difference, but the double-mode line shows it in a last hex digit of 4.
  static const double one = 1.0;
  static const double tenth = 0.1;
  // clang-format off
  static const std::vector<double> values = {
      one + 2.0,      one / 3.0,      -1.0,         2.5,         -2.5,
      tenth + 0.2,    2147483647.0,   2147483648.0, 3000000000.0, -2147483648.0,
      -2147483649.0,  -3000000000.0,  4294967296.0, 1e15,        1e-13,
      4e-16,          4.9999999999999, 5.0000000000001};
  return values;
}

// Values and lines are paired by index, so a new sample value needs a line at the same position in
// the list of each mode.
void expect_sample_lines(std::int16_t mode, const std::vector<std::string>& expected) {
  const std::vector<double>& values = sample_values();
  // Stops this helper before the loop could index past the shorter list.
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(line(values[i], mode), expected[i]) << describe(values[i]);
  }
}

// Values are truncated toward zero, so -2.5 gives 0xFFFFFFFE (-2). Out of range, the hex is a
// remainder whose divisor depends on the sign: 3000000000 - 2147483648 = 852516352 (0x32D05E00),
// but -3000000000 + 2147483649 = -852516351 (0xCD2FA201). That is also why -2147483649 leaves 0.
TEST_F(ResultLine, SampleValuesInSignedMode) {
  expect_sample_lines(signed_mode, {
      "                     3 (0x00000003)\r\n",
      "        0.333333333333 (0x00000000 floating point)\r\n",
      "                    -1 (0xFFFFFFFF)\r\n",
      "                   2.5 (0x00000002 floating point)\r\n",
      "                  -2.5 (0xFFFFFFFE floating point)\r\n",
      "                   0.3 (0x00000000 floating point)\r\n",
      "            2147483647 (0x7FFFFFFF)\r\n",
      "            2147483648 (0x00000000 overflow)\r\n",
      "            3000000000 (0x32D05E00 overflow)\r\n",
      "           -2147483648 (0x80000000)\r\n",
      "           -2147483649 (0x00000000 underflow)\r\n",
      "           -3000000000 (0xCD2FA201 underflow)\r\n",
      "            4294967296 (0x00000000 overflow)\r\n",
      "                 1E+15 (0x24C68000 overflow)\r\n",
      "                 1E-13 (0x00000000)\r\n",
      "                     0 (0x00000000)\r\n",
      "                     5 (0x00000004 floating point)\r\n",
      "                     5 (0x00000005)\r\n",
  });
  // clang-format on
}

// Negative values print the underflow note without any hex. Overflow keeps the remainder modulo
// 2^32, so 1E15 shows 0xA4C68000 where signed mode, reducing by 2^31, shows 0x24C68000.
TEST_F(ResultLine, SampleValuesInUnsignedMode) {
  // clang-format off
  expect_sample_lines(unsigned_mode, {
      "                     3 (0x00000003)\r\n",
      "        0.333333333333 (0x00000000 floating point)\r\n",
      "                    -1 (underflow)\r\n",
      "                   2.5 (0x00000002 floating point)\r\n",
      "                  -2.5 (underflow)\r\n",
      "                   0.3 (0x00000000 floating point)\r\n",
      "            2147483647 (0x7FFFFFFF)\r\n",
      "            2147483648 (0x80000000)\r\n",
      "            3000000000 (0xB2D05E00)\r\n",
      "           -2147483648 (underflow)\r\n",
      "           -2147483649 (underflow)\r\n",
      "           -3000000000 (underflow)\r\n",
      "            4294967296 (0x00000000 overflow)\r\n",
      "                 1E+15 (0xA4C68000 overflow)\r\n",
      "                 1E-13 (0x00000000)\r\n",
      "                     0 (0x00000000)\r\n",
      "                     5 (0x00000004 floating point)\r\n",
      "                     5 (0x00000005)\r\n",
  });
  // clang-format on
}

// The hex is the double's own 64 bits, with no range or fraction note. It separates values whose
// fields agree: both neighbours of 5 print as 5, yet neither has the bits of 5,
// 0x4014000000000000. 4E-16 does become zero, bits included.
TEST_F(ResultLine, SampleValuesInDoubleMode) {
  // clang-format off
  const std::vector<std::string> expected = {
      "                     3 (0x4008000000000000)\r\n",
      "        0.333333333333 (0x3FD5555555555555)\r\n",
      "                    -1 (0xBFF0000000000000)\r\n",
      "                   2.5 (0x4004000000000000)\r\n",
      "                  -2.5 (0xC004000000000000)\r\n",
      "                   0.3 (0x3FD3333333333334)\r\n",
      "            2147483647 (0x41DFFFFFFFC00000)\r\n",
      "            2147483648 (0x41E0000000000000)\r\n",
      "            3000000000 (0x41E65A0BC0000000)\r\n",
      "           -2147483648 (0xC1E0000000000000)\r\n",
      "           -2147483649 (0xC1E0000000200000)\r\n",
      "           -3000000000 (0xC1E65A0BC0000000)\r\n",
      "            4294967296 (0x41F0000000000000)\r\n",
      "                 1E+15 (0x430C6BF526340000)\r\n",
      "                 1E-13 (0x3D3C25C268497682)\r\n",
      "                     0 (0x0000000000000000)\r\n",
      "                     5 (0x4013FFFFFFFFFF8F)\r\n",
      "                     5 (0x4014000000000071)\r\n",
  };
  // clang-format on
  expect_sample_lines(double_mode, expected);
  expect_sample_lines(double_mode | signed_mode, expected);  // bit 1 wins over bit 0
}

// The adjusted value feeds both the field and the hex: -1e-20 in double mode gives all zero bits,
// without a sign bit. Values far from zero can change too: the bits expected for 1234567890123456
// are those of 1234567890123460, 16 steps of 0.25 higher.
TEST_F(ResultLine, NearlyWholeValuesSnapBeforeEveryForm) {
  // 2.9999999999999996 and COS(90) in degrees
  // clang-format off
  expect_lines(signed_mode, {
      {2.9999999999999996, "                     3 (0x00000003)\r\n"},
      {6.123233995736766e-17, "                     0 (0x00000000)\r\n"},
      {-1e-20, "                     0 (0x00000000)\r\n"},
      {-0.0, "                     0 (0x00000000)\r\n"},
      {1.2345678e-13, "              1.23E-13 (0x00000000)\r\n"},
  });
  // clang-format on
  expect_lines(double_mode, {
                                {2.9999999999999996, "                     3 (0x4008000000000000)\r\n"},
                                {6.123233995736766e-17, "                     0 (0x0000000000000000)\r\n"},
                                {-1e-20, "                     0 (0x0000000000000000)\r\n"},
                                {1234567890123456.0, "     1.23456789012E+15 (0x43118B54F22AEB10)\r\n"},
                            });
  // Snapping comes before the sign check, so -1e-20 counts as zero and is not an underflow.
  expect_lines(unsigned_mode, {
                                  {-1e-20, "                     0 (0x00000000)\r\n"},
                              });
}

TEST_F(ResultLine, FractionToleranceIsTheExtendedConstant) {
  // The double nearest 1e-12 lies below the tolerance: snapped, no " floating point".
  // clang-format off
  expect_lines(signed_mode, {
      {1e-12, "                 1E-12 (0x00000000)\r\n"},
      {2e-12, "                 2E-12 (0x00000000 floating point)\r\n"},
      {7.0000000000009, "                     7 (0x00000007)\r\n"},
      // its double is 7 + 1.00009e-12: kept, and its fraction counts
      {7.000000000001, "                     7 (0x00000007 floating point)\r\n"},
      {7.00000000001, "         7.00000000001 (0x00000007 floating point)\r\n"},
  });
  // clang-format on
  expect_lines(double_mode, {
                                {1e-12, "                 1E-12 (0x3D719799812DEA11)\r\n"},
                            });
}

// The range check applies to the truncated value: -2147483648.5 truncates to the lowest 32-bit
// integer and fits, one lower does not. Overflow or underflow replaces the fraction note, as
// 3000000000.5 shows. DBL_MAX is a multiple of 2^31, hence remainder 0, while the negative divisor
// 2^31 + 1 leaves -1022.
TEST_F(ResultLine, SignedRangeLimits) {
  // clang-format off
  expect_lines(signed_mode, {
      {-2147483648.5, "         -2147483648.5 (0x80000000 floating point)\r\n"},
      {-2147483649.5, "         -2147483649.5 (0x00000000 underflow)\r\n"},
      {2147483647.5, "          2147483647.5 (0x7FFFFFFF floating point)\r\n"},
      {3000000000.5, "          3000000000.5 (0x32D05E00 overflow)\r\n"},
      {-3000000000.5, "         -3000000000.5 (0xCD2FA201 underflow)\r\n"},
      {DBL_MAX, "    1.79769313486E+308 (0x00000000 overflow)\r\n"},
      {-DBL_MAX, "   -1.79769313486E+308 (0xFFFFFC02 underflow)\r\n"},  // remainder -1022
  });
  // clang-format on
}

// At the top the truncated value decides, so 4294967295.5 still fits. At the bottom the sign does:
// -0.5 is an underflow although it truncates to 0.
TEST_F(ResultLine, UnsignedRangeLimits) {
  // clang-format off
  expect_lines(unsigned_mode, {
      {4294967295.0, "            4294967295 (0xFFFFFFFF)\r\n"},
      {4294967295.5, "          4294967295.5 (0xFFFFFFFF floating point)\r\n"},
      {0.5, "                   0.5 (0x00000000 floating point)\r\n"},
      {-0.5, "                  -0.5 (underflow)\r\n"},
      {DBL_MAX, "    1.79769313486E+308 (0x00000000 overflow)\r\n"},
  });
  // clang-format on
  expect_lines(double_mode, {
                                {DBL_MAX, "    1.79769313486E+308 (0x7FEFFFFFFFFFFFFF)\r\n"},
                            });
}

// The number is right-aligned in 22 columns and followed by one space. Ties tell the rule from
// half-to-even: 100000000002.5 gives ...003, not ...002. Plain or exponent form is chosen after
// rounding to 12 digits: 999999999999.5 becomes 1E+12, and 0.000099999999999995 rises to exponent
// -4 and stays plain. The double just below 999999999999.5 must round down, so digits beyond the
// 13th may not be rounded into it first.
TEST(DecimalField, FollowsGConversionWithTiesAwayFromZero) {
  struct Case {
    double x;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {0.0, "                     0 "},
      {100.0, "                   100 "},
      {-0.000123, "             -0.000123 "},
      {0.0001, "                0.0001 "},  // exponent -4: still plain
      {0.00001, "                 1E-05 "},
      {123456789012.0, "          123456789012 "},  // exponent 11: still plain
      {1e12, "                 1E+12 "},
      {1e100, "                1E+100 "},
      {2.5e-5, "               2.5E-05 "},
      {0x1p-20, "     9.53674316406E-07 "},  // 9.5367431640625E-07 truncated
      {DBL_MIN, "    2.22507385851E-308 "},
      {std::numeric_limits<double>::denorm_min(), "    4.94065645841E-324 "},
      // exact ties at the 13th significant digit
      {1234567890125.0, "     1.23456789013E+12 "},
      {-1234567890125.0, "    -1.23456789013E+12 "},
      {100000000002.5, "          100000000003 "},
      {1.000244140625, "         1.00024414063 "},  // 1 + 2^-12
      {-3.000244140625, "        -3.00024414063 "},
      {999999999999.5, "                 1E+12 "},  // rounding raises the exponent
      {std::nextafter(999999999999.5, 0.0), "          999999999999 "},
      {0.000099999999999995, "                0.0001 "},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The field takes 23 characters, since even -1.79769313486E+308 has only 19 and fits the 22
    // columns.
    char out[32];
    const std::size_t length = format_decimal_field(c.x, out);
    // Building the string from the returned length checks that length too and needs no terminator
    // in the buffer.
    EXPECT_EQ(std::string(out, length), c.expected) << describe(c.x);
  }
}

}  // namespace
}  // namespace calc::numeric
