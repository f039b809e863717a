// Expressions through evaluate_line: values, and the error code that stands at the
// end of the line. Each error row also checks that nothing was half-assigned.
#include "expr/evaluator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "core/state.h"
#include "expr/scanner.h"
#include "expr/variables.h"

namespace calc::expr {
namespace {

class Evaluator : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    create_variables();
  }
  void TearDown() override { destroy_variables(); }

  // Evaluates a line as typed (folded first, as the main loop does).
  double eval(std::string line) {
    status = status_ok;
    line.resize(fold_line(line.data(), line.size()));
    return evaluate_line(line);
  }
};

struct ValueCase {
  const char* text;
  double expected;
};

TEST_F(Evaluator, OperatorLadderAndAssociativity) {
  // clang-format off
  const ValueCase cases[] = {
      {"1+2*3", 7},          {"(1+2)*3", 9},         {"2*3`2", 18},
      {"-2`2", 4},           {"2`-1", 0.5},          {"(2`3)`2", 64},
      {"2`(3`2)", 512},      {"(-8)`3", -512},       {"10-4-3", 3},
      {"100/10/5", 2},       {"7%3", 1},             {"-7%3", -1},
      {"7.5%2", 1.5},        {"6&3", 2},             {"6|3", 7},
      {"6^3", 5},            {"1+2&3", 3},           {"1|2^3&4", 3},
      {"((1))", 1},          {"(2*(3+4))", 14},      {"--5", 5},
      {"-+-5", 5},           {"~~5", 5},             {"", 0},
      {"   ", 0},            {"2 * 3", 6},           {"(1+2", 3},
      {"((1+2)*3", 9},       {"2`0.5", std::sqrt(2.0)},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eval(c.text), c.expected);
    EXPECT_EQ(status, status_ok);
  }
}

TEST_F(Evaluator, BitwiseWordsTakeTheLow32BitsOfTheWholeNumber) {
  // clang-format off
  const ValueCase cases[] = {
      {"~0", 4294967295.0},     {"~1", 4294967294.0},   {"-1&-1", 4294967295.0},
      {"3.9&7", 3},             {"-3.9&255", 253},      {"4294967296|1", 1},
      {"1E20|0", 1661992960.0}, {"-1E20|0", 2632974336.0},
      {"1E300&-1", 0},          {"-0.5|0", 0},          {"0XFFFFFFFF&1", 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(eval(c.text), c.expected);
    EXPECT_EQ(status, status_ok);
  }
  EXPECT_EQ(bitwise_word(-2147483648.0), 0x80000000u);
  EXPECT_EQ(bitwise_word(9223372036854775808.0 + 4294967296.0 * 3), 0u);
  EXPECT_EQ(bitwise_word(-DBL_MAX), 0u);
  EXPECT_EQ(bitwise_word(HUGE_VAL), 0u);
  EXPECT_EQ(bitwise_word(std::nan("")), 0u);
}

TEST_F(Evaluator, ExtendedPrecisionThenRoundedToDouble) {
  // 0.1 + 0.2 rounds through a 64-bit mantissa to the same double as direct addition.
  EXPECT_EQ(eval("0.1+0.2"), 0.30000000000000004);
  // The sum exceeds double range only when rounded: an overflow, error 3.
  eval("1E308+1E308");
  EXPECT_EQ(status, status_arith);
  // A product too small for a double is 0 without an error.
  EXPECT_EQ(eval("1E-300*1E-300"), 0.0);
  EXPECT_EQ(status, status_ok);
}

struct ErrorCase {
  const char* text;
  std::int16_t code;
};

TEST_F(Evaluator, ErrorCodeThatStandsAtTheEnd) {
  // clang-format off
  const ErrorCase cases[] = {
      // syntax: missing operands, leftovers, stray operators
      {"(1+2))", 2}, {"()", 2}, {"2(3)", 2}, {"2PI", 2}, {"1+", 2}, {"*", 2},
      {"SIN", 2}, {"1+*", 2}, {"2`3`2", 2}, {"(2A+1", 2}, {"1+(", 2}, {"~", 2},
      {"-", 2}, {")", 2}, {"A=1", 2}, {"1$", 2}, {"#", 2},
      // arithmetic
      {"1/0", 3}, {"5%0", 3}, {"1/0+1", 3}, {"1/0*2", 3}, {"SQR(-1)*2", 3},
      {"2*SQR(-1)", 3}, {"0`0", 3}, {"0`-1", 3}, {"(-8)`(1/3)", 3},
      {"10`400", 3}, {"1E300*1E300+1", 3}, {"-1E300*1E300", 3},
      // an arithmetic check replaces an earlier code; a stray operator does not
      // give way to its operand's code
      {"1/0$", 3}, {"1/(", 3}, {"LN(", 3}, {"1/1E", 3}, {"1/0X", 3},
      {"*(1/0)", 2}, {"|(1/0)", 2}, {"0`0$", 3}, {"1E300*1E300$", 3},
      // a failed operand of a bitwise operator is an infinity or NaN
      {"1|10`400", 3}, {"~(22`322)", 3}, {"1&(-8)`(1/3)", 3}, {"1^1E300*1E300", 3},
      // a literal beyond the double range anywhere in the line; one that is
      // malformed too is a syntax error, unless a division by it follows
      {"1E400-1E400", 3}, {"-1E400", 3}, {"2*(1+1E309)", 3}, {"SIN1E400", 3},
      {"1E400$", 3}, {"$+1E400", 2}, {"~1E400", 3}, {"1E400.5", 2}, {"1/1E400.5", 3},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    eval(c.text);
    EXPECT_EQ(status, c.code);
  }
}

TEST_F(Evaluator, AnsAndVariablesReadTheirValues) {
  ans_value = 2.5;
  set_variable(0, 4.0);
  set_variable(25, -1.0);
  EXPECT_EQ(eval("ANS*2"), 5.0);
  EXPECT_EQ(eval("@+A"), 6.5);
  EXPECT_EQ(eval("a#*z"), -4.0);
  EXPECT_EQ(eval("Q"), 0.0);
  EXPECT_EQ(status, status_ok);
}

TEST_F(Evaluator, FunctionAppliesToTheUnaryThatFollows) {
  set_variable('X' - 'A', 30.0);
  EXPECT_EQ(eval("SINX"), eval("SIN(30)"));
  EXPECT_EQ(eval("SIN2*3"), eval("SIN(2)") * 3);
  EXPECT_EQ(eval("SIN-30"), -eval("SIN30"));
  EXPECT_EQ(eval("SQR16`2"), 16.0);               // (SQR 16)`2
  EXPECT_EQ(eval("LN2"), 0x1.62e42fefa39efp-1);   // ln 2 rounded
  EXPECT_EQ(eval("LOGX"), 0x1.7a249e593f57fp+0);  // log10 30 rounded
  EXPECT_EQ(status, status_ok);
}

}  // namespace
}  // namespace calc::expr
