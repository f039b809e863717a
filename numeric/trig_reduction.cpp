// numeric/trig_reduction.cpp: x - k pi/2 by Payne and Hanek's method, in integers.
//
// x = m 2^e with m < 2^53 whole. With 2/pi = sum of b_i 2^-i (i >= 1),
// x 2/pi = sum of m b_i 2^(e-i); the terms with e - i >= 2 are multiples of 4,
// which change neither k mod 4 nor the fraction, so only the bits from i = e - 1
// on matter. A window of n words of them, W = the bits i = e-1 .. e+64n-2 read as
// an integer, gives P = m W mod 2^(64n) = (x 2/pi mod 4) 2^(64n-2) short of the
// bits beyond the window: their part is below m < 2^53 units of P's last bit, an
// error below 2^(55-64n) in x 2/pi. P's top two bits are k mod 4 before rounding,
// the rest the fraction.
//
// The nearest a double x >= 1 comes to a multiple of pi/2 is
// |x 2/pi - k| >= 2^-61.54 (closest_approach_log2, found by continued fractions
// by the table script), so with n words the fraction keeps a relative error below
// 2^(55 - 64n + 61.54): 2^-139 for the four words of the fast paths' reduction,
// and about 64 words' worth more than the ball's words for the accurate paths'.
#include "numeric/trig_reduction.h"

#include <bit>
#include <cstdint>

#include "numeric/constants.h"
#include "numeric/ieee754.h"
#include "numeric/trig_tables.h"
#include "numeric/wide.h"

namespace calc::numeric::trig {
namespace {

using u64 = std::uint64_t;

constexpr int fast_window = 4;
constexpr int max_window = mp::max_words + 2;

// A four-word fraction's magnitude is at least 2^(254 - 61.54) units: its top
// word is never zero, and the omitted bits' 2^53 units are far below it.
static_assert(254 + closest_approach_log2 > 192.0);

// The 64 bits of 2/pi of weight 2^-start down to 2^-(start+63), for start > -128;
// the bits of weight 2^0 and above are 0.
u64 window_word(int start) {
  // Bit i (weight 2^-i, i >= 1) is bit 63 - (i-1) mod 64 of word (i-1) / 64;
  // 128 added keeps the division on nonnegative numbers.
  const int position = start - 1 + 128;
  const int index = position / 64 - 2;
  const int offset = position % 64;
  const auto word = [](int i) -> u64 { return i >= 0 && i < two_over_pi_words ? two_over_pi_bits[i] : 0; };
  const u64 first = word(index);
  if (offset == 0) return first;
  return (first << offset) | (word(index + 1) >> (64 - offset));
}

// The rounded quadrant and the signed fraction of x 2/pi for x >= 1/2: p gets
// |G| in n words, least significant first, with x 2/pi = k + G 2^-(64n-2) (short
// of the omitted bits); the result is true when G < 0.
bool reduce_words(double x, int n, u64* p, int& quadrant) {
  const auto [m, e] = ieee754::split(x);  // x normal: m in [2^52, 2^53)

  // P = m W mod 2^(64n); m < 2^53 keeps every high half and its carry in 64 bits.
  u64 carry = 0;
  for (int w = 0; w < n; ++w) {
    const Wide product = multiply_wide(m, window_word(e - 1 + 64 * (n - 1 - w)));
    const u64 low = product.low + carry;
    carry = product.high + (low < carry ? 1 : 0);
    p[w] = low;
  }

  // Adding one half rounds k to nearest: the top two bits are then k mod 4 and the
  // rest is G + 2^(64n-3), in [0, 2^(64n-2)).
  const u64 half = u64{1} << 61;
  p[n - 1] += half;
  quadrant = static_cast<int>(p[n - 1] >> 62);
  const bool negative = (p[n - 1] & half) == 0;
  p[n - 1] &= half - 1;
  if (negative) {
    // |G| = 2^(64n-3) - f for the rest f below 2^(64n-3).
    u64 borrow = 0;
    for (int w = 0; w < n - 1; ++w) {
      const u64 v = p[w];
      p[w] = 0 - v - borrow;
      borrow = (v != 0 || borrow != 0) ? 1 : 0;
    }
    p[n - 1] = half - p[n - 1] - borrow;
  }
  return negative;
}

}  // namespace

// |G| >= 2^192 (see the assertion above) lies in four words with the top one
// nonzero, below 2^61. Its top 106 bits make a double-double g, within 2^-105
// relative of |G| 2^-254; the omitted bits of 2/pi add 2^-139. Times pi/2 as a
// double-double (within 2^-107.6 relative) by dd_mul (7u^2 = 2^-103.2): in all,
// z is within 2^-102.7 |z| of x - k pi/2.
Reduced reduce(double x) {
  u64 p[fast_window];
  int quadrant = 0;
  const bool negative = reduce_words(x, fast_window, p, quadrant);
  const int shift = std::countl_zero(p[3]);  // 3 to 63
  const u64 top = (p[3] << shift) | (p[2] >> (64 - shift));
  const u64 next = (p[2] << shift) | (p[1] >> (64 - shift));
  // top's leading bit has weight 2^(255 - shift) in G, so 2^(1 - shift) in g.
  const double scale = ieee754::power_of_two(-51 - shift);
  const double hi = static_cast<double>(top >> 11) * scale;
  const double lo = static_cast<double>(((top & 0x7FF) << 42) | (next >> 22)) * (scale * 0x1p-53);
  const DoubleDouble g = fast_two_sum(hi, lo);
  DoubleDouble z = dd_mul(g, DoubleDouble{pio2_hi, pio2_lo});
  if (negative) z = {-z.hi, -z.lo};
  return {z, quadrant};
}

mp::Ball reduce_ball(double x, int words, int& quadrant) {
  const int n = words + 2;
  u64 p[max_window];
  const bool negative = reduce_words(x, n, p, quadrant);
  // |G| >= 2^(64n - 2 - 61.54): the top word is nonzero, below 2^61.
  const int shift = std::countl_zero(p[n - 1]);
  mp::Number g{};
  g.words = words;
  g.negative = negative;
  for (int i = 0; i < words; ++i) {
    const int from = n - 1 - i;
    g.word[static_cast<std::size_t>(words - 1 - i)] = (p[from] << shift) | (p[from - 1] >> (64 - shift));
  }
  // The kept bits' lowest has weight 2^(128 - shift) in G, so 2^(130 - shift - 64n)
  // in g; what lies below it is under one such unit, and the omitted bits of 2/pi
  // under 2^53 units of G's last bit.
  g.exponent = 130 - shift - 64 * n;
  const mp::Radius rad = mp::radius_add(mp::radius_power(g.exponent), mp::radius_power(55 - 64 * n));
  const mp::Ball half_pi = mp::scale(mp::ball_constant(pi_constant, words), -1);
  return mp::multiply(mp::Ball{g, rad}, half_pi);
}

}  // namespace calc::numeric::trig
