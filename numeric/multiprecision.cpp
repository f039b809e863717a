// numeric/multiprecision.cpp: ball arithmetic on 64-bit words.
//
// A significand is an unsigned integer of n words with its top bit set. Sums,
// products and quotients are formed from the words and truncated to n words; each
// truncation that drops a nonzero bit adds a bound on what it dropped to the
// radius. Radii are small floating-point values of their own (a double in
// [0.5, 1) and an int exponent), computed with every double operation followed by
// a factor 1 + 2^-50, which exceeds any rounding error of that operation: they
// only ever err upwards.
#include "numeric/multiprecision.h"

#include <bit>
#include <climits>
#include <cmath>
#include <utility>

#include "numeric/ieee754.h"
#include "numeric/wide.h"

namespace calc::numeric::mp {
namespace {

using Words = std::array<u64, max_words>;

constexpr double up = 1.0 + 0x1p-50;        // a double result times this bounds it from above
constexpr double down = 1.0 - 0x1p-50;      // and times this from below
constexpr int huge_exponent = INT_MAX / 4;  // a radius 2^this stands for "unbounded"

Radius normalised(double v, int e) {
  if (v == 0.0) return {0.0, 0};
  int shift = 0;
  const double m = std::frexp(v, &shift);
  return {m, e + shift};
}

// An upper bound on a 64-bit integer as a double: exact below 2^53, else rounded up.
double upper_double(u64 v) {
  if (v < (u64{1} << 53)) return static_cast<double>(v);
  return std::ldexp(static_cast<double>((v >> 11) + 1), 11);
}

// 1 / a and sqrt(a), rounded towards the side that keeps them bounds.
Radius radius_reciprocal_of_lower(Radius lower) {
  // lower is a lower bound on some |b|; the result bounds 1 / |b| from above.
  if (lower.m == 0.0) return {0.5, huge_exponent};
  return normalised(up / (lower.m * down), -lower.e);
}

Radius radius_sqrt(Radius a, bool upwards) {
  if (a.m == 0.0) return a;
  double m = a.m;
  int e = a.e;
  if ((e & 1) != 0) {
    m *= 2.0;  // exact
    --e;
  }
  const double s = std::sqrt(m) * (upwards ? up : down);
  return normalised(s, e / 2);
}

// --- significands --------------------------------------------------------------

int top_position(const Number& x) { return x.exponent + 64 * x.words - 1; }

// dst = floor(src / 2^shift) over n words; true when a nonzero bit was dropped.
bool shift_right(const Words& src, int n, long shift, Words& dst) {
  dst.fill(0);
  if (shift >= 64L * n) {
    for (int i = 0; i < n; ++i) {
      if (src[static_cast<std::size_t>(i)] != 0) return true;
    }
    return false;
  }
  const int words = static_cast<int>(shift / 64);
  const int bits = static_cast<int>(shift % 64);
  bool dropped = false;
  for (int i = 0; i < words; ++i) dropped = dropped || src[static_cast<std::size_t>(i)] != 0;
  if (bits != 0) dropped = dropped || (src[static_cast<std::size_t>(words)] << (64 - bits)) != 0;
  for (int i = 0; i + words < n; ++i) {
    u64 v = src[static_cast<std::size_t>(i + words)] >> bits;
    if (bits != 0 && i + words + 1 < n) v |= src[static_cast<std::size_t>(i + words + 1)] << (64 - bits);
    dst[static_cast<std::size_t>(i)] = v;
  }
  return dropped;
}

// Shifts x's significand left until its top bit is set (x nonzero).
void normalise_left(Number& x) {
  const int n = x.words;
  int leading = 0;
  int top = n - 1;
  while (top >= 0 && x.word[static_cast<std::size_t>(top)] == 0) {
    --top;
    leading += 64;
  }
  leading += std::countl_zero(x.word[static_cast<std::size_t>(top)]);
  if (leading == 0) return;
  const int words = leading / 64;
  const int bits = leading % 64;
  for (int i = n - 1; i >= 0; --i) {
    const int from = i - words;
    u64 v = from >= 0 ? x.word[static_cast<std::size_t>(from)] << bits : 0;
    if (bits != 0 && from - 1 >= 0) v |= x.word[static_cast<std::size_t>(from - 1)] >> (64 - bits);
    x.word[static_cast<std::size_t>(i)] = v;
  }
  x.exponent -= leading;
}

// Compares significands of the same word count.
int compare_words(const Number& a, const Number& b) {
  for (int i = a.words - 1; i >= 0; --i) {
    const u64 x = a.word[static_cast<std::size_t>(i)], y = b.word[static_cast<std::size_t>(i)];
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

Number zero_number(int words, int exponent, bool negative) {
  Number z{};
  z.words = words;
  z.exponent = exponent;
  z.negative = negative;
  return z;
}

// An upper bound on |x|.
Radius number_magnitude(const Number& x) {
  if (is_zero(x)) return {0.0, 0};
  const u64 top = x.word[static_cast<std::size_t>(x.words - 1)];
  return normalised(upper_double((top >> 11) + 1), x.exponent + 64 * (x.words - 1) + 11);
}

// A lower bound on |x|.
Radius number_lower_magnitude(const Number& x) {
  if (is_zero(x)) return {0.0, 0};
  const u64 top = x.word[static_cast<std::size_t>(x.words - 1)];
  return normalised(static_cast<double>(top >> 11), x.exponent + 64 * (x.words - 1) + 11);
}

Radius radius_div(Radius a, Radius lower_b) { return radius_mul(a, radius_reciprocal_of_lower(lower_b)); }

Ball exact(const Number& x) { return {x, {0.0, 0}}; }

// mid + sign * other.mid, with the radii summed and the truncation added.
Ball add_signed(const Ball& a, const Ball& b, bool flip) {
  Number x = a.mid;
  Number y = b.mid;
  y.negative = y.negative != flip;
  Radius rad = radius_add(a.rad, b.rad);
  if (is_zero(y)) return {x, rad};
  if (is_zero(x)) return {y, rad};
  if (x.exponent < y.exponent) std::swap(x, y);
  const int n = x.words;
  const long shift = static_cast<long>(x.exponent) - y.exponent;
  Words aligned;
  const bool dropped = shift_right(y.word, n, shift, aligned);

  Number r = zero_number(n, x.exponent, x.negative);
  if (x.negative == y.negative) {
    u64 carry = 0;
    for (int i = 0; i < n; ++i) {
      const auto k = static_cast<std::size_t>(i);
      const u64 s = x.word[k] + aligned[k];
      const u64 c1 = s < x.word[k] ? 1 : 0;
      r.word[k] = s + carry;
      carry = c1 + (r.word[k] < s ? 1 : 0);
    }
    bool lost = dropped;
    if (carry != 0) {
      lost = lost || (r.word[0] & 1) != 0;
      for (int i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const u64 next = i + 1 < n ? r.word[k + 1] : carry;
        r.word[k] = (r.word[k] >> 1) | (next << 63);
      }
      ++r.exponent;
    }
    // The aligned operand's dropped part is below one unit of x's last bit, the
    // bit shifted out by a carry one unit more.
    if (lost) rad = radius_add(rad, radius_power(x.exponent + 1));
    return {r, rad};
  }

  // Opposite signs: subtract the smaller magnitude. With shift > 0 the top bit of
  // x lies above every bit of y.
  Words big = x.word;
  Words small = aligned;
  if (shift == 0 && compare_words(x, y) < 0) {
    std::swap(big, small);
    r.negative = y.negative;
  }
  u64 borrow = 0;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const u64 d = big[k] - small[k];
    const u64 b1 = big[k] < small[k] ? 1 : 0;
    r.word[k] = d - borrow;
    borrow = b1 + (d < borrow ? 1 : 0);
  }
  bool all_zero = true;
  for (int i = 0; i < n; ++i) all_zero = all_zero && r.word[static_cast<std::size_t>(i)] == 0;
  if (all_zero) {
    // Exact cancellation (nothing was dropped, as shift is 0): +0.
    return {zero_number(n, x.exponent, false), rad};
  }
  normalise_left(r);
  // The dropped part of the subtrahend is below one unit of x's last bit.
  if (dropped) rad = radius_add(rad, radius_power(x.exponent));
  return {r, rad};
}

// The product's top n words of x * y (both nonzero), with whether bits were dropped.
Number multiply_numbers(const Number& x, const Number& y, bool& dropped) {
  const int n = x.words;
  std::array<u64, 2 * max_words> p{};
  for (int i = 0; i < n; ++i) {
    u64 carry = 0;
    for (int j = 0; j < n; ++j) {
      const Wide w = multiply_wide(x.word[static_cast<std::size_t>(i)], y.word[static_cast<std::size_t>(j)]);
      const auto k = static_cast<std::size_t>(i + j);
      u64 low = w.low + carry;
      u64 high = w.high + (low < carry ? 1 : 0);
      const u64 sum = p[k] + low;
      if (sum < p[k]) ++high;
      p[k] = sum;
      carry = high;
    }
    p[static_cast<std::size_t>(i + n)] = carry;
  }
  Number r = zero_number(n, x.exponent + y.exponent + 64 * n, x.negative != y.negative);
  // Both significands are at least 2^(64n-1): the product's top bit is one of the
  // two highest.
  const bool shifted = (p[static_cast<std::size_t>(2 * n - 1)] >> 63) == 0;
  if (shifted) {
    for (int i = 2 * n - 1; i > 0; --i) {
      p[static_cast<std::size_t>(i)] =
          (p[static_cast<std::size_t>(i)] << 1) | (p[static_cast<std::size_t>(i - 1)] >> 63);
    }
    p[0] <<= 1;
    --r.exponent;
  }
  dropped = false;
  for (int i = 0; i < n; ++i) dropped = dropped || p[static_cast<std::size_t>(i)] != 0;
  for (int i = 0; i < n; ++i) r.word[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i + n)];
  return r;
}

// 1 / x for x nonzero, by Newton's iteration y += y (1 - x y) from the double
// reciprocal; its error is bounded afterwards by whoever uses it.
Number reciprocal(const Number& x) {
  const int n = x.words;
  Number scaled = x;
  scaled.negative = false;
  scaled.exponent = -64 * n;  // in [1/2, 1)
  const double start = 1.0 / nearest(scaled);
  Ball y = ball(start, n);
  const Ball s = exact(scaled);
  const Ball one = ball(1.0, n);
  for (int bits = 50; bits < 64 * n + 8; bits *= 2) {
    const Ball correction = subtract(one, multiply(s, y));
    y = exact(add(y, multiply(y, correction)).mid);
  }
  Number r = y.mid;
  r.exponent -= x.exponent + 64 * n;
  r.negative = x.negative;
  return r;
}

// 1 / sqrt(x) for x > 0 by Newton's iteration r += r (1 - x r^2) / 2.
Number reciprocal_sqrt(const Number& x, int& halved_shift) {
  const int n = x.words;
  Number scaled = x;
  // An even shift puts the value in [1/4, 1).
  int shift = x.exponent + 64 * n;
  if ((shift & 1) != 0) ++shift;
  scaled.exponent -= shift;
  halved_shift = shift / 2;
  const double start = 1.0 / std::sqrt(nearest(scaled));
  Ball r = ball(start, n);
  const Ball s = exact(scaled);
  const Ball one = ball(1.0, n);
  for (int bits = 50; bits < 64 * n + 8; bits *= 2) {
    const Ball correction = subtract(one, multiply(s, square(r)));
    r = exact(add(r, scale(multiply(r, correction), -1)).mid);
  }
  return r.mid;
}

}  // namespace

// --- radii ---------------------------------------------------------------------

Radius radius_power(int e) { return {0.5, e + 1}; }

Radius radius_add(Radius a, Radius b) {
  if (a.m == 0.0) return b;
  if (b.m == 0.0) return a;
  if (a.e < b.e) std::swap(a, b);
  // b below 2^b.e; far below a it is bounded by 2^-60 of a's scale.
  const int gap = a.e - b.e;
  const double small = gap > 60 ? 0x1p-60 : std::ldexp(b.m, -gap);
  return normalised((a.m + small) * up, a.e);
}

Radius radius_mul(Radius a, Radius b) {
  if (a.m == 0.0 || b.m == 0.0) return {0.0, 0};
  if (a.e >= huge_exponent / 2 || b.e >= huge_exponent / 2) return {0.5, huge_exponent};
  return normalised(a.m * b.m * up, a.e + b.e);
}

Radius magnitude(const Ball& x) { return radius_add(number_magnitude(x.mid), x.rad); }

Radius lower_magnitude(const Ball& x) {
  const Radius low = number_lower_magnitude(x.mid);
  if (low.m == 0.0) return {0.0, 0};
  if (x.rad.m == 0.0) return low;
  if (!radius_less(x.rad, low)) return {0.0, 0};
  const int gap = low.e - x.rad.e;  // >= 0 here
  const double r = gap > 60 ? 0x1p-60 : std::ldexp(x.rad.m, -gap);
  const double d = (low.m - r) * down;
  if (d <= 0.0) return {0.0, 0};
  return normalised(d, low.e);
}

bool radius_less(Radius a, Radius b) {
  if (b.m == 0.0) return false;
  if (a.m == 0.0) return true;
  if (a.e != b.e) return a.e < b.e;
  return a.m < b.m;
}

// --- balls ---------------------------------------------------------------------

Ball ball(double x, int words) {
  const bool negative = (ieee754::to_bits(x) & ieee754::sign_bit) != 0;
  Number r = zero_number(words, 0, negative);
  if (x == 0.0) return exact(r);
  const ieee754::Dyadic d = ieee754::split_normalised(x);
  r.word[static_cast<std::size_t>(words - 1)] = d.significand;
  r.exponent = d.exponent - 64 * (words - 1);
  return exact(r);
}

Ball ball_constant(const Constant& c, int words, bool negative) {
  Number r = zero_number(words, c.exponent + 64 * (constant_words - words), negative);
  for (int i = 0; i < words; ++i) {
    r.word[static_cast<std::size_t>(i)] = c.word[static_cast<std::size_t>(constant_words - words + i)];
  }
  // The dropped words and the table's own truncation: below two units of r's last bit.
  return {r, radius_power(r.exponent + 1)};
}

bool is_zero(const Number& x) { return x.word[static_cast<std::size_t>(x.words - 1)] == 0; }

bool surely_positive(const Ball& x) { return !x.mid.negative && lower_magnitude(x).m > 0.0; }

bool surely_negative(const Ball& x) { return x.mid.negative && lower_magnitude(x).m > 0.0; }

Ball negate(Ball x) {
  x.mid.negative = !x.mid.negative;
  return x;
}

Ball absolute(Ball x) {
  x.mid.negative = false;
  return x;
}

Ball scale(Ball x, int k) {
  x.mid.exponent += k;
  if (x.rad.m != 0.0) x.rad.e += k;
  return x;
}

Ball add_error(Ball x, Radius e) {
  x.rad = radius_add(x.rad, e);
  return x;
}

Ball add(const Ball& a, const Ball& b) { return add_signed(a, b, false); }

Ball subtract(const Ball& a, const Ball& b) { return add_signed(a, b, true); }

Ball multiply(const Ball& a, const Ball& b) {
  // |ab - a'b'| <= |a'| rb + |b'| ra + ra rb for a in a' +- ra, b in b' +- rb.
  Radius rad = radius_add(
      radius_add(radius_mul(number_magnitude(a.mid), b.rad), radius_mul(number_magnitude(b.mid), a.rad)),
      radius_mul(a.rad, b.rad));
  if (is_zero(a.mid) || is_zero(b.mid)) {
    return {zero_number(a.mid.words, 0, a.mid.negative != b.mid.negative), rad};
  }
  bool dropped = false;
  const Number r = multiply_numbers(a.mid, b.mid, dropped);
  if (dropped) rad = radius_add(rad, radius_power(r.exponent));
  return {r, rad};
}

Ball square(const Ball& a) { return multiply(a, a); }

Ball multiply(const Ball& a, u64 k) {
  Radius rad = radius_mul(a.rad, normalised(upper_double(k), 0));
  if (is_zero(a.mid) || k == 0) return {zero_number(a.mid.words, 0, a.mid.negative), rad};
  const int n = a.mid.words;
  std::array<u64, max_words + 1> p{};
  u64 carry = 0;
  for (int i = 0; i < n; ++i) {
    const Wide w = multiply_wide(a.mid.word[static_cast<std::size_t>(i)], k);
    const u64 low = w.low + carry;
    carry = w.high + (low < carry ? 1 : 0);
    p[static_cast<std::size_t>(i)] = low;
  }
  p[static_cast<std::size_t>(n)] = carry;
  // Shift right by the top word's width so that n words remain.
  const int s = 64 - std::countl_zero(carry);
  Number r = zero_number(n, a.mid.exponent + s, a.mid.negative);
  bool dropped = false;
  if (s == 0) {
    for (int i = 0; i < n; ++i) r.word[static_cast<std::size_t>(i)] = p[static_cast<std::size_t>(i)];
  } else {
    dropped = (p[0] << (64 - s)) != 0;
    for (int i = 0; i < n; ++i) {
      r.word[static_cast<std::size_t>(i)] =
          (p[static_cast<std::size_t>(i)] >> s) | (p[static_cast<std::size_t>(i + 1)] << (64 - s));
    }
  }
  if (dropped) rad = radius_add(rad, radius_power(r.exponent));
  return {r, rad};
}

Ball divide(const Ball& a, u64 k) {
  Radius rad = radius_div(a.rad, normalised(static_cast<double>(k) * down, 0));
  if (is_zero(a.mid)) return {a.mid, rad};
  const int n = a.mid.words;
  // Q = floor(X * 2^64 / k), as floor(X * 2^(64 + s) / (k * 2^s)) word by word from
  // the top with the divisor's top bit set. X >= 2^(64n-1) and k < 2^64, so Q has
  // n + 1 words and its top bit lies at 64n - 1 or above.
  const int s = std::countl_zero(k);
  const u64 divisor = k << s;
  std::array<u64, max_words + 2> dividend{};
  for (int i = 0; i < n; ++i) {
    const u64 w = a.mid.word[static_cast<std::size_t>(i)];
    dividend[static_cast<std::size_t>(i + 1)] |= s == 0 ? w : w << s;
    if (s != 0) dividend[static_cast<std::size_t>(i + 2)] |= w >> (64 - s);
  }
  std::array<u64, max_words + 2> q{};
  u64 remainder = 0;
  for (int i = n + 1; i >= 0; --i) {
    const auto j = static_cast<std::size_t>(i);
    q[j] = divide_wide(remainder, dividend[j], divisor, remainder);
  }
  // Q's top word q[n] is nonzero; r = Q / 2^t with t = its width keeps n words.
  const int t = 64 - std::countl_zero(q[static_cast<std::size_t>(n)]);
  Number r = zero_number(n, a.mid.exponent - 64 + t, a.mid.negative);
  bool dropped = remainder != 0;
  if (t == 0) {
    for (int i = 0; i < n; ++i) r.word[static_cast<std::size_t>(i)] = q[static_cast<std::size_t>(i)];
  } else if (t == 64) {
    dropped = dropped || q[0] != 0;
    for (int i = 0; i < n; ++i) r.word[static_cast<std::size_t>(i)] = q[static_cast<std::size_t>(i + 1)];
  } else {
    dropped = dropped || (q[0] << (64 - t)) != 0;
    for (int i = 0; i < n; ++i) {
      const auto j = static_cast<std::size_t>(i);
      r.word[j] = (q[j] >> t) | (q[j + 1] << (64 - t));
    }
  }
  // Below one unit of Q's last bit from the remainder and below one unit of r's
  // last bit from the bits shifted out: two units of r's last bit at most.
  if (dropped) rad = radius_add(rad, radius_power(r.exponent + 1));
  return {r, rad};
}

Ball divide(const Ball& a, const Ball& b) {
  const Radius b_lower = lower_magnitude(b);
  if (b_lower.m == 0.0 || is_zero(b.mid)) return {zero_number(a.mid.words, 0, false), {0.5, huge_exponent}};
  const Number y = reciprocal(b.mid);
  // q = a' y; 1/b' - y = e / b' with e = 1 - b' y.
  Ball q = multiply(exact(a.mid), exact(y));
  const Ball e = subtract(ball(1.0, a.mid.words), multiply(exact(b.mid), exact(y)));
  const Radius a_mid = number_magnitude(a.mid);
  const Radius b_mid_lower = number_lower_magnitude(b.mid);
  // |a/b - a'/b'| <= ra / |b| + |a'| rb / (|b| |b'|), and |a'/b' - a' y| <= |a'| |e| / |b'|.
  Radius error = radius_div(a.rad, b_lower);
  error = radius_add(error, radius_div(radius_div(radius_mul(a_mid, b.rad), b_lower), b_mid_lower));
  error = radius_add(error, radius_div(radius_mul(a_mid, magnitude(e)), b_mid_lower));
  return add_error(q, error);
}

Ball square_root(const Ball& a) {
  const int n = a.mid.words;
  if (is_zero(a.mid) || a.mid.negative) {
    // The ball reaches 0: all that is known is a bound.
    return {zero_number(n, 0, false), radius_sqrt(a.rad, true)};
  }
  int halved = 0;
  const Number r = reciprocal_sqrt(a.mid, halved);
  Number scaled = a.mid;
  scaled.exponent -= 2 * halved;
  Ball s = multiply(exact(scaled), exact(r));  // sqrt of the scaled value
  s.mid.exponent += halved;
  s = exact(s.mid);
  // |sqrt(a') - s| = |a' - s^2| / (sqrt(a') + s) <= |a' - s^2| / s.
  const Ball residual = subtract(exact(a.mid), square(s));
  const Radius s_lower = number_lower_magnitude(s.mid);
  Radius error = radius_div(magnitude(residual), s_lower);
  // |sqrt(a) - sqrt(a')| <= ra / sqrt(min(a, a')) <= ra / sqrt(a' - ra).
  if (a.rad.m != 0.0) {
    const Radius lower = lower_magnitude(a);
    if (lower.m == 0.0) return {s.mid, radius_add(error, radius_sqrt(magnitude(a), true))};
    error = radius_add(error, radius_div(a.rad, radius_sqrt(lower, false)));
  }
  return add_error(s, error);
}

double nearest(const Number& x) {
  const double sign = x.negative ? -1.0 : 1.0;
  if (is_zero(x)) return sign * 0.0;
  // The top word (its top bit set) and whether any word below it is nonzero decide
  // the rounding: the top word holds 64 bits, more than the 53 of a double.
  const int top = x.words - 1;
  bool sticky = false;
  for (int i = 0; i < top; ++i) sticky = sticky || x.word[static_cast<std::size_t>(i)] != 0;
  return sign * ieee754::round_dyadic(x.word[static_cast<std::size_t>(top)],
                                      x.exponent + 64 * std::int64_t{top}, sticky);
}

double approximate(const Ball& x) { return nearest(x.mid); }

bool round_ball(const Ball& x, double& out) {
  if (x.rad.m == 0.0) {
    out = nearest(x.mid);
    return true;
  }
  if (is_zero(x.mid) || x.rad.e >= huge_exponent / 2) return false;
  const int n = x.mid.words;
  const int p = top_position(x.mid);
  const int kept = p >= -1022 ? 53 : p + 1075;
  // The weight of the last bit of the double |mid| rounds to; below 2^-1075 the
  // result is 0 or the smallest subnormal, whose unit is 2^-1074.
  const int lowest = kept > 0 ? p - kept + 1 : -1074;
  // Within a quarter unit of its double the ball rounds to it unless it reaches a
  // midpoint: near mid only the one above |mid| truncated to that unit.
  if (!radius_less(x.rad, radius_power(lowest - 2))) return false;
  Number midpoint = zero_number(n, x.mid.exponent, false);
  if (kept > 0) {
    const int from = lowest - x.mid.exponent;  // the unit's bit in the significand
    midpoint.word = x.mid.word;
    for (int bit = 0; bit < from; ++bit) {
      midpoint.word[static_cast<std::size_t>(bit / 64)] &= ~(u64{1} << (bit % 64));
    }
    midpoint.word[static_cast<std::size_t>((from - 1) / 64)] |= u64{1} << ((from - 1) % 64);
  } else {
    midpoint.word[static_cast<std::size_t>(n - 1)] = u64{1} << 63;  // 2^-1075
    midpoint.exponent = -1075 - (64 * n - 1);
  }
  Number magnitude_of_mid = x.mid;
  magnitude_of_mid.negative = false;
  const Ball distance = subtract(exact(magnitude_of_mid), exact(midpoint));
  if (!radius_less(x.rad, lower_magnitude(distance))) return false;
  out = nearest(x.mid);
  return true;
}

}  // namespace calc::numeric::mp
