// numeric/round15.cpp: rounding to 15 places on the exact decimal expansion, half
// away from zero, and back to the nearest double.
#include "numeric/round15.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "numeric/decimal.h"

namespace calc::numeric {
namespace {

// clang-format off
constexpr std::array<std::uint64_t, 16> integer_tens = {
    1,          10,          100,          1000,          10000,          100000,
    1000000,    10000000,    100000000,    1000000000,    10000000000,    100000000000,
    1000000000000, 10000000000000, 100000000000000, 1000000000000000};
// clang-format on

}  // namespace

double round15(double x) {
  if (!(std::fabs(x) >= round15_least)) return 0.0;
  return round15(x, leading_digits(x, 16));
}

double round15(double x, const LeadingDigits& lead) {
  std::uint64_t q = lead.digits;
  int scale = 0;  // power of ten of the last digit kept
  if (lead.exponent >= 0) {
    scale = lead.exponent - 14;  // 15 significant digits
  } else {
    // 15 decimal places: keep the digits down to the 16th place, the one that rounds.
    q /= integer_tens[static_cast<std::size_t>(-1 - lead.exponent)];
    scale = -15;
  }
  // Half away from zero on the exact expansion: the first dropped digit decides.
  const bool round_up = q % 10 >= 5;
  q = q / 10 + (round_up ? 1 : 0);
  if (q == 0) return 0.0;

  const double result = nearest_double(q, scale);
  return std::signbit(x) ? -result : result;
}

}  // namespace calc::numeric
