// expr/variables.h: the 26 variables A to Z.
#pragma once
#include <cstdint>

namespace calc::expr {

inline constexpr int variable_count = 26;

/// Allocates the zero-filled store. An allocation that fails ends the program as
/// every other does (platform::out_of_memory).
void create_variables();

/// Releases the store; it is absent afterwards.
void destroy_variables();

/// Stores value at index 0 (A) to 25 (Z): 0, or -1 for any other index.
int set_variable(int index, double value);

/// The value at index 0 to 25; any other index gives 0 with status 2, and an absent
/// store (before create_variables or after destroy_variables) gives 0 with status 5.
double get_variable(int index);

}  // namespace calc::expr
