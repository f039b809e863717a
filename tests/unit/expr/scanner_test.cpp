// Folding and the tokens of numbers, hexadecimal literals and names.
#include "expr/scanner.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "core/state.h"
#include "expr/evaluator.h"
#include "expr/variables.h"

namespace calc::expr {
namespace {

TEST(FoldLine, RemovesWhiteSpaceAndFoldsLettersOnly) {
  struct Case {
    std::string in, out;
  };
  // clang-format off
  const Case cases[] = {
      {"a = 5", "A=5"},
      {"sin 30", "SIN30"},
      {" \t\v\f\r\n", ""},
      {std::string("a\0b", 3), std::string("A\0B", 3)},  // NUL is a character
      {"x\xE9y", "X\xE9Y"},                               // no locale folding
      {"hex u", "HEXU"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    text.resize(fold_line(text.data(), text.size()));
    EXPECT_EQ(text, c.out);
  }
}

class Scanner : public testing::Test {
 protected:
  void SetUp() override {
    reset_state();
    create_variables();
  }
  void TearDown() override { destroy_variables(); }

  // The value of a text that is a single token, or NaN with the status on error.
  double read(const std::string& text) {
    status = status_ok;
    const double v = evaluate_line(text);
    return status == status_ok ? v : std::numeric_limits<double>::quiet_NaN();
  }
};

struct NumberCase {
  const char* text;
  double value;  // NaN: error 2; infinity: error 3
};

constexpr double bad = std::numeric_limits<double>::quiet_NaN();
constexpr double too_large = std::numeric_limits<double>::infinity();

void check(const NumberCase& c, double got, std::int16_t code) {
  SCOPED_TRACE(c.text);
  if (std::isnan(c.value)) {
    EXPECT_EQ(code, status_syntax);
  } else if (std::isinf(c.value)) {
    EXPECT_EQ(code, status_arith);
  } else {
    EXPECT_EQ(code, status_ok);
    EXPECT_EQ(got, c.value);
  }
}

TEST_F(Scanner, DecimalNumbers) {
  // clang-format off
  const NumberCase cases[] = {
      {"0", 0},         {"0.5", 0.5},       {".5", 0.5},    {"012", 12},
      {"1E3", 1000},    {"1E-3", 0.001},    {"1.5E+2", 150}, {"0E5", 0},
      {"5.", 5},        {".", 0},           {"1.E2", 100},  {"0.1", 0.1},
      {"1E400", too_large}, {"1E-400", 0},  {"123456789012345678", 123456789012345678.0},
      // The range's edges: rounding down to the largest double and underflow to a
      // subnormal or zero are no error; rounding up beyond it is.
      {"1.7976931348623158E308", DBL_MAX}, {"1.7976931348623159E308", too_large},
      {"1E309", too_large}, {"1E4000000000", too_large}, {"0E400", 0},
      {"0.01E311", too_large}, {"1000E305", 1e308},
      {"1E-320", 1e-320},  {"4.9E-324", 4.9406564584124654e-324}, {"2E-324", 0},
      // Malformed as well as too large: the syntax error stands.
      {"1E400.5", bad},    {"1E400E1", bad},  {"1.2.3E400", bad},
      {"0.30000000000000004", 0.30000000000000004},
      {"0.000000000000000000000001", 1e-24},
      {"1E", bad},      {"1E+", bad},       {"1.5E", bad},  {"1.2.3", bad},
      {"1E2E3", bad},   {"1E5.5", bad},     {"1E.5", bad},  {".E5", bad},
      {"..", bad},      {"1E-", bad},
  };
  // clang-format on
  for (const auto& c : cases) {
    const double got = read(c.text);
    check(c, got, status);
  }
}

TEST_F(Scanner, DecimalValuesAreCorrectlyRounded) {
  // Literals on both sides of the exact short path (15 significant digits, 22
  // decimals) must read as the correctly rounded double, as strtod gives it.
  std::mt19937_64 random(12345);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    const int before = static_cast<int>(random() % 20);
    const int after = static_cast<int>(random() % 26);
    // Leading zeros now and then: they count as digits but not as significant ones.
    if (random() % 4 == 0) text.append(static_cast<std::size_t>(random() % 24), '0');
    for (int d = 0; d < before; ++d) text += static_cast<char>('0' + random() % 10);
    if (after > 0 || text.empty()) text += '.';
    for (int d = 0; d < after; ++d) text += static_cast<char>('0' + random() % 10);
    if (text != "." && random() % 4 == 0) {
      text += 'E';
      text += std::to_string(static_cast<int>(random() % 40) - 20);
    }
    SCOPED_TRACE(text);
    EXPECT_EQ(read(text), std::strtod(text.c_str(), nullptr));
  }
}

TEST_F(Scanner, HexadecimalLiteralsFollowTheMode) {
  const struct {
    std::int16_t mode;
    NumberCase c;
    // clang-format off
  } cases[] = {
      {1, {"0XFF", 255}},
      {1, {"0XFFFFFFFF", -1}},
      {1, {"0X7FFFFFFF", 2147483647}},
      {1, {"0X80000000", -2147483648.0}},
      {1, {"0X0000000F", 15}},
      {1, {"0X100000000", bad}},
      {1, {"0X000000000", bad}},  // leading zeros count
      {1, {"0X", bad}},
      {1, {"0XG", bad}},
      {0, {"0XFFFFFFFF", 4294967295.0}},
      {0, {"0X80000000", 2147483648.0}},
      {0, {"0X100000000", bad}},
      {2, {"0X3FF0000000000000", 1}},
      {3, {"0X4000000000000000", 2}},
      {2, {"0X1", 4.9406564584124654e-324}},
      {2, {"0XBFF0000000000000", -1}},
      {2, {"0X7FEFFFFFFFFFFFFF", DBL_MAX}},
      {2, {"0X7FF0000000000000", bad}},
      {2, {"0XFFF8000000000000", bad}},
      {2, {"0X03FF0000000000000", bad}},  // 17 digits
  };
  // clang-format on
  for (const auto& row : cases) {
    int_mode = row.mode;
    const double got = read(row.c.text);
    check(row.c, got, status);
  }
}

TEST_F(Scanner, NamesAreCutAfterTheNamedValueOrFunction) {
  ans_value = 7;
  set_variable(0, 3);
  // clang-format off
  const NumberCase cases[] = {
      {"A", 3},  {"A#", 3},   {"A##", 3}, {"ANS", 7}, {"@", 7},
      {"PI", 3.141592653589793}, {"AB", bad}, {"PIE", bad}, {"ANSA", bad},
      {"ANSWER", bad}, {"PIA", bad}, {"SIN#", bad}, {"S#IN", bad}, {"XYZ", bad},
      {"DE", bad}, {"QU", bad},
  };
  // clang-format on
  for (const auto& c : cases) {
    const double got = read(c.text);
    check(c, got, status);
  }
}

TEST_F(Scanner, BytesThatBeginNoToken) {
  for (const std::string& text :
       {std::string("\0", 1), std::string("1+\0", 3), std::string("#"), std::string("!"), std::string("="),
        std::string("\x80"), std::string("\xFF"), std::string("1;")}) {
    SCOPED_TRACE(text);
    read(text);
    EXPECT_EQ(status, status_syntax);
  }
}

}  // namespace
}  // namespace calc::expr
