// numeric/decimal.cpp: exact leading decimal digits of a double. A double is
// m * 2^e; for magnitudes from about 1e-14 to 1e38 the digits come from 128-bit
// integer arithmetic (numeric/wide.h), elsewhere from a big-integer expansion of
// the whole value.
#include "numeric/decimal.h"

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "numeric/ieee754.h"
#include "numeric/wide.h"

namespace calc::numeric {
namespace {

using u64 = std::uint64_t;

constexpr int max_count = 19;

// 10^0 to 10^19, the largest power of ten below 2^64.
constexpr std::array<u64, max_count + 1> pow10 = [] {
  std::array<u64, max_count + 1> powers{};
  u64 p = 1;
  for (auto& entry : powers) {
    entry = p;
    p *= 10;
  }
  return powers;
}();

// 5^0 to 5^55, the largest power of five below 2^128; from 5^28 on they need
// both halves.
constexpr std::array<Wide, 56> pow5 = [] {
  std::array<Wide, 56> powers{};
  Wide p{0, 1};
  for (auto& entry : powers) {
    entry = p;
    const Wide low = multiply_wide(p.low, 5);
    p = {p.high * 5 + low.high, low.low};
  }
  return powers;
}();
constexpr int largest_narrow_five = 27;  // 5^27 < 2^64 < 5^28

// 10^n for 0 <= n <= 19.
u64 ten_to(int n) { return pow10[static_cast<std::size_t>(n)]; }

int bit_width(u64 n) { return static_cast<int>(std::bit_width(n)); }

int bit_width(Wide n) { return n.high != 0 ? 64 + bit_width(n.high) : bit_width(n.low); }

// n * 2^shift and floor(n / 2^shift), 0 <= shift < 128; the first with no bits
// lost at the top.
Wide shift_left(Wide n, int shift) {
  if (shift >= 64) return {n.low << (shift - 64), 0};
  if (shift == 0) return n;
  return {(n.high << shift) | (n.low >> (64 - shift)), n.low << shift};
}

Wide shift_right(Wide n, int shift) {
  if (shift >= 64) return {0, n.high >> (shift - 64)};
  if (shift == 0) return n;
  return {n.high >> shift, (n.low >> shift) | (n.high << (64 - shift))};
}

// floor(n / divisor) for 0 < divisor < 2^63 (a power of five here): the high half
// divided on its own, the rest with the divisor shifted up until its top bit is
// set, as divide_wide asks.
Wide divide(Wide n, u64 divisor) {
  const u64 high = n.high / divisor;
  const u64 rest = n.high % divisor;
  const int shift = std::countl_zero(divisor);
  u64 remainder = 0;
  const u64 low =
      divide_wide((rest << shift) | (n.low >> (64 - shift)), n.low << shift, divisor << shift, remainder);
  return {high, low};
}

// floor(n / 10) for n below 10 * 2^64, in two 32-bit steps: the quotient fits 64
// bits.
u64 divide_by_ten(Wide n) {
  const u64 upper = (n.high << 32) | (n.low >> 32);
  const u64 lower = ((upper % 10) << 32) | (n.low & 0xFFFFFFFFu);
  return ((upper / 10) << 32) | (lower / 10);
}

// With 2^b <= |x| < 2^(b+1), the first digit's exponent is floor(b log10 2) or one
// more. For |b| <= 1100, b log10 2 stays at least 4e-4 from any integer but 0, far
// more than the error of this product, so the floor is exact.
int exponent_guess(int binary_exponent) {
  return static_cast<int>(std::floor(binary_exponent * 0.30102999566398119521));
}

// floor(m * 2^e / 10^t) with 128-bit integers, t = guess - count + 1, then
// corrected when the guess was one too low. False when the numbers would not fit.
bool leading_fast(u64 m, int e, int count, LeadingDigits& out) {
  const int width = bit_width(m);
  int exponent = exponent_guess(width - 1 + e);
  const int t = exponent - count + 1;
  Wide r{0, 0};
  if (t <= 0) {
    // m * 2^e * 10^s = m * 5^s * 2^(s + e)
    const int s = -t;
    if (s >= static_cast<int>(pow5.size())) return false;
    const Wide five_s = pow5[static_cast<std::size_t>(s)];
    if (width + bit_width(five_s) > 128) return false;
    Wide n = multiply_wide(m, five_s.low);
    n.high += m * five_s.high;  // no carry out: the product is below 2^128
    const int shift = s + e;
    if (shift >= 0) {
      if (shift >= 128 - bit_width(n)) return false;
      r = shift_left(n, shift);
    } else {
      if (shift <= -128) return false;
      r = shift_right(n, -shift);
    }
  } else if (e >= 0) {
    // m * 2^e / 10^t = m * 2^(e - t) / 5^t, with 5^t in 64 bits (t <= 27 covers
    // every count from 12 up).
    if (width + e > 128 || t > largest_narrow_five) return false;
    const u64 five_t = pow5[static_cast<std::size_t>(t)].low;
    if (e >= t) {
      r = divide(shift_left({0, m}, e - t), five_t);
    } else {
      r.low = (m / five_t) >> (t - e);  // floor(floor(a / b) / c) = floor(a / (b c))
    }
  } else {
    // |x| >= 10^t > 1 here, so the whole part m >> -e loses nothing the floor keeps.
    if (-e >= 64 || t > max_count) return false;
    r.low = (m >> -e) / ten_to(t);
  }
  // r < 10^(count + 1), below 2^67: r >= 10^count when the first digit lies one
  // place higher than guessed.
  if (r.high != 0 || r.low >= ten_to(count)) {
    if (r.high >= 10) return false;  // cannot happen
    r.low = divide_by_ten(r);
    ++exponent;
    if (r.low >= ten_to(count)) return false;  // cannot happen
  }
  if (r.low < ten_to(count - 1)) return false;  // cannot happen with an exact guess
  out = {r.low, exponent};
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
    n.multiply(pow5[static_cast<std::size_t>(left)].low);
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

constexpr std::array<double, 23> exact_tens = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 1.79769313486231e308 is the largest 15-digit number up to the largest double.
constexpr std::uint64_t largest_digits = 179769313486231;
constexpr int largest_scale = 294;

}  // namespace

double nearest_double(std::uint64_t q, int scale) {
  // q and 10^|scale| are both exact doubles here, so one operation rounds
  // correctly: where the compiler evaluates double operations in double
  // (FLT_EVAL_METHOD 0), not in wider registers that round twice.
  if constexpr (FLT_EVAL_METHOD == 0) {
    if (scale >= 0 && scale < static_cast<int>(exact_tens.size())) {
      return static_cast<double>(q) * exact_tens[static_cast<std::size_t>(scale)];
    }
    if (scale < 0 && -scale < static_cast<int>(exact_tens.size())) {
      return static_cast<double>(q) / exact_tens[static_cast<std::size_t>(-scale)];
    }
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
  // Dropping the binary zeros at the end lets more values take the fast path.
  const ieee754::Dyadic d = ieee754::split_odd(x);

  LeadingDigits result{};
  if (leading_fast(d.significand, d.exponent, count, result)) return result;
  return leading_exact(d.significand, d.exponent, count);
}

}  // namespace calc::numeric
