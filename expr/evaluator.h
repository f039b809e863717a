// expr/evaluator.h: evaluation of an expression as it is parsed.
#pragma once
#include <cstdint>
#include <string_view>

namespace calc::expr {

/// Evaluates a folded expression. On success status stays 0 and the value is
/// returned; otherwise status holds the error number and the value is meaningless.
/// An empty text is 0.
double evaluate_line(std::string_view text);

/// The bitwise word of a value: truncated toward zero, the low 32 bits of that whole
/// number in two's complement.
std::uint32_t bitwise_word(double v);

}  // namespace calc::expr
