// numeric/functions.h: the fourteen functions of the expression language.
#pragma once
#include <array>
#include <string_view>

#include "core/table.h"

namespace calc::numeric {

using FunctionHandler = double (*)(double);
using Function = CommandEntry<FunctionHandler>;

inline constexpr int function_count = 14;

/// Rows ABS ... TAN sorted by name, codes 1 to 14.
extern const std::array<Function, function_count> function_table;

/// The row whose name begins `name`: its code and name length, or 0 and 0.
TableMatch find_function(std::string_view name);

/// Sets status 3, an arithmetic error, for EXP beyond the largest double, a power
/// that is not finite (a pole, a negative base with a fractional exponent, an
/// overflow) and a COS, SIN or TAN argument beyond 2^27 radians.
void math_error_hook();

}  // namespace calc::numeric
