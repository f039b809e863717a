// numeric/decimal.cpp: exact leading decimal digits of a double. A double is
// m * 2^e; for magnitudes from about 1e-14 to 1e38 the digits come from 128-bit
// integer arithmetic, elsewhere from a big-integer expansion of the whole value.
#include "numeric/decimal.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace calc::numeric {
namespace {

__extension__ typedef unsigned __int128 u128;

constexpr int max_count = 19;

template <std::size_t N>
constexpr std::array<u128, N> powers_of(unsigned base) {
  std::array<u128, N> powers{};
  u128 p = 1;
  for (auto& entry : powers) {
    entry = p;
    p *= base;
  }
  return powers;
}

// 10^38 and 5^55 are the largest powers below 2^128.
constexpr auto pow10 = powers_of<39>(10);
constexpr auto pow5 = powers_of<56>(5);

// 10^n for 0 <= n <= 19.
std::uint64_t ten_to(int n) {
  return static_cast<std::uint64_t>(pow10[static_cast<std::size_t>(n)]);
}

int bit_width(std::uint64_t n) { return static_cast<int>(std::bit_width(n)); }

int bit_width(u128 n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  if (high != 0) return 64 + bit_width(high);
  return bit_width(static_cast<std::uint64_t>(n));
}

// With 2^b <= |x| < 2^(b+1), the first digit's exponent is floor(b log10 2) or one
// more. For |b| <= 1100, b log10 2 stays at least 4e-4 from any integer but 0, far
// more than the error of this product, so the floor is exact.
int exponent_guess(int binary_exponent) {
  return static_cast<int>(std::floor(binary_exponent * 0.30102999566398119521));
}

// floor(m * 2^e / 10^t) with 128-bit integers, t = guess - count + 1, then
// corrected when the guess was one too low. False when the numbers would not fit.
bool leading_fast(std::uint64_t m, int e, int count, LeadingDigits& out) {
  const int width = bit_width(m);
  int exponent = exponent_guess(width - 1 + e);
  const int t = exponent - count + 1;
  u128 r = 0;
  if (t <= 0) {
    // m * 2^e * 10^s = m * 5^s * 2^(s + e)
    const int s = -t;
    if (s >= static_cast<int>(pow5.size())) return false;
    const u128 five_s = pow5[static_cast<std::size_t>(s)];
    if (width + bit_width(five_s) > 128) return false;
    const u128 n = u128{m} * five_s;
    const int shift = s + e;
    if (shift >= 0) {
      if (shift >= 128 - bit_width(n)) return false;
      r = n << shift;
    } else {
      if (shift <= -128) return false;
      r = n >> -shift;
    }
  } else if (e >= 0) {
    if (width + e > 128 || t >= static_cast<int>(pow10.size())) return false;
    r = (u128{m} << e) / pow10[static_cast<std::size_t>(t)];
  } else {
    // |x| >= 10^t > 1 here, so the whole part m >> -e loses nothing the floor keeps.
    if (-e >= 64 || t > max_count) return false;
    r = (m >> -e) / ten_to(t);
  }
  const auto c = static_cast<std::size_t>(count);
  while (r >= pow10[c]) {  // the first digit lies one place higher than guessed
    r /= 10;
    ++exponent;
  }
  if (r < pow10[c - 1]) return false;  // cannot happen with an exact guess
  out = {static_cast<std::uint64_t>(r), exponent};
  return true;
}

// Little-endian base 10^9 limbs, enough for m * 5^1074 (767 digits).
constexpr std::uint32_t limb_base = 1000000000;
constexpr int max_limbs = 90;

struct BigDecimal {
  std::array<std::uint32_t, max_limbs> limb{};
  int size = 0;

  void multiply(std::uint64_t factor) {  // factor <= 2^32
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      const std::uint64_t v = limb[static_cast<std::size_t>(i)] * factor + carry;
      limb[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v % limb_base);
      carry = v / limb_base;
    }
    while (carry != 0) {
      limb[static_cast<std::size_t>(size++)] = static_cast<std::uint32_t>(carry % limb_base);
      carry /= limb_base;
    }
  }
};

int decimal_width(std::uint32_t n) {
  int width = 1;
  while (n >= 10) {
    n /= 10;
    ++width;
  }
  return width;
}

// |x| = n * 10^-k, with n = m * 2^e (k = 0) or n = m * 5^-e (k = -e), written out.
LeadingDigits leading_exact(std::uint64_t m, int e, int count) {
  BigDecimal n;
  for (; m != 0; m /= limb_base) {
    n.limb[static_cast<std::size_t>(n.size++)] = static_cast<std::uint32_t>(m % limb_base);
  }
  int k = 0;
  if (e >= 0) {
    for (; e >= 32; e -= 32) n.multiply(std::uint64_t{1} << 32);
    n.multiply(std::uint64_t{1} << e);
  } else {
    k = -e;
    constexpr std::uint64_t five_13 = 1220703125;  // 5^13
    int left = k;
    for (; left >= 13; left -= 13) n.multiply(five_13);
    n.multiply(static_cast<std::uint64_t>(pow5[static_cast<std::size_t>(left)]));
  }
  const int top_width = decimal_width(n.limb[static_cast<std::size_t>(n.size - 1)]);
  const int exponent = top_width + 9 * (n.size - 1) - 1 - k;

  std::uint64_t digits = 0;
  int produced = 0;
  for (int i = n.size - 1; i >= 0 && produced < count; --i) {
    const int width = i == n.size - 1 ? top_width : 9;
    const std::uint32_t value = n.limb[static_cast<std::size_t>(i)];
    const int take = width <= count - produced ? width : count - produced;
    digits = digits * ten_to(take) + value / ten_to(width - take);
    produced += take;
  }
  digits *= ten_to(count - produced);
  return {digits, exponent};
}

constexpr std::array<double, 23> exact_tens = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 1.79769313486231e308 is the largest 15-digit number up to the largest double.
constexpr std::uint64_t largest_digits = 179769313486231;
constexpr int largest_scale = 294;

}  // namespace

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

LeadingDigits leading_digits(double x, int count) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const auto biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  // Dropping the binary zeros at the end lets more values take the fast path.
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  e += zeros;

  LeadingDigits result{};
  if (leading_fast(m, e, count, result)) return result;
  return leading_exact(m, e, count);
}

}  // namespace calc::numeric
