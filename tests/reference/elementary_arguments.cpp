// tests/reference/elementary_arguments.cpp: the argument families of each routine
// and the table of exact cases.
#include "tests/reference/elementary_arguments.h"

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string>

#include "numeric/extended.h"
#include "tests/reference/elementary_mpfr.h"

namespace calc::reference {
namespace {

using u64 = std::uint64_t;

constexpr u64 mantissa_mask = (u64{1} << 52) - 1;

// The largest k with k * pi/2 below 2^27: the end of the calculator's radians.
constexpr double last_calculator_multiple = 85445659;
// 7.69e9 degrees is about 2^27 radians.
constexpr double largest_degrees = 7.69e9;

// The draws below come one after another, never two as the arguments or operands of
// one call or operator, whose order each compiler chooses: the reference table made
// from them is then the same from every compiler.
u64 below(Random& rng, u64 n) { return rng() % n; }
double uniform(Random& rng) { return static_cast<double>(rng() >> 11) * 0x1p-53; }
double uniform(Random& rng, double lo, double hi) { return lo + (hi - lo) * uniform(rng); }
bool coin(Random& rng) { return (rng() & 1) != 0; }
bool chance(Random& rng, int percent) { return below(rng, 100) < static_cast<u64>(percent); }
double signed_randomly(Random& rng, double x) { return coin(rng) ? -x : x; }

// A whole number in [0, 2^bits) for bits uniform in [0, max_bits]: every order of
// magnitude equally often.
u64 spread(Random& rng, int max_bits) {
  const int bits = static_cast<int>(below(rng, static_cast<u64>(max_bits) + 1));
  return bits == 0 ? 0 : rng() >> (64 - bits);
}

// A positive double of a binade e uniform in [lo, hi] (-1022 to 1023), random
// significand.
double in_binades(Random& rng, int lo, int hi) {
  const int e = lo + static_cast<int>(below(rng, static_cast<u64>(hi - lo + 1)));
  return double_of(static_cast<u64>(e + 1023) << 52 | (rng() & mantissa_mask));
}

// Magnitude 2^t for t uniform in [lo, hi].
double exp2_uniform(Random& rng, double lo, double hi) { return std::exp2(uniform(rng, lo, hi)); }

// The double `steps` places above (below, for negative steps) the positive x.
double step(double x, std::int64_t steps) {
  const std::int64_t bits = static_cast<std::int64_t>(bits_of(x)) + steps;
  return double_of(static_cast<u64>(std::clamp<std::int64_t>(bits, 0, 0x7FF0000000000000)));
}

// x moved by a number of places spread over [0, 2^max_bits), either way.
double near(Random& rng, double x, int max_bits) {
  const auto steps = static_cast<std::int64_t>(spread(rng, max_bits));
  return step(x, coin(rng) ? steps : -steps);
}

// x moved by at most `places` places either way.
double near_by(Random& rng, double x, int places) {
  return step(x, static_cast<std::int64_t>(below(rng, 2 * static_cast<u64>(places) + 1)) - places);
}

double any_binade(Random& rng) {
  const u64 exponent = 1 + below(rng, 2046);
  return signed_randomly(rng, double_of(exponent << 52 | (rng() & mantissa_mask)));
}

double subnormal(Random& rng) {
  constexpr double edges[] = {0x1p-1074, 0x0.fffffffffffffp-1022, 0x1p-1022, 0x1.0000000000001p-1022,
                              0x1p-1073};
  if (chance(rng, 10)) return signed_randomly(rng, edges[below(rng, std::size(edges))]);
  return signed_randomly(rng, double_of(1 + below(rng, mantissa_mask)));
}

// clang-format off
constexpr double specials[] = {
    0.0, -0.0, INFINITY, -INFINITY, 1.0, -1.0, 0.5, -0.5, 2.0, -2.0, 3.0, -3.0, 2.5, -2.5,
    DBL_MAX, -DBL_MAX, 0x1p-1074, -0x1p-1074, 0x1p-1022, -0x1p-1022,
    std::bit_cast<double>(u64{0x7FF8000000000000}), std::bit_cast<double>(u64{0x7FF8000000000001}),
    std::bit_cast<double>(u64{0xFFF80000000ABCDE}), std::bit_cast<double>(u64{0x7FF0000000000001}),
    std::bit_cast<double>(u64{0xFFF4000000000000}), std::bit_cast<double>(u64{0x7FFFFFFFFFFFFFFF})};

double special(Random& rng) {
  if (chance(rng, 80)) return specials[below(rng, std::size(specials))];
  return any_binade(rng);
}

// The double nearest ln(factor * 2^k).
double nearest_log_of_power_of_two(int k, double factor) {
  MpfrNumber value(256);
  mpfr_set_d(value.get(), factor, MPFR_RNDN);
  mpfr_mul_2si(value.get(), value.get(), k, MPFR_RNDN);
  mpfr_log(value.get(), value.get(), MPFR_RNDN);
  return mpfr_get_d(value.get(), MPFR_RNDN);
}

// exp's thresholds: past the largest double (ln of the midpoint 2^1024 - 2^970),
// into the subnormals (ln 2^-1022), to the smallest subnormal (ln 2^-1074) and to
// zero (ln 2^-1075, half the smallest subnormal).
struct Thresholds {
  double overflow = nearest_log_of_power_of_two(1024, 1 - 0x1p-54);
  double subnormal = nearest_log_of_power_of_two(-1022, 1);
  double smallest = nearest_log_of_power_of_two(-1074, 1);
  double zero = nearest_log_of_power_of_two(-1075, 1);
};
// clang-format on

const Thresholds& thresholds() {
  static const Thresholds values;
  return values;
}

// --- sin, cos, tan ---------------------------------------------------------------

Arguments trig_binades(Random& rng) { return {any_binade(rng), 0}; }
Arguments trig_calculator_range(Random& rng) { return {signed_randomly(rng, in_binades(rng, -30, 26)), 0}; }
Arguments trig_subnormals(Random& rng) { return {subnormal(rng), 0}; }
Arguments any_specials(Random& rng) { return {special(rng), 0}; }
Arguments trig_tiny(Random& rng) { return {signed_randomly(rng, in_binades(rng, -60, -8)), 0}; }

// The double nearest k pi/2 and its neighbours: a few places away, or up to 2^20.
double around_half_pi_multiple(Random& rng, double k) {
  const double x = nearest_to_half_pi_multiple(k);
  if (chance(rng, 50)) return x;
  if (chance(rng, 60)) return near_by(rng, x, 3);
  return near(rng, x, 20);
}

Arguments trig_half_pi_multiples(Random& rng) {
  const double k = std::max(1.0, std::round(exp2_uniform(rng, 0, std::log2(last_calculator_multiple))));
  return {signed_randomly(rng, around_half_pi_multiple(rng, k)), 0};
}

// Multiples beyond 2^27 radians up to the largest double; k is whole (every double
// from 2^52 on is).
Arguments trig_large_half_pi_multiples(Random& rng) {
  const double k = std::floor(exp2_uniform(rng, std::log2(last_calculator_multiple), 1023.3));
  return {signed_randomly(rng, around_half_pi_multiple(rng, k)), 0};
}

// The doubles closest to multiples of pi/2 in each binade, and their neighbours.
Arguments trig_closest_multiples(Random& rng) {
  static const std::vector<double> closest = closest_to_half_pi_multiples(4);
  const double x = closest[below(rng, closest.size())];
  return {signed_randomly(rng, near_by(rng, x, 2)), 0};
}

double to_radians(double degrees) { return numeric::extended_degrees_to_radians(degrees).value; }

// Degrees near multiples of 90 up to 7.69e9, as the calculator converts them.
Arguments trig_right_angles(Random& rng) {
  const double k = chance(rng, 5) ? 0 : std::round(exp2_uniform(rng, 0, std::log2(largest_degrees / 90)));
  double degrees = 90 * k;
  if (chance(rng, 30)) {
    degrees = degrees == 0 ? double_of(spread(rng, 62)) : near(rng, degrees, 30);
  } else if (chance(rng, 40)) {
    const int shift = static_cast<int>(below(rng, 60));
    degrees += signed_randomly(rng, std::ldexp(uniform(rng), -shift));
  }
  return {to_radians(signed_randomly(rng, degrees)), 0};
}

Arguments trig_degrees(Random& rng) {
  const double degrees = chance(rng, 50)
                             ? uniform(rng, -largest_degrees, largest_degrees)
                             : signed_randomly(rng, exp2_uniform(rng, -30, std::log2(largest_degrees)));
  return {to_radians(degrees), 0};
}

// The fast path's reduced argument uniform in every quadrant: x = k pi/2 + z for
// k below 2^20 (now and then 0) and z uniform over [-pi/4, pi/4], or z = j/256 + t
// with j uniform over the table's offsets and t over [-1/512, 1/512], the part the
// polynomials take.
Arguments trig_reduced_range(Random& rng) {
  constexpr double half_pi = 0x1.921fb54442d18p+0;
  const double k = chance(rng, 10) ? 0 : static_cast<double>(below(rng, u64{1} << 20));
  double z = 0;
  if (coin(rng)) {
    z = uniform(rng, -half_pi / 2, half_pi / 2);
  } else {
    const double j = static_cast<double>(below(rng, 202));  // 201/256 < pi/4 < 202/256
    z = signed_randomly(rng, j / 256 + uniform(rng, -0x1p-9, 0x1p-9));
  }
  return {signed_randomly(rng, k * half_pi + z), 0};
}

// clang-format off
constexpr ArgumentClass trig_classes[] = {
    {"binades", 14, trig_binades},
    {"calculator range", 14, trig_calculator_range},
    {"subnormals", 3, trig_subnormals},
    {"specials", 2, any_specials},
    {"tiny", 5, trig_tiny},
    {"near k pi/2", 15, trig_half_pi_multiples},
    {"near k pi/2 beyond 2^27", 5, trig_large_half_pi_multiples},
    {"closest to k pi/2 per binade", 5, trig_closest_multiples},
    {"degrees near k 90", 17, trig_right_angles},
    {"degrees", 12, trig_degrees},
    {"reduced range", 8, trig_reduced_range},
};
// clang-format on

// --- asin, acos ----------------------------------------------------------------

Arguments inverse_binades(Random& rng) { return {any_binade(rng), 0}; }
Arguments arc_unit_interval(Random& rng) {
  return {chance(rng, 50) ? uniform(rng, -1, 1) : signed_randomly(rng, in_binades(rng, -60, -1)), 0};
}
// 1 - j 2^-53 for j spread up to 2^50, and now and then just above 1.
Arguments arc_near_one(Random& rng) {
  const double x = chance(rng, 5) ? step(1.0, static_cast<std::int64_t>(below(rng, 4)))
                                  : step(1.0, -static_cast<std::int64_t>(spread(rng, 50)));
  return {signed_randomly(rng, x), 0};
}
Arguments arc_near_half(Random& rng) { return {signed_randomly(rng, near(rng, 0.5, 45)), 0}; }
Arguments inverse_subnormals(Random& rng) { return {subnormal(rng), 0}; }
Arguments inverse_tiny(Random& rng) { return {signed_randomly(rng, in_binades(rng, -80, -20)), 0}; }

// Uniform over each of the fast path's intervals: |x| in [0, 1/2], where the
// series is taken at |x|, and |x| = 1 - 2 y^2 with y uniform in [0, 1/2], where it
// is taken at y = sqrt((1 - |x|)/2).
Arguments arc_reduced_range(Random& rng) {
  if (coin(rng)) return {signed_randomly(rng, uniform(rng, 0, 0.5)), 0};
  const double y = uniform(rng, 0, 0.5);
  return {signed_randomly(rng, 1 - 2 * y * y), 0};
}

// clang-format off
constexpr ArgumentClass arc_classes[] = {
    {"binades", 10, inverse_binades},      {"[-1, 1]", 32, arc_unit_interval},
    {"near 1", 20, arc_near_one},          {"near 1/2", 10, arc_near_half},
    {"subnormals", 5, inverse_subnormals}, {"tiny", 13, inverse_tiny},
    {"specials", 2, any_specials},         {"reduced range", 8, arc_reduced_range},
};
// clang-format on

// --- atan ----------------------------------------------------------------------

Arguments atan_moderate(Random& rng) { return {signed_randomly(rng, in_binades(rng, -30, 30)), 0}; }
Arguments atan_near_one(Random& rng) { return {signed_randomly(rng, near(rng, 1.0, 48)), 0}; }
Arguments atan_huge(Random& rng) { return {signed_randomly(rng, in_binades(rng, 25, 1023)), 0}; }

// Uniform over the fast path's two intervals: t = |x| in [0, 1], and t = 1/|x| in
// (0, 1] for |x| above 1.
Arguments atan_reduced_range(Random& rng) {
  const bool inverse = coin(rng);
  const double t = uniform(rng, 0, 1);
  const double x = inverse && t > 0 ? 1 / t : t;
  return {signed_randomly(rng, x), 0};
}

// clang-format off
constexpr ArgumentClass atan_classes[] = {
    {"binades", 27, inverse_binades}, {"moderate", 20, atan_moderate},
    {"near 1", 10, atan_near_one},    {"subnormals", 5, inverse_subnormals},
    {"tiny", 13, inverse_tiny},       {"huge", 15, atan_huge},
    {"specials", 2, any_specials},    {"reduced range", 8, atan_reduced_range},
};
// clang-format on

// --- exp -------------------------------------------------------------------------

Arguments exp_range(Random& rng) { return {uniform(rng, -746, 710), 0}; }
Arguments exp_overflow(Random& rng) { return {near(rng, thresholds().overflow, 40), 0}; }
Arguments exp_subnormal_edge(Random& rng) { return {-near(rng, -thresholds().subnormal, 40), 0}; }
Arguments exp_zero_edge(Random& rng) {
  if (chance(rng, 30)) return {uniform(rng, -745.5, -744), 0};
  const double edge = coin(rng) ? thresholds().zero : thresholds().smallest;
  return {-near(rng, -edge, 40), 0};
}
Arguments exp_tiny(Random& rng) { return {signed_randomly(rng, in_binades(rng, -70, -5)), 0}; }
// Near k ln 2, where the result is near a power of two.
Arguments exp_ln2_multiples(Random& rng) {
  const int k = static_cast<int>(below(rng, 2100)) - 1075;
  const double x = std::fabs(nearest_log_of_power_of_two(k, 1));
  const double moved = chance(rng, 60) ? near_by(rng, x, 3) : near(rng, x, 30);
  return {k < 0 ? -moved : moved, 0};
}

// x = k ln2/256 + r with r uniform over the fast path's reduced range
// [-ln2/512, ln2/512] (a little beyond, where k's rounding turns), k small (|x|
// below 11) or anywhere in the finite results' range.
Arguments exp_reduced_range(Random& rng) {
  constexpr double step = 0x1.62e42fefa39efp-9;  // ln2/256
  const double lo = chance(rng, 50) ? -4096 : std::ceil(-745 / step);
  const double hi = lo == -4096 ? 4096 : std::floor(709.7 / step);
  const double k = std::round(uniform(rng, lo, hi));
  const double r = uniform(rng, -step / 2, step / 2) * (1 + 0x1p-10);
  return {k * step + r, 0};
}

// clang-format off
constexpr ArgumentClass exp_classes[] = {
    {"binades", 12, inverse_binades},        {"[-746, 710]", 28, exp_range},
    {"overflow threshold", 8, exp_overflow}, {"subnormal threshold", 8, exp_subnormal_edge},
    {"zero threshold", 8, exp_zero_edge},    {"tiny", 10, exp_tiny},
    {"near k ln 2", 10, exp_ln2_multiples},  {"subnormals", 6, inverse_subnormals},
    {"specials", 2, any_specials},           {"reduced range", 8, exp_reduced_range},
};
// clang-format on

// --- log, log10 ------------------------------------------------------------------

Arguments log_positive(Random& rng) { return {in_binades(rng, -1022, 1023), 0}; }
// 1 + j 2^-52 and 1 - j 2^-53 for j spread up to 2^48.
Arguments log_near_one(Random& rng) {
  const auto j = static_cast<std::int64_t>(1 + spread(rng, 48));
  return {step(1.0, coin(rng) ? j : -j), 0};
}
Arguments log_near_powers_of_two(Random& rng) {
  const int k = static_cast<int>(below(rng, 2046)) - 1022;
  return {near(rng, std::ldexp(1.0, k), 20), 0};
}
// The doubles nearest 10^k (exactly 10^k up to 10^22) and their neighbours.
Arguments log_near_powers_of_ten(Random& rng) {
  const int k = static_cast<int>(below(rng, 632)) - 323;
  const double x = std::strtod(("1e" + std::to_string(k)).c_str(), nullptr);
  return {chance(rng, 50) ? x : near_by(rng, x, 4), 0};
}
Arguments log_largest(Random& rng) { return {step(DBL_MAX, -static_cast<std::int64_t>(spread(rng, 30))), 0}; }
Arguments log_subnormals(Random& rng) {
  const double x = subnormal(rng);
  return {chance(rng, 80) ? std::fabs(x) : x, 0};
}

// x = 2^e m with m uniform over the fast path's reduced range [0.708, 1.416) (a
// little beyond, where e turns), e small or any; more often x = 1 +- d for d in
// [2^-9, 2^-2] (uniform, or uniform in its logarithm), where the polynomial's
// highest terms count most.
Arguments log_reduced_range(Random& rng) {
  if (chance(rng, 60)) {
    const double d = coin(rng) ? uniform(rng, 0x1p-9, 0x1p-2) : exp2_uniform(rng, -9, -2);
    return {coin(rng) ? 1 - d : 1 + d, 0};
  }
  const double m = uniform(rng, 0.705, 1.42);
  const int e =
      chance(rng, 50) ? static_cast<int>(below(rng, 7)) - 3 : static_cast<int>(below(rng, 2046)) - 1022;
  return {std::ldexp(m, e), 0};
}

// clang-format off
constexpr ArgumentClass log_classes[] = {
    {"binades", 15, inverse_binades},
    {"positive", 27, log_positive},
    {"near 1", 15, log_near_one},
    {"near powers of 2", 5, log_near_powers_of_two},
    {"near powers of 10", 13, log_near_powers_of_ten},
    {"near the largest", 5, log_largest},
    {"subnormals", 10, log_subnormals},
    {"specials", 2, any_specials},
    {"reduced range", 8, log_reduced_range},
};
// clang-format on

// --- pow -------------------------------------------------------------------------

// |x| = 2^t with |t * y| mostly inside double's range, so that results are finite.
double base_for(Random& rng, double y) {
  const double reach = std::min(1023.0, 1100.0 / std::max(1.0, std::fabs(y)));
  return exp2_uniform(rng, -reach, reach);
}

// A whole exponent: small, or spread up to 2^62.
double whole_exponent(Random& rng) {
  if (chance(rng, 60)) return static_cast<double>(below(rng, 129)) - 64;
  const double y = std::floor(exp2_uniform(rng, 6, 62));
  return signed_randomly(rng, y);
}

Arguments pow_binades(Random& rng) { return {any_binade(rng), any_binade(rng)}; }
Arguments pow_moderate(Random& rng) {
  const double x = in_binades(rng, -30, 29);
  return {chance(rng, 10) ? -x : x, uniform(rng, -40, 40)};
}
Arguments pow_whole(Random& rng) {
  const double y = whole_exponent(rng);
  const double x = base_for(rng, y);
  return {chance(rng, 30) ? -x : x, y};
}
Arguments pow_half_whole(Random& rng) {
  const double y = static_cast<double>(below(rng, 801)) - 400 + 0.5;
  const double x = base_for(rng, y);
  return {chance(rng, 10) ? -x : x, y};
}
Arguments pow_negative_bases(Random& rng) {
  const double y = whole_exponent(rng);
  return {-base_for(rng, y), y};
}
// x within 2^-7 of 1, y large: results of every size.
Arguments pow_near_one(Random& rng) {
  const auto j = static_cast<std::int64_t>(1 + spread(rng, 45));
  const double x = step(1.0, coin(rng) ? j : -j);
  double y = exp2_uniform(rng, 0, 62);
  if (coin(rng)) y = std::round(y);
  return {x, signed_randomly(rng, y)};
}
// Results near the largest double, near the smallest normal, in the subnormals and
// near the smallest subnormal and half of it.
Arguments pow_range_edges(Random& rng) {
  const double y = signed_randomly(rng, exp2_uniform(rng, -1, 11));
  const double targets[] = {1024, -1022, -1074, -1075, uniform(rng, -1075, -1022)};
  const u64 index = below(rng, std::size(targets));
  const int shift = static_cast<int>(below(rng, 21));
  const double target = targets[index] + std::ldexp(uniform(rng, -1, 1), -shift);
  return {std::exp2(target / y), y};
}
// pow(z^a 2^(a k), b / a) = z^b 2^(b k): exact when z^b has at most 53 bits,
// halfway between two doubles when it has 54 (z odd), inexact beyond.
Arguments pow_exact_powers(Random& rng) {
  const int a = 1 << below(rng, 4);                                               // 1, 2, 4 or 8
  const int z_bits = 1 + static_cast<int>(below(rng, static_cast<u64>(53 / a)));  // z^a fits
  const u64 z = (u64{1} << (z_bits - 1)) | (rng() & ((u64{1} << (z_bits - 1)) - 1)) | 1;
  int b = 1 + static_cast<int>(below(rng, static_cast<u64>(std::max(1, 56 / z_bits))));
  if (chance(rng, 15)) b = -b;
  // k puts the result z^b 2^(b k) at a binade spread over the whole range.
  const double target = uniform(rng, -1074, 1023);
  const int k = static_cast<int>(std::round(target / b - std::log2(static_cast<double>(z))));
  double base = 1;
  for (int i = 0; i < a; ++i) base *= static_cast<double>(z);  // exact: at most 53 bits
  base = std::ldexp(base, a * k);
  return {chance(rng, 10) ? -base : base, static_cast<double>(b) / a};
}
Arguments pow_subnormal_bases(Random& rng) {
  constexpr double exponents[] = {0.5, 1, -1, 2, 1.5, -0.5, 0.25, 3};
  const double x = subnormal(rng);
  const double y = chance(rng, 60) ? exponents[below(rng, std::size(exponents))] : uniform(rng, -2, 2);
  return {chance(rng, 90) ? std::fabs(x) : x, y};
}
Arguments pow_specials(Random& rng) { return {special(rng), special(rng)}; }

// Bases 1 +- d for d in [2^-9, 2^-2], the middle of the logarithm's reduced range,
// with y such that x^y spreads over the exponential's whole range.
Arguments pow_reduced_range(Random& rng) {
  const double d = exp2_uniform(rng, -9, -2);
  const double x = coin(rng) ? 1 - d : 1 + d;
  const double target = uniform(rng, -745, 709.7);
  return {x, target / std::log(x)};
}

// clang-format off
constexpr ArgumentClass pow_classes[] = {
    {"binades", 8, pow_binades},
    {"moderate", 10, pow_moderate},
    {"whole exponents", 10, pow_whole},
    {"half-whole exponents", 8, pow_half_whole},
    {"negative bases", 8, pow_negative_bases},
    {"near 1, large exponents", 12, pow_near_one},
    {"results near the range's edges", 12, pow_range_edges},
    {"exact powers and midpoints", 10, pow_exact_powers},
    {"subnormal bases", 6, pow_subnormal_bases},
    {"specials", 8, pow_specials},
    {"reduced range", 8, pow_reduced_range},
};
// clang-format on

constexpr int total_weight(std::span<const ArgumentClass> classes) {
  int sum = 0;
  for (const ArgumentClass& c : classes) sum += c.weight;
  return sum;
}
static_assert(total_weight(trig_classes) == 100);
static_assert(total_weight(arc_classes) == 100);
static_assert(total_weight(atan_classes) == 100);
static_assert(total_weight(exp_classes) == 100);
static_assert(total_weight(log_classes) == 100);
static_assert(total_weight(pow_classes) == 100);

// --- exact cases -----------------------------------------------------------------

constexpr double nan_of(u64 bits) { return std::bit_cast<double>(bits); }
constexpr double qnan = nan_of(0x7FF8000000000000);  // the NaN a routine makes itself
constexpr double qnan_1 = nan_of(0x7FF8000000000001);
constexpr double snan_1 = nan_of(0x7FF0000000000001);  // comes back as qnan_1
constexpr double qnan_neg = nan_of(0xFFF80000000ABCDE);
constexpr double snan_neg = nan_of(0xFFF4000000000000);
constexpr double qnan_neg_quieted = nan_of(0xFFFC000000000000);
constexpr double half_pi = 0x1.921fb54442d18p+0;  // pi/2 and pi, correctly rounded
constexpr double pi = 0x1.921fb54442d18p+1;
constexpr double above_one = 0x1.0000000000001p+0;
constexpr double smallest = 0x1p-1074;

// A NaN argument comes back quiet with its sign and payload: a NaN and the result,
// for every routine of one argument.
// clang-format off
constexpr double nan_rows[][2] = {
    {qnan_1, qnan_1}, {snan_1, qnan_1}, {qnan_neg, qnan_neg}, {snan_neg, qnan_neg_quieted}};

using R = Routine;
constexpr ExactCase exact_rows[] = {
    {R::sin, 0.0, 0, 0.0},
    {R::sin, -0.0, 0, -0.0},
    {R::sin, INFINITY, 0, qnan},
    {R::sin, -INFINITY, 0, qnan},
    {R::sin, smallest, 0, smallest},
    {R::sin, -smallest, 0, -smallest},
    {R::cos, 0.0, 0, 1.0},
    {R::cos, -0.0, 0, 1.0},
    {R::cos, INFINITY, 0, qnan},
    {R::cos, -INFINITY, 0, qnan},
    {R::cos, smallest, 0, 1.0},
    {R::tan, 0.0, 0, 0.0},
    {R::tan, -0.0, 0, -0.0},
    {R::tan, INFINITY, 0, qnan},
    {R::tan, -INFINITY, 0, qnan},
    {R::tan, -smallest, 0, -smallest},
    {R::asin, 0.0, 0, 0.0},
    {R::asin, -0.0, 0, -0.0},
    {R::asin, 1.0, 0, half_pi},
    {R::asin, -1.0, 0, -half_pi},
    {R::asin, above_one, 0, qnan},
    {R::asin, -above_one, 0, qnan},
    {R::asin, 2.0, 0, qnan},
    {R::asin, INFINITY, 0, qnan},
    {R::asin, -INFINITY, 0, qnan},
    {R::asin, smallest, 0, smallest},
    {R::acos, 1.0, 0, 0.0},
    {R::acos, -1.0, 0, pi},
    {R::acos, 0.0, 0, half_pi},
    {R::acos, -0.0, 0, half_pi},
    {R::acos, above_one, 0, qnan},
    {R::acos, -above_one, 0, qnan},
    {R::acos, INFINITY, 0, qnan},
    {R::acos, -INFINITY, 0, qnan},
    {R::atan, 0.0, 0, 0.0},
    {R::atan, -0.0, 0, -0.0},
    {R::atan, INFINITY, 0, half_pi},
    {R::atan, -INFINITY, 0, -half_pi},
    {R::atan, DBL_MAX, 0, half_pi},
    {R::atan, -smallest, 0, -smallest},
    {R::exp, 0.0, 0, 1.0},
    {R::exp, -0.0, 0, 1.0},
    {R::exp, INFINITY, 0, INFINITY},
    {R::exp, -INFINITY, 0, 0.0},
    {R::exp, 1000, 0, INFINITY},
    {R::exp, -1000, 0, 0.0},
    {R::exp, smallest, 0, 1.0},
    {R::exp, -smallest, 0, 1.0},
    {R::log, 1.0, 0, 0.0},
    {R::log, INFINITY, 0, INFINITY},
    {R::log, 0.0, 0, -INFINITY},
    {R::log, -0.0, 0, -INFINITY},
    {R::log, -1.0, 0, qnan},
    {R::log, -INFINITY, 0, qnan},
    {R::log, -smallest, 0, qnan},
    {R::log10, 1e0, 0, 0},
    {R::log10, 1e1, 0, 1},
    {R::log10, 1e2, 0, 2},
    {R::log10, 1e3, 0, 3},
    {R::log10, 1e4, 0, 4},
    {R::log10, 1e5, 0, 5},
    {R::log10, 1e6, 0, 6},
    {R::log10, 1e7, 0, 7},
    {R::log10, 1e8, 0, 8},
    {R::log10, 1e9, 0, 9},
    {R::log10, 1e10, 0, 10},
    {R::log10, 1e11, 0, 11},
    {R::log10, 1e12, 0, 12},
    {R::log10, 1e13, 0, 13},
    {R::log10, 1e14, 0, 14},
    {R::log10, 1e15, 0, 15},
    {R::log10, 1e16, 0, 16},
    {R::log10, 1e17, 0, 17},
    {R::log10, 1e18, 0, 18},
    {R::log10, 1e19, 0, 19},
    {R::log10, 1e20, 0, 20},
    {R::log10, 1e21, 0, 21},
    {R::log10, 1e22, 0, 22},
    {R::log10, 0.0, 0, -INFINITY},
    {R::log10, -0.0, 0, -INFINITY},
    {R::log10, INFINITY, 0, INFINITY},
    {R::log10, -1.0, 0, qnan},
    {R::log10, -INFINITY, 0, qnan},

    // pow: exact results.
    {R::pow, 9, 0.5, 3},
    {R::pow, 2, -1074, smallest},
    {R::pow, -2, 3, -8},
    {R::pow, 10, 22, 1e22},
    {R::pow, 0.5, 1074, smallest},
    {R::pow, -2, -1074, smallest},
    {R::pow, 2, 1023, 0x1p1023},
    {R::pow, 2, -1022, 0x1p-1022},
    {R::pow, 0x1p-1074, 0.5, 0x1p-537},
    {R::pow, 0x1p-1072, 0.5, 0x1p-536},
    {R::pow, 0x1p1022, 0.5, 0x1p511},
    {R::pow, 16, 0.5, 4},
    {R::pow, 0.25, 0.5, 0.5},
    {R::pow, 1e22, 0.5, 1e11},
    {R::pow, 9007199136250225, 0.5, 94906265},
    {R::pow, 4, 1.5, 8},
    {R::pow, 0x1p-600, 1.5, 0x1p-900},
    {R::pow, 16, 0.25, 2},
    {R::pow, 81, 0.25, 3},
    {R::pow, 4501401006735361, 0.25, 8191},
    {R::pow, 4, -0.5, 0.5},
    {R::pow, 16, -0.25, 0.5},
    {R::pow, 2, -1, 0.5},
    {R::pow, -4, -1, -0.25},
    {R::pow, 0.125, -2, 64},
    {R::pow, 0.5, -3, 8},
    {R::pow, -0.5, -3, -8},
    {R::pow, 3, 33, 5559060566555523},
    {R::pow, 5, 22, 2384185791015625},
    {R::pow, 0x1p-1074, 1, 0x1p-1074},
    {R::pow, -0x1p-1074, 1, -0x1p-1074},
    {R::pow, DBL_MAX, 1, DBL_MAX},
    {R::pow, -DBL_MAX, 1, -DBL_MAX},
    {R::pow, -3.7, 1, -3.7},
    {R::pow, pi, 1, pi},
    {R::pow, 0x1.fffffffffffffp-1, 1, 0x1.fffffffffffffp-1},
    {R::pow, 0x1p-1000, 1.5, 0.0},
    {R::pow, 1e1, 0, 1},
    {R::pow, 10, 1, 1e1},
    {R::pow, 10, 2, 1e2},
    {R::pow, 10, 3, 1e3},
    {R::pow, 10, 4, 1e4},
    {R::pow, 10, 5, 1e5},
    {R::pow, 10, 6, 1e6},
    {R::pow, 10, 7, 1e7},
    {R::pow, 10, 8, 1e8},
    {R::pow, 10, 9, 1e9},
    {R::pow, 10, 10, 1e10},
    {R::pow, 10, 11, 1e11},
    {R::pow, 10, 12, 1e12},
    {R::pow, 10, 13, 1e13},
    {R::pow, 10, 14, 1e14},
    {R::pow, 10, 15, 1e15},
    {R::pow, 10, 16, 1e16},
    {R::pow, 10, 17, 1e17},
    {R::pow, 10, 18, 1e18},
    {R::pow, 10, 19, 1e19},
    {R::pow, 10, 20, 1e20},
    {R::pow, 10, 21, 1e21},
    {R::pow, 0.5, -1, 2},

    // pow: results exactly halfway between two doubles round to the even one.
    {R::pow, 5, 23, 0x1.52d02c7e14af6p+53},  // 5^23 = 11920928955078125
    {R::pow, -5, 23, -0x1.52d02c7e14af6p+53},
    {R::pow, 3, 34, 0x1.d9fe779881944p+53},  // 16677181699666569
    {R::pow, -3, 34, 0x1.d9fe779881944p+53},
    {R::pow, 7, 19, 0x1.43f9e0d2d93ecp+53},         // 11398895185373143
    {R::pow, 134217727, 2, 0x1.ffffff8000000p+53},  // (2^27 - 1)^2 = 2^54 - 2^28 + 1
    {R::pow, -134217727, 2, 0x1.ffffff8000000p+53},
    {R::pow, 0x1.ffffffcp-274, 2, 0x1.ffffff8000000p-547},
    {R::pow, 100663297, 2, 0x1.2000006000000p+53},  // (3 2^25 + 1)^2
    {R::pow, 134217729, 2, 0x1.0000004000000p+54},  // (2^27 + 1)^2: a quarter above, not halfway
    {R::pow, 262143, 3, 0x1.fffe800060000p+53},     // (2^18 - 1)^3
    {R::pow, -262143, 3, -0x1.fffe800060000p+53},
    {R::pow, 68718952449, 1.5, 0x1.fffe800060000p+53},  // (2^18 - 1)^2 to the 3/2
    {R::pow, 1553, 5, 0x1.00bf8c99ca428p+53},
    {R::pow, 1781, 5, 0x1.fd4ba25189ef2p+53},
    {R::pow, 5816822652481, 1.25, 0x1.00bf8c99ca428p+53},  // 1553^4 to the 5/4
    {R::pow, 2, -1075, 0.0},                               // half the smallest subnormal: to 0
    {R::pow, 0.5, 1075, 0.0},
    {R::pow, -0.5, 1075, -0.0},
    {R::pow, -2, -1075, -0.0},
    {R::pow, 0x1p-215, 5, 0.0},
    {R::pow, 0x1.8p-214, 5, 0x0.000000000007ap-1022},  // 243 2^-1075: to 122 2^-1074
    {R::pow, -0x1.8p-214, 5, -0x0.000000000007ap-1022},
    {R::pow, 0x1p-43, 25, 0.0},
    {R::pow, 0x1.8p-42, 25, 0x0.00062a32b1552p-1022},  // 3^25 2^-1075
    {R::pow, 4, -537.5, 0.0},

    // pow: C99 Annex F.
    {R::pow, 0.0, -3, INFINITY},
    {R::pow, -0.0, -3, -INFINITY},
    {R::pow, 0.0, -2, INFINITY},
    {R::pow, -0.0, -2, INFINITY},
    {R::pow, -0.0, -0.5, INFINITY},
    {R::pow, -0.0, -INFINITY, INFINITY},
    {R::pow, 0.0, -INFINITY, INFINITY},
    {R::pow, 0.0, 3, 0.0},
    {R::pow, -0.0, 3, -0.0},
    {R::pow, -0.0, 2, 0.0},
    {R::pow, -0.0, 0.5, 0.0},
    {R::pow, -0.0, INFINITY, 0.0},
    {R::pow, -0.0, 9007199254740991, -0.0},
    {R::pow, -0.0, -9007199254740991, -INFINITY},
    {R::pow, -0.0, 0x1p53, 0.0},
    {R::pow, -0.0, -0x1p53, INFINITY},
    {R::pow, -1, INFINITY, 1},
    {R::pow, -1, -INFINITY, 1},
    {R::pow, -1, 0x1p53, 1},
    {R::pow, -1, 9007199254740991, -1},
    {R::pow, -1, 1e300, 1},
    {R::pow, -1, -3, -1},
    {R::pow, 1, qnan_1, 1},
    {R::pow, 1, INFINITY, 1},
    {R::pow, 1, -INFINITY, 1},
    {R::pow, 1, 0.5, 1},
    {R::pow, 1, -3, 1},
    {R::pow, 1, 1e300, 1},
    {R::pow, qnan_1, 0.0, 1},
    {R::pow, qnan_neg, -0.0, 1},
    {R::pow, INFINITY, 0.0, 1},
    {R::pow, -INFINITY, -0.0, 1},
    {R::pow, 0.0, 0.0, 1},
    {R::pow, -0.0, -0.0, 1},
    {R::pow, -3.5, 0.0, 1},
    {R::pow, 2, -0.0, 1},
    {R::pow, -2, 0.5, qnan},
    {R::pow, -2, 2.5, qnan},
    {R::pow, -0.5, 1.5, qnan},
    {R::pow, -DBL_MAX, 0.5, qnan},
    {R::pow, -smallest, -0.5, qnan},
    {R::pow, 0.5, -INFINITY, INFINITY},
    {R::pow, -0.5, -INFINITY, INFINITY},
    {R::pow, 2, -INFINITY, 0.0},
    {R::pow, -2, -INFINITY, 0.0},
    {R::pow, 0.5, INFINITY, 0.0},
    {R::pow, -0.5, INFINITY, 0.0},
    {R::pow, 2, INFINITY, INFINITY},
    {R::pow, -2, INFINITY, INFINITY},
    {R::pow, -INFINITY, -3, -0.0},
    {R::pow, -INFINITY, -2, 0.0},
    {R::pow, -INFINITY, -0.5, 0.0},
    {R::pow, -INFINITY, 3, -INFINITY},
    {R::pow, -INFINITY, 2, INFINITY},
    {R::pow, -INFINITY, 0.5, INFINITY},
    {R::pow, INFINITY, -1, 0.0},
    {R::pow, INFINITY, 0.5, INFINITY},
    {R::pow, 2, 1024, INFINITY},
    {R::pow, 0.5, -1024, INFINITY},
    {R::pow, -2, 1025, -INFINITY},
    {R::pow, -2, 0x1p53, INFINITY},
    {R::pow, -0.5, 0x1p53, 0.0},
    {R::pow, -0.5, 9007199254740991, -0.0},
    {R::pow, DBL_MAX, 2, INFINITY},
    {R::pow, -DBL_MAX, 3, -INFINITY},
    {R::pow, smallest, 2, 0.0},

    // pow: NaN arguments.
    {R::pow, qnan_1, 2, qnan_1},
    {R::pow, 2, snan_1, qnan_1},
    {R::pow, qnan_neg, 0.5, qnan_neg},
    {R::pow, snan_neg, 3, qnan_neg_quieted},
    {R::pow, -2, qnan_1, qnan_1},
    {R::pow, 0.0, qnan_neg, qnan_neg},
    {R::pow, INFINITY, qnan_1, qnan_1},
    {R::pow, qnan_1, INFINITY, qnan_1},
};
// clang-format on

}  // namespace

std::span<const ArgumentClass> argument_classes(Routine r) {
  switch (r) {
    case Routine::sin:
    case Routine::cos:
    case Routine::tan: return trig_classes;
    case Routine::asin:
    case Routine::acos: return arc_classes;
    case Routine::atan: return atan_classes;
    case Routine::exp: return exp_classes;
    case Routine::log:
    case Routine::log10: return log_classes;
    case Routine::pow: return pow_classes;
  }
  return {};
}

std::vector<Arguments> draw_arguments(const ArgumentClass& family, std::size_t n, std::uint64_t seed) {
  Random rng(seed);
  std::vector<Arguments> arguments;
  arguments.reserve(n);
  for (std::size_t i = 0; i < n; ++i) arguments.push_back(family.draw(rng));
  return arguments;
}

std::uint64_t family_seed(std::uint64_t seed, Routine r, std::size_t index) {
  return seed * 0x9E3779B97F4A7C15 + static_cast<u64>(r) * 1000 + index;
}

std::span<const double> special_values() { return specials; }

std::span<const ExactCase> exact_cases() {
  static const std::vector<ExactCase> rows = [] {
    std::vector<ExactCase> all(std::begin(exact_rows), std::end(exact_rows));
    for (const Routine r : all_routines) {
      if (takes_two(r)) continue;
      for (const auto& row : nan_rows) all.push_back({r, row[0], 0, row[1]});
    }
    return all;
  }();
  return rows;
}

}  // namespace calc::reference
