// numeric/round15.cpp: rounding to 15 places on the exact decimal expansion, half
// away from zero, and back to the nearest double.
#include "numeric/round15.h"

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "numeric/decimal.h"

namespace calc::numeric {
namespace {

constexpr std::array<double, 23> exact_tens = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

constexpr std::array<std::uint64_t, 16> integer_tens = {
    1,          10,          100,          1000,          10000,          100000,
    1000000,    10000000,    100000000,    1000000000,    10000000000,    100000000000,
    1000000000000, 10000000000000, 100000000000000, 1000000000000000};

// 1.79769313486231e308 is the largest 15-digit number up to the largest double.
constexpr std::uint64_t largest_digits = 179769313486231;
constexpr int largest_scale = 294;

// The double nearest q * 10^scale, q <= 10^15.
double nearest_double(std::uint64_t q, int scale) {
  // q and 10^|scale| are both exact doubles here, so one operation rounds correctly.
  if (scale >= 0 && scale < static_cast<int>(exact_tens.size())) {
    return static_cast<double>(q) * exact_tens[static_cast<std::size_t>(scale)];
  }
  if (scale < 0 && -scale < static_cast<int>(exact_tens.size())) {
    return static_cast<double>(q) / exact_tens[static_cast<std::size_t>(-scale)];
  }
  // Settled here, not by strtod, so that no overflow flag is ever raised.
  if (scale > largest_scale || (scale == largest_scale && q > largest_digits)) return DBL_MAX;
  std::array<char, 32> text{};
  char* end = std::to_chars(text.data(), text.data() + 20, q).ptr;
  *end++ = 'e';
  std::to_chars(end, text.data() + text.size() - 1, scale);
  return std::strtod(text.data(), nullptr);
}

}  // namespace

double round15(double x) {
  const double magnitude = std::fabs(x);
  // Everything below 5e-16 becomes zero; this bound keeps the tiniest values, whose
  // expansion is long, away from the digit routine.
  if (!(magnitude >= 4e-16)) return 0.0;

  const LeadingDigits lead = leading_digits(magnitude, 16);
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
