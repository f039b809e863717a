// numeric/pow_core.h: how pow's exponent stands to the integers, which its special
// cases and its accurate path both ask.
#pragma once

#include <bit>
#include <cstdint>

#include "numeric/form.h"

namespace calc::numeric {
inline namespace CALC_FORM {

// How y stands to the integers: 0 not an integer, 1 an odd integer, 2 an even one.
inline int integer_kind(double y) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(y) & ~(std::uint64_t{1} << 63);
  const auto biased = static_cast<int>(bits >> 52);
  if (biased > 1075) return 2;              // |y| >= 2^53 (or infinite: not odd)
  if (biased < 1023) return 0;              // 0 < |y| < 1
  const int fraction_bits = 1075 - biased;  // 0..52 bits below the units
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  if ((significand & ((std::uint64_t{1} << fraction_bits) - 1)) != 0) return 0;
  return ((significand >> fraction_bits) & 1) != 0 ? 1 : 2;
}

}  // namespace CALC_FORM
}  // namespace calc::numeric
