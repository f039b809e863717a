// numeric/decimal.h: exact leading decimal digits of a double.
#pragma once
#include <cstdint>

namespace calc::numeric {

/// The first `count` significant digits of |x|, truncated (not rounded), as one
/// integer of exactly `count` digits, and the decimal exponent of the first digit:
/// |x| = 0.d1d2... * 10^(exponent + 1), so 123.9 with count 3 gives {123, 2}.
struct LeadingDigits {
  std::uint64_t digits;
  int exponent;
};

/// x is finite and nonzero; 1 <= count <= 19. Exact for every double.
LeadingDigits leading_digits(double x, int count);

/// The double nearest q * 10^scale, for q <= 10^15: one exact operation when
/// |scale| <= 22, else strtod; beyond the largest double it gives the largest one,
/// without raising the overflow flag.
double nearest_double(std::uint64_t q, int scale);

}  // namespace calc::numeric
