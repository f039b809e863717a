// expr/evaluator.cpp: recursive descent that computes as it parses. Each level
// returns 0 at once while status is set, and only status reports an error.
#include "expr/evaluator.h"

#include <cmath>

#include "core/state.h"
#include "expr/scanner.h"
#include "numeric/elementary.h"
#include "numeric/extended.h"
#include "numeric/functions.h"

namespace calc::expr {
namespace {

double parse_or();

// A binary operation with 64-bit mantissas, rounded to double at once. Invalid,
// divide-by-zero and overflow raised by it (overflow shows in the rounding) end
// the line with error 3.
double arithmetic(char op, double a, double b) {
  numeric::Rounded r{};
  switch (op) {
    case '+': r = numeric::extended_add(a, b); break;
    case '-': r = numeric::extended_subtract(a, b); break;
    case '*': r = numeric::extended_multiply(a, b); break;
    default: r = numeric::extended_divide(a, b); break;
  }
  if (r.faults != 0) status = status_arith;
  return r.value;
}

// Takes the next token where an operand must follow; at none, status 2 unless an
// earlier step of the line has set its code already.
bool take_operand_token() {
  if (next_token() != 0) return true;
  if (status == status_ok) status = status_syntax;
  return false;
}

double as_word_value(std::uint32_t w) { return static_cast<double>(w); }

double power_of(double x, double y) {
  if (x == 0.0 && y == 0.0) {
    status = status_arith;
    return 0.0;
  }
  const double r = numeric::elementary::pow(x, y);
  // A pole, a negative base with a fractional exponent, or a result beyond range.
  if (!std::isfinite(r)) numeric::math_error_hook();
  return r;
}

double call_function(std::uint8_t code, double x) {
  if (code >= 1 && code <= numeric::function_count) {
    return numeric::function_table[code - 1u].handler(x);
  }
  status = status_syntax;  // a stray operator in operand position
  return 0.0;
}

double parse_unary();

// primary = number | "(" or [ ")" ] | function unary
double parse_primary() {
  if (status != status_ok) return 0.0;
  switch (token_kind) {
    case token_number: {
      const double v = token_value;
      next_token();
      return v;
    }
    case token_end: return 0.0;  // an empty text, or an operand missing at the end
    case '(': {
      if (!take_operand_token()) return 0.0;
      const double v = parse_or();
      if (token_kind == ')') {
        next_token();
      } else if (token_kind != token_end && status == status_ok) {
        status = status_syntax;  // something other than ")" where it closes
      }
      return v;  // at the end of the text the parenthesis closes by itself
    }
    default: {
      const std::uint8_t code = token_kind;
      if (!take_operand_token()) return 0.0;
      const double x = parse_unary();
      return call_function(code, x);
    }
  }
}

// unary = ( "-" | "+" | "~" ) unary | primary
double parse_unary() {
  if (status != status_ok) return 0.0;
  switch (token_kind) {
    case '~': {
      if (!take_operand_token()) return 0.0;
      return as_word_value(~bitwise_word(parse_unary()));
    }
    case '-': {
      if (!take_operand_token()) return 0.0;
      return -parse_unary();
    }
    case '+': {
      if (!take_operand_token()) return 0.0;
      return parse_unary();
    }
    default: return parse_primary();
  }
}

// power = unary [ "`" unary ]: one power at most, a second back quote is left over.
double parse_power() {
  if (status != status_ok) return 0.0;
  double left = parse_unary();
  if (token_kind == '`') {
    if (!take_operand_token()) return left;
    const double right = parse_unary();
    left = power_of(left, right);
  }
  return left;
}

// product = power { ( "*" | "/" | "%" ) power }
double parse_product() {
  if (status != status_ok) return 0.0;
  double left = parse_power();
  while (token_kind == '*' || token_kind == '/' || token_kind == '%') {
    const auto op = static_cast<char>(token_kind);
    if (!take_operand_token()) break;
    const double right = parse_power();
    if (op == '*') {
      left = arithmetic('*', left, right);
    } else if (right == 0.0) {
      status = status_arith;  // division or remainder by zero
      left = 0.0;
    } else if (op == '/') {
      left = arithmetic('/', left, right);
    } else {
      left = std::fmod(left, right);  // exact, with the sign of left
    }
  }
  return left;
}

// sum = product { ( "+" | "-" ) product }
double parse_sum() {
  if (status != status_ok) return 0.0;
  double left = parse_product();
  while (token_kind == '+' || token_kind == '-') {
    const auto op = static_cast<char>(token_kind);
    if (!take_operand_token()) break;
    const double right = parse_product();
    left = arithmetic(op, left, right);
  }
  return left;
}

// The three bitwise levels: level = tighter { operator tighter }, on 32-bit words.
template <double (*tighter)(), char op>
double parse_bitwise() {
  if (status != status_ok) return 0.0;
  double left = tighter();
  while (token_kind == static_cast<std::uint8_t>(op)) {
    if (!take_operand_token()) break;
    const std::uint32_t a = bitwise_word(left);
    const std::uint32_t b = bitwise_word(tighter());
    const std::uint32_t w = op == '&' ? (a & b) : op == '^' ? (a ^ b) : (a | b);
    left = as_word_value(w);
  }
  return left;
}

double parse_and() { return parse_bitwise<parse_sum, '&'>(); }
double parse_xor() { return parse_bitwise<parse_and, '^'>(); }
double parse_or() { return parse_bitwise<parse_xor, '|'>(); }

}  // namespace

std::uint32_t bitwise_word(double v) {
  // An overflow or a failed power leaves an infinity or NaN behind it; the line
  // already ends with error 3, so the word only has to be defined.
  if (!std::isfinite(v)) return 0;
  // fmod is exact: the low 32 bits of the whole number survive, with its sign.
  const double low = std::fmod(std::trunc(v), 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(low));
}

double evaluate_line(std::string_view text) {
  token_kind = token_end;
  token_value = 0.0;
  start_scan(text);
  const double v = parse_or();
  if (token_kind == token_end) return v;
  if (status == status_ok) status = status_syntax;  // a token that no level took
  return 0.0;
}

}  // namespace calc::expr
