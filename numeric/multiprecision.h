// numeric/multiprecision.h: ball arithmetic in binary floating point of 4 to 16
// 64-bit words, for the accurate paths of the elementary functions.
//
// A ball is a midpoint and a radius: the exact value the computation stands for
// lies within the radius of the midpoint. Every operation widens the radius by
// what its own truncation and its operands' radii can contribute, so a result's
// radius bounds all rounding errors of the computation that made it. What the
// caller must add itself is the error of an approximation (the remainder of a
// truncated series), with add_error. A ball whose every point rounds to the same
// double gives the correctly rounded result (round_ball).
#pragma once

#include <array>
#include <cstdint>

namespace calc::numeric::mp {

using u64 = std::uint64_t;

/// The precisions: every ball of one computation has the same word count.
inline constexpr int min_words = 4;
inline constexpr int max_words = 16;

/// An upper bound on an error: m * 2^e with m in [0.5, 1), or 0 when m is 0.
struct Radius {
  double m;
  int e;
};

/// (-1)^negative * significand * 2^exponent. The significand has `words` 64-bit
/// words, least significant first, with the top bit of the last word set; or it is
/// zero (every word 0).
struct Number {
  std::array<u64, max_words> word;
  int words;
  int exponent;  // the weight of the significand's lowest bit
  bool negative;
};

/// The exact value lies in [mid - rad, mid + rad].
struct Ball {
  Number mid;
  Radius rad;
};

/// A constant held to 1280 bits: floor(|c| * 2^-exponent), least significant word
/// first, top bit of the last word set. It differs from c by less than one unit
/// of its last bit, which taking it at 1024 bits or fewer covers.
inline constexpr int constant_words = 20;
struct Constant {
  std::array<u64, constant_words> word;
  int exponent;
};

// --- radii ---------------------------------------------------------------------

/// 2^e.
Radius radius_power(int e);
/// a + b and a * b, rounded upwards.
Radius radius_add(Radius a, Radius b);
Radius radius_mul(Radius a, Radius b);
/// An upper bound on |mid| + rad.
Radius magnitude(const Ball& x);
/// A lower bound on the distance of the ball from 0: |mid| - rad, or 0 when the
/// ball contains 0.
Radius lower_magnitude(const Ball& x);
/// True when a < b surely (a and b are bounds; false also when unsure).
bool radius_less(Radius a, Radius b);

// --- balls ---------------------------------------------------------------------

/// The double x exactly (radius 0), with the given word count.
Ball ball(double x, int words);
/// c (with the given sign) to the given word count, radius one unit of its last bit.
Ball ball_constant(const Constant& c, int words, bool negative = false);

bool is_zero(const Number& x);
/// True when every point of the ball is > 0 (or < 0).
bool surely_positive(const Ball& x);
bool surely_negative(const Ball& x);

Ball negate(Ball x);
Ball absolute(Ball x);
/// x * 2^k exactly.
Ball scale(Ball x, int k);
/// Widens the radius by e: for an approximation error the caller has bounded.
Ball add_error(Ball x, Radius e);

Ball add(const Ball& a, const Ball& b);
Ball subtract(const Ball& a, const Ball& b);
Ball multiply(const Ball& a, const Ball& b);
Ball square(const Ball& a);
/// a * k and a / k for a whole number k from 1 to 2^64 - 1.
Ball multiply(const Ball& a, u64 k);
Ball divide(const Ball& a, u64 k);
/// a / b; b must not contain 0 (else the result's radius is infinite).
Ball divide(const Ball& a, const Ball& b);
/// The square root of a >= 0 (a ball reaching below 0 is taken from 0 up).
Ball square_root(const Ball& a);

/// The double nearest mid (ties to even, subnormals and infinities included).
double nearest(const Number& x);
/// The double nearest mid, for steering a computation (which k, which branch).
double approximate(const Ball& x);

/// True, with the double in `out`, when every point of the ball rounds to the same
/// double (to nearest, ties to even, subnormal results included, beyond the
/// largest double an infinity). A ball of radius 0 on a midpoint rounds to even.
bool round_ball(const Ball& x, double& out);

// --- series --------------------------------------------------------------------
//
// The accurate paths sum a power series term by term and stop once what is left is
// too small to matter. The ball sum_series returns contains the series' exact
// value, by two facts. Each term is a ball that contains the exact term (the step
// computes it in balls from the one before), and add keeps every rounding error in
// the sum's radius. And the terms never added sum to at most the bound of the step
// that stopped, which add_error puts into the radius. That bound is the caller's
// to prove for its own series: an alternating series whose terms fall in magnitude
// leaves a remainder below the first term it leaves out (Remainder::from_term);
// terms that fall at least by a ratio q < 1 leave at most |t| q / (1 - q) after a
// term t (Remainder::after_term). A bound taken from a term's or a power's ball by
// magnitude bounds every point of the ball, the exact value included. The sum
// stops at the first bound surely below `small`, which the caller chooses far
// below the result's last bit; the terms must fall for it to be reached.

/// What a series step's bound covers.
enum class Remainder : std::uint8_t {
  from_term,   // the step's term and every one after it: the sum stops before the term
  after_term,  // the terms after the step's term: the term is added, then the sum may stop
};

/// One step of a series: the next term, with its sign, and a bound on the
/// remainder as `Remainder` says.
struct SeriesStep {
  Ball term;
  Radius remainder;
};

/// first + term_1 + term_2 + ..., with step(n) giving term_n and its bound (n from
/// 1; a step may keep its own state, such as the last power, between calls), until
/// a bound falls surely below `small`; that bound is then added to the radius.
template <class Step>
Ball sum_series(Ball first, Step step, Radius small, Remainder covers) {
  Ball sum = first;
  for (u64 n = 1;; ++n) {
    const SeriesStep s = step(n);
    if (covers == Remainder::after_term) sum = add(sum, s.term);
    if (radius_less(s.remainder, small)) return add_error(sum, s.remainder);
    if (covers == Remainder::from_term) sum = add(sum, s.term);
  }
}

/// Ziv's loop: evaluate(words) at 4, 8 and 16 words until its ball rounds to one
/// double. A function whose exact value at a double argument is never a midpoint
/// between two doubles ends there; the last midpoint's nearest double is the
/// answer should it not.
template <class Evaluate>
double round_accurately(Evaluate evaluate) {
  Ball last{};
  for (int words = min_words; words <= max_words; words *= 2) {
    last = evaluate(words);
    double out;
    if (round_ball(last, out)) return out;
  }
  return nearest(last.mid);
}

}  // namespace calc::numeric::mp
