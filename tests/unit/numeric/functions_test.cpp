// The fourteen functions through the evaluator, in both angle units: values that
// come out exact, results that are noise around zero, and every error 3.
#include "numeric/functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "core/state.h"
#include "line_fixture.h"

namespace calc::numeric {
namespace {

class Functions : public LineFixture {};

double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

struct Case {
  std::int16_t angle;  // 0 degrees, 1 radians
  const char* text;
  double expected;
};

TEST_F(Functions, ExactValues) {
  // clang-format off
  const Case cases[] = {
      {0, "ACS(-1)", 180},       {0, "ASN(1)", 90},         {0, "ATN(1)", 45},
      {0, "ASN(-1)", -90},       {0, "ACS(1)", 0},          {0, "COS(0)", 1},
      {0, "COS180", -1},         {0, "TAN0", 0},            {1, "ACS(-1)", std::numbers::pi},
      {1, "ATN(1)", std::numbers::pi / 4},   {0, "LOG(100)", 2},        {0, "LN(1)", 0},
      {0, "SQR(0)", 0},          {0, "SQR(16)", 4},         {0, "SQR(-0)", 0},
      {0, "ABS(-2.5)", 2.5},     {0, "SGN(0)", 0},          {0, "SGN(-0.001)", -1},
      {0, "SGN(7)", 1},          {0, "SGN(-0)", 0},         {0, "INT(2.7)", 2},
      {0, "INT(-2.7)", -3},      {0, "INT(-2)", -2},        {0, "INT(-0.5)", -1},
      {0, "INT(2.9999999999999996)", 3},                    {0, "INT(-1E-20)", 0},
      {0, "FRAC(2.75)", 0.75},   {0, "FRAC(-2.75)", -0.75}, {0, "FRAC(-2)", 0},
      {0, "FRAC(0.1+0.2)", 0.3}, {0, "FRAC(2.9999999999999996)", 0},
      {0, "INT(1E300)", 1e300},  {0, "FRAC(1E300)", 0},     {0, "EXP(-1000)", 0},
      {0, "EXP(0)", 1},          {1, "SIN(0)", 0},          {0, "ABS-0", 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    angle_mode = c.angle;
    EXPECT_EQ(eval(c.text), c.expected);
    EXPECT_EQ(status, status_ok);
  }
  angle_mode = 0;
  EXPECT_FALSE(std::signbit(eval("ABS(-0)")));
}

TEST_F(Functions, DegreesConvertWithAnExtendedPi) {
  // (x / 180) * pi with 64-bit mantissas: SIN(180) and COS(90) are tiny, not zero,
  // and ACS(0.5) lands one bit above 60.
  EXPECT_EQ(eval("SIN(180)"), from_bits(0x3CA1A62633145C07));  // sin of pi's double
  EXPECT_EQ(eval("COS(90)"), from_bits(0x3C91A62633145C07));   // cos of pi/2's double
  EXPECT_NEAR(eval("SIN(30)"), 0.5, 1e-16);
  EXPECT_NEAR(eval("COS(60)"), 0.5, 1e-15);
  EXPECT_NEAR(eval("TAN(45)"), 1.0, 1e-15);
  EXPECT_NEAR(eval("ACS(0.5)"), 60.0, 1e-13);
  EXPECT_GT(eval("TAN(89.999999)"), 5e7);
  EXPECT_EQ(eval("SIN-30"), -eval("SIN30"));
  EXPECT_EQ(status, status_ok);
}

TEST_F(Functions, Errors) {
  // clang-format off
  const Case cases[] = {
      {0, "TAN(90)", 0},     {0, "TAN(-90)", 0},       {0, "TAN(270)", 0},
      {0, "TAN(450)", 0},    {1, "TAN(PI/2)", 0},      {1, "TAN(-PI/2)", 0},
      {0, "ACS(1.0000000000000002)", 0},               {0, "ASN(-2)", 0},
      {1, "ACS(2)", 0},      {0, "LN(0)", 0},          {0, "LOG(0)", 0},
      {0, "LN(-1)", 0},      {0, "LOG(-1E-300)", 0},   {0, "SQR(-1)", 0},
      {0, "EXP(710)", 0},    {0, "SIN(8E9)", 0},       {1, "SIN(2E8)", 0},
      {1, "COS(-2E8)", 0},   {1, "TAN(3E9)", 0},       {0, "SIN(7690109351)", 0},
      {0, "1+SQR(-1)*2", 0}, {0, "SIN(30)+LN(0)", 0},  {0, "-LOG-1", 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    angle_mode = c.angle;
    eval(c.text);
    EXPECT_EQ(status, status_arith);
  }
}

// The correctly rounded values (MPFR's), the same on every host.
TEST_F(Functions, JustInsideTheLimits) {
  // clang-format off
  const Case cases[] = {
      {0, "EXP(709)", from_bits(0x7FDD422D2BE5DC9B)},
      {1, "SIN(1E8)", from_bits(0x3FEDCFFCA623A20B)},
      {1, "SIN(134217728)", from_bits(0xBFE86DCC9BABB0A4)},
      {1, "TAN(1.5707963)", from_bits(0x4181CBBADD13289E)},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    angle_mode = c.angle;
    EXPECT_EQ(eval(c.text), c.expected);
    EXPECT_EQ(status, status_ok);
  }
  angle_mode = 0;
  eval("SIN(7690109350)");
  EXPECT_EQ(status, status_ok);
}

TEST_F(Functions, NamesAreFoundByPrefix) {
  for (const auto& row : function_table) {
    const std::string name(row.name.data());
    SCOPED_TRACE(name);
    EXPECT_EQ(find_function(name).code, row.code);
    EXPECT_EQ(find_function(name + "X").length, name.size());
  }
  EXPECT_EQ(find_function("EXIT").code, 0);
  EXPECT_EQ(find_function("LO").code, 0);
  EXPECT_EQ(find_function("").code, 0);
  EXPECT_EQ(find_function("ZZZ").code, 0);
}

}  // namespace
}  // namespace calc::numeric
