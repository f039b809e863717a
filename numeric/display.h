// numeric/display.h: the result line, in decimal and in the hexadecimal form of
// the integer display mode.
#pragma once
#include <cstddef>

namespace calc::numeric {

/// Writes the whole result line for a finite x to the console, "\r\n" included.
/// Reads int_mode; changes no state.
void print_result(double x);

/// The decimal field: x as "%22.12G " prints it, but with the 13th significant digit
/// rounding the 12th half away from zero. Writes the 23 or more characters to out
/// (room for 32) and returns their number.
std::size_t format_decimal_field(double x, char* out);

}  // namespace calc::numeric
