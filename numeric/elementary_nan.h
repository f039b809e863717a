// numeric/elementary_nan.h: the NaNs the elementary routines give, made from bits so
// that every CPU gives the same ones (hardware operations on NaNs differ in the
// payload and sign they keep).
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/form.h"

namespace calc::numeric {
inline namespace CALC_FORM {

/// A NaN argument made quiet, its sign and payload kept.
inline double quiet_nan(double x) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) | (std::uint64_t{1} << 51));
}

/// The NaN a routine makes itself (sin of an infinity, log of a negative number):
/// positive and quiet, with no payload.
inline constexpr double default_nan = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});

}  // namespace CALC_FORM
}  // namespace calc::numeric
