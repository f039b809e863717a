// tests/reference/exact_decimal.cpp: exact decimal expansion with big integers in
// base 10^9, and the two roundings done on the resulting digit string.
#include "tests/reference/exact_decimal.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace calc::reference {
namespace {

// A natural number in base 10^9, least significant limb first, no leading zero limb.
using Natural = std::vector<std::uint32_t>;
constexpr std::uint64_t limb_base = 1000000000;
constexpr int limb_digits = 9;

// The largest exponents of two and five that a double's expansion needs:
// 2^971 * m for the largest doubles, 5^1074 * m for the smallest.
constexpr int max_power_of_two = 971;
constexpr int max_power_of_five = 1074;

Natural natural_of(std::uint64_t n) {
  Natural result;
  for (; n != 0; n /= limb_base) result.push_back(static_cast<std::uint32_t>(n % limb_base));
  return result;
}

Natural product(const Natural& a, const Natural& b) {
  Natural result(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::uint64_t carry = 0;
    for (std::size_t j = 0; j < b.size(); ++j) {
      // At most (10^9 - 1) + (10^9 - 1)^2 + (10^9 - 1) < 2^64.
      const std::uint64_t cell = result[i + j] + std::uint64_t{a[i]} * b[j] + carry;
      result[i + j] = static_cast<std::uint32_t>(cell % limb_base);
      carry = cell / limb_base;
    }
    result[i + b.size()] = static_cast<std::uint32_t>(carry);
  }
  while (!result.empty() && result.back() == 0) result.pop_back();
  return result;
}

// base^0 .. base^count, each from the one before.
std::vector<Natural> powers(std::uint64_t base, int count) {
  std::vector<Natural> table;
  table.reserve(static_cast<std::size_t>(count) + 1);
  table.push_back(natural_of(1));
  const Natural factor = natural_of(base);
  for (int k = 1; k <= count; ++k) table.push_back(product(table.back(), factor));
  return table;
}

const Natural& power_of_two(int k) {
  static const std::vector<Natural> table = powers(2, max_power_of_two);
  return table[static_cast<std::size_t>(k)];
}

const Natural& power_of_five(int k) {
  static const std::vector<Natural> table = powers(5, max_power_of_five);
  return table[static_cast<std::size_t>(k)];
}

std::string decimal_text(const Natural& n) {
  if (n.empty()) return "0";
  std::string text = std::to_string(n.back());
  for (std::size_t i = n.size() - 1; i-- > 0;) {
    const std::string limb = std::to_string(n[i]);
    text.append(static_cast<std::size_t>(limb_digits) - limb.size(), '0');
    text += limb;
  }
  return text;
}

void strip_trailing_zeros(std::string& digits) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
}

}  // namespace

ExactDecimal exact_decimal(double x) {
  // |x| = m * 2^e with m below 2^53.
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m == 0) return {};

  // e >= 0: the integer m * 2^e. e < 0: m * 2^e = (m * 5^-e) / 10^-e, so the digits
  // of m * 5^-e with the point moved -e places to the left.
  const Natural n = product(e >= 0 ? power_of_two(e) : power_of_five(-e), natural_of(m));
  ExactDecimal result;
  result.digits = decimal_text(n);
  result.exponent = static_cast<int>(result.digits.size()) - 1 + (e < 0 ? e : 0);
  strip_trailing_zeros(result.digits);
  return result;
}

ExactDecimal round_at(const ExactDecimal& value, int place) {
  const int kept = value.exponent - place + 1;  // digits at 10^place and above
  if (kept >= static_cast<int>(value.digits.size())) return value;
  if (kept < 0) return {};  // below a tenth of the place: far from half of it

  ExactDecimal result;
  result.exponent = value.exponent;
  result.digits = value.digits.substr(0, static_cast<std::size_t>(kept));
  if (value.digits[static_cast<std::size_t>(kept)] >= '5') {
    std::size_t i = result.digits.size();
    while (i > 0 && result.digits[i - 1] == '9') result.digits[--i] = '0';
    if (i == 0) {
      result.digits.insert(result.digits.begin(), '1');  // 99.95 -> 100.0
      ++result.exponent;
    } else {
      ++result.digits[i - 1];
    }
  }
  strip_trailing_zeros(result.digits);
  if (result.digits.empty()) return {};
  return result;
}

double round15(double x) {
  const ExactDecimal exact = exact_decimal(x);
  if (exact.digits.empty()) return 0.0;
  const int place = exact.exponent >= 0 ? exact.exponent - 14 : -15;
  const ExactDecimal rounded = round_at(exact, place);
  if (rounded.digits.empty()) return 0.0;

  // glibc's strtod rounds correctly; beyond the largest double it answers infinity.
  std::string text =
      rounded.digits.substr(0, 1) + "." + rounded.digits.substr(1) + "e" + std::to_string(rounded.exponent);
  double magnitude = std::strtod(text.c_str(), nullptr);
  if (std::isinf(magnitude)) magnitude = DBL_MAX;
  return std::signbit(x) ? -magnitude : magnitude;
}

std::string decimal_field(double x) {
  std::string text;
  const ExactDecimal exact = exact_decimal(x);
  if (exact.digits.empty()) {
    text.push_back('0');
  } else {
    const ExactDecimal rounded = round_at(exact, exact.exponent - 11);  // 12 digits
    const std::string& digits = rounded.digits;
    const int exponent = rounded.exponent;
    if (std::signbit(x)) text.push_back('-');
    if (exponent < -4 || exponent >= 12) {
      text += digits[0];
      if (digits.size() > 1) text.append(1, '.').append(digits, 1);
      text += exponent < 0 ? "E-" : "E+";
      const std::string power = std::to_string(std::abs(exponent));
      if (power.size() < 2) text += '0';
      text += power;
    } else if (exponent < 0) {
      text.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    } else {
      const auto whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        text.append(digits).append(whole - digits.size(), '0');
      } else {
        text.append(digits, 0, whole).append(1, '.').append(digits, whole);
      }
    }
  }
  if (text.size() < 22) text.insert(0, 22 - text.size(), ' ');
  return text + " ";
}

}  // namespace calc::reference
