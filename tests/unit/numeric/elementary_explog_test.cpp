// exp, log, log10 and pow: the special values and signed zeros, the thresholds of
// overflow and underflow, the exact results (midpoints between doubles among them),
// arguments whose results lie very close to a midpoint, the accurate paths
// against the routines bit for bit, and exp's triple-double tier (its rounding
// beside midpoints and into the subnormals). Expected values not given by a rule
// are MPFR's (53 bits, round to nearest, subnormalized).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/elementary.h"
#include "numeric/elementary_accurate.h"
#include "numeric/exp_log_core.h"
#include "numeric/exp_middle.h"
#include "numeric/log_core.h"
#include "numeric/multiprecision.h"
#include "numeric/triple_double.h"

namespace calc::numeric::elementary {
namespace {

using u64 = std::uint64_t;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double default_nan = std::bit_cast<double>(u64{0x7FF8000000000000u});
// A signalling NaN with a payload, and the same made quiet.
constexpr double signalling = std::bit_cast<double>(u64{0xFFF0000000012345u});
constexpr double quieted = std::bit_cast<double>(u64{0xFFF8000000012345u});

std::string hex(double x) {
  char text[48];
  std::snprintf(text, sizeof text, "%a (%016llX)", x, static_cast<unsigned long long>(std::bit_cast<u64>(x)));
  return text;
}

// Equal bits: signed zeros and NaN payloads count.
void expect_bits(double expected, double actual) {
  EXPECT_EQ(std::bit_cast<u64>(expected), std::bit_cast<u64>(actual))
      << "expected " << hex(expected) << ", got " << hex(actual);
}

struct Case1 {
  double x;
  double expected;
};

struct Case2 {
  double x;
  double y;
  double expected;
};

void check(double (*f)(double), const std::vector<Case1>& cases) {
  for (const Case1& c : cases) {
    SCOPED_TRACE(hex(c.x));
    expect_bits(c.expected, f(c.x));
  }
}

void check_pow(const std::vector<Case2>& cases) {
  for (const Case2& c : cases) {
    SCOPED_TRACE(hex(c.x) + " ^ " + hex(c.y));
    expect_bits(c.expected, pow(c.x, c.y));
  }
}

TEST(ElementaryExp, SpecialValuesAndThresholds) {
  check(exp, {
                 {0.0, 1.0},
                 {-0.0, 1.0},
                 {inf, inf},
                 {-inf, 0.0},
                 {signalling, quieted},
                 // Within 2^-54 of 0 the result rounds to 1; 3 2^-53 and -3 2^-54 put
                 // 1 + x exactly on a midpoint, and the x^2/2 above it decides.
                 {0x1p-54, 1.0},
                 {-0x1p-54, 1.0},
                 {0x1.fffffffffffffp-54, 1.0},
                 {0x3p-53, 0x1.0000000000002p+0},
                 {-0x3p-54, 0x1.fffffffffffffp-1},
                 // The largest argument with a finite result, and the next double.
                 {0x1.62e42fefa39efp+9, 0x1.fffffffffff2ap+1023},
                 {0x1.62e42fefa39f0p+9, inf},
                 {709.5, 0x1.81e9b4b52d0c9p+1023},
                 // Subnormal results, rounded once; the smallest argument whose result
                 // rounds to 2^-1074, and the next double below, which gives 0.
                 {-708.5, 0x0.e6cf6d08897acp-1022},
                 {-0x1.6232bdd7abcd2p+9, 0x1.000000000007cp-1022},
                 {-740.0, 0x0.0000000000055p-1022},
                 // Rounded to 53 bits first, these would fall on a midpoint of the
                 // subnormals (46.5 and 2063.5 times 2^-1074) and round to even.
                 {-0x1.724ce11a748a5p+9, 0x0.000000000002fp-1022},
                 {-0x1.706769b20f87dp+9, 0x0.000000000080fp-1022},
                 {-745.0, 0x0.0000000000001p-1022},
                 {-0x1.74910d52d3051p+9, 0x0.0000000000001p-1022},
                 {-0x1.74910d52d3052p+9, 0.0},
                 {-1e300, 0.0},
             });
}

TEST(ElementaryLog, SpecialValuesAndTheWholeRange) {
  check(log, {
                 {1.0, 0.0},
                 {0.0, -inf},
                 {-0.0, -inf},
                 {-1.0, default_nan},
                 {-inf, default_nan},
                 {-0x1p-1074, default_nan},
                 {inf, inf},
                 {signalling, quieted},
                 {0x1p-1074, -0x1.74385446d71c3p+9},
                 {0x1.23456789abcdep-1030, -0x1.64e8009ed5762p+9},
                 {0x1.fffffffffffffp+1023, 0x1.62e42fefa39efp+9},
             });
  check(log10, {
                   {1.0, 0.0},
                   {0.0, -inf},
                   {-0.0, -inf},
                   {-2.0, default_nan},
                   {inf, inf},
                   {signalling, quieted},
                   {2.0, 0x1.34413509f79ffp-2},
                   {0x1p-1074, -0x1.434e6420f4374p+8},
                   {0x1.fffffffffffffp+1023, 0x1.34413509f79ffp+8},
               });
}

TEST(ElementaryLog, Log10OfPowersOfTenIsExact) {
  double power = 1.0;
  for (int k = 0; k <= 22; ++k) {
    SCOPED_TRACE(k);
    expect_bits(static_cast<double>(k), log10(power));
    power *= 10.0;  // exact up to 10^22
  }
}

// Near 1 the result is tiny; it must keep its full relative accuracy on both sides,
// across the edges of the interval around 1 ([1 - 2^-10, 1 + 2^-9)).
TEST(ElementaryLog, NearOneKeepsRelativeAccuracy) {
  check(log, {
                 {0x1.0000000000001p+0, 0x1.fffffffffffffp-53},
                 {0x1.fffffffffffffp-1, -0x1p-53},
                 {0x1.00000004p+0, 0x1.fffffffcp-31},
                 {0x1.fffffffcp-1, -0x1.00000001p-31},
                 {0x1.004p+0, 0x1.ffc00aa8ab11p-11},
                 {0x1.ff8p-1, -0x1.0020055655889p-10},
                 {0x1.01p+0, 0x1.ff00aa2b10bcp-9},
                 {0x1.fep-1, -0x1.0080559588b35p-8},
             });
  check(log10, {
                   {0x1.0000000001p+0, 0x1.bcb7b1526d728p-42},
                   {0x1.ffffffffffp-1, -0x1.bcb7b1526ec01p-43},
               });
}

// Results within a tiny fraction of an ulp of a midpoint: 1 + x with few bits for
// log (the exact value sits 2^-100 of itself from a midpoint), and arguments the
// fast paths hand to the accurate ones.
TEST(ElementaryExpLog, HardCases) {
  check(exp, {
                 {0x1.ec18693fe5f5dp+7, 0x1.f613b70428686p+354},
                 {-0x1.5a30d81cb3e0dp+9, 0x1.133b7a7befb0ap-999},
             });
  check(log, {
                 {0x1.ffffffffffff4p-1, -0x1.8000000000005p-50},
                 {0x1.0000000000006p+0, 0x1.7fffffffffffcp-50},
                 {0x1.ffffffffffffep-1, -0x1.0000000000001p-52},
                 {0x1.67bf0bec217p-57, -0x1.395a749e25ad9p+5},
             });
  check(log10, {
                   {0x1.cfc4df17c9654p-48, -0x1.c61fc4c927a62p+3},
                   {0x1.fd3a5557b8592p-86, -0x1.997042c69bbd7p+4},
               });
  check_pow({
      {0x1.6b785b648c124p-2, -0x1.c6ec6b72e20c6p+2, 0x1.89ee940516423p+10},
      {0x1.f78b4a2625a93p+3, 0x1.2f0df99d9afa4p+3, 0x1.92e73bcffbb3bp+37},
      // sqrt(1 + 2^-52) = 1 + 2^-53 - 2^-107...: just below the midpoint.
      {0x1.0000000000001p+0, 0.5, 1.0},
  });
}

TEST(ElementaryPow, SpecialCasesOfC99) {
  const double nan = default_nan;
  check_pow({
      // y = +-0 gives 1 even for a NaN x; x = 1 gives 1 even for a NaN y.
      {signalling, 0.0, 1.0},
      {-inf, -0.0, 1.0},
      {1.0, signalling, 1.0},
      {1.0, -inf, 1.0},
      {-1.0, inf, 1.0},
      {-1.0, -inf, 1.0},
      // Other NaNs come back quiet.
      {signalling, 1.0, quieted},
      {2.0, signalling, quieted},
      // A zero base: the sign survives odd integer powers only.
      {-0.0, -3.0, -inf},
      {0.0, -3.0, inf},
      {-0.0, -2.0, inf},
      {-0.0, -0.5, inf},
      {-0.0, -inf, inf},
      {-0.0, 3.0, -0.0},
      {0.0, 3.0, 0.0},
      {-0.0, 2.0, 0.0},
      {-0.0, 0.5, 0.0},
      {-0.0, inf, 0.0},
      // Infinite exponents, by |x| against 1.
      {0.5, -inf, inf},
      {-0.5, -inf, inf},
      {2.0, -inf, 0.0},
      {-2.0, -inf, 0.0},
      {0.5, inf, 0.0},
      {-2.0, inf, inf},
      // Infinite bases.
      {-inf, -3.0, -0.0},
      {-inf, -2.0, 0.0},
      {-inf, -0.5, 0.0},
      {-inf, 3.0, -inf},
      {-inf, 2.0, inf},
      {-inf, 0.5, inf},
      {inf, -1e-300, 0.0},
      {inf, 1e-300, inf},
      // A negative finite base: NaN for a fractional y, the sign of (-1)^y else.
      {-8.0, 1.0 / 3.0, nan},
      {-2.0, 0.5, nan},
      {-2.0, 3.0, -8.0},
      {-2.0, -3.0, -0.125},
      {-2.0, 0x1p53, inf},                 // even
      {-1.0, 0x1.0000000000001p52, -1.0},  // odd
      {-3.0, 33.0, -0x1.3bfefa65abb83p+52},
      {-1.5, 1751.0, -inf},
  });
}

// Exact results are doubles or midpoints; the midpoints round to even.
TEST(ElementaryPow, ExactResultsAndMidpoints) {
  const double m27 = 0x7FFFFFFp0;  // 2^27 - 1: its square has 54 bits
  const double m18 = 0x3FFFFp0;    // 2^18 - 1: its cube has 54 bits
  check_pow({
      {m27, 2.0, 0x1.ffffff8p+53},
      {m18, 3.0, 0x1.fffe80006p+53},
      {std::ldexp(m18, -20), 3.0, 0x1.fffe80006p-7},
      {m18 * m18, 1.5, 0x1.fffe80006p+53},
      // 243 2^-1075 is a midpoint of the subnormals: to 122 2^-1074.
      {std::ldexp(3.0, -215), 5.0, 0x0.000000000007ap-1022},
      // 2^-1075 is the midpoint between 0 and the smallest subnormal: to 0.
      {2.0, -1075.0, 0.0},
      {4.0, -537.5, 0.0},
      {2.0, -1074.0, 0x1p-1074},
      {0.5, 1074.0, 0x1p-1074},
      {0x1p-537, 2.0, 0x1p-1074},
      {9.0, 0.5, 3.0},
      {10.0, 22.0, 1e22},
      {0.25, -0.5, 2.0},
      {0x1p-1000, 1.0, 0x1p-1000},
      {3.0, 40.0, 0x1.517168a4523fdp+63},
      {1.5, 2.0, 2.25},
  });
}

TEST(ElementaryPow, OverflowUnderflowAndHugeExponents) {
  check_pow({
      {0x1.8p+0, 0x1.b5ap+10, 0x1.f7da3a6b133ebp+1023},
      {10.0, 308.25, 0x1.fa788589d81d3p+1023},
      {2.0, 0x1.fffffffffffffp+9, 0x1.ffffffffffd3ap+1023},
      {2.0, 1024.0, inf},
      {0x1.8p+0, -0x1.cb4p+10, 0x0.0000000000001p-1022},
      {10.0, -323.5, 0x0.0000000000001p-1022},
      {2.0, -1074.5, 0x0.0000000000001p-1022},
      {2.0, -0x1.0cbffe5c91d15p+10, 0x0.0000000000001p-1022},
      {2.0, -1076.0, 0.0},
      // x next to 1 with a huge y: the logarithm's relative accuracy carries it.
      {0x1.0000000000001p+0, 0x1p62, inf},
      {0x1.fffffffffffffp-1, 0x1p62, 0x1.44109edb2088fp-739},
      {0x1.0000000000001p+0, 0x1.62e4d61c081cp+61, inf},
      {0x1.fffffffffffffp-1, 0x1p70, 0.0},
      {0x1.0000000000001p+0, -0x1p70, 0.0},
      {1e300, 1e300, inf},
      {1e-300, 1e300, 0.0},
      {-1e300, 1e300, inf},
      // |y| below 2^-65: 1.
      {1e300, 0x1p-66, 1.0},
      {0x1p-1074, -0x1p-70, 1.0},
  });
}

// The accurate paths alone give the routines' results, on arguments over each
// routine's domain.
TEST(ElementaryExpLog, AccuratePathsAgreeWithTheRoutines) {
  std::mt19937_64 rng(20261221);
  auto uniform = [&rng] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  for (int i = 0; i < 120; ++i) {
    const double x = (uniform() - 0.5) * (i % 3 == 0 ? 1490.0 : 60.0);
    SCOPED_TRACE("exp " + hex(x));
    expect_bits(exp(x), accurate::exp(x));
  }
  for (int i = 0; i < 120; ++i) {
    double x = std::ldexp(1.0 + uniform(), static_cast<int>(rng() % 2098) - 1074);
    if (i % 4 == 0) x = 1.0 + std::ldexp(uniform() - 0.5, -static_cast<int>(rng() % 40));
    SCOPED_TRACE("log " + hex(x));
    expect_bits(log(x), accurate::log(x));
    expect_bits(log10(x), accurate::log10(x));
  }
  for (int i = 0; i < 120; ++i) {
    double x = std::ldexp(1.0 + uniform(), static_cast<int>(rng() % 60) - 30);
    double y = (uniform() - 0.5) * 40.0;
    if (i % 4 == 0) y = std::floor(y);
    if (i % 8 == 0) x = -x;
    SCOPED_TRACE("pow " + hex(x) + " " + hex(y));
    expect_bits(pow(x, y), accurate::pow(x, y));
  }
}

// log's fast path in the middle of the reduced range, 1 +- [2^-9, 2^-2], where
// its polynomial's high terms count: the first two lie so near a midpoint that a
// double-double fast path hands them to the accurate path, and the third needs the
// z^8 term (without it the rounding test still passes there, on the wrong double).
TEST(ElementaryLog, MiddleOfTheReducedRange) {
  check(log, {
                 {0x1.0043665f307bp+0, 0x1.0d76057ddb551p-10},
                 {0x1.fd6a0ab415e04p-1, -0x1.4bd154a7f2756p-8},
                 {0x1.06807d5f24d37p+0, 0x1.9aed06648b3bbp-6},
             });
  for (const double x : {0x1.0043665f307bp+0, 0x1.fd6a0ab415e04p-1, 0x1.06807d5f24d37p+0}) {
    SCOPED_TRACE(hex(x));
    expect_bits(log(x), accurate::log(x));
  }
}

// pow's accurate path on a result between 0 and the smallest subnormal:
// (1.75 2^-359)^3 = 1.34 2^-1075 lies above their midpoint and rounds up to
// 2^-1074, not down to 0.
TEST(ElementaryPow, AccuratePathRoundsIntoTheSmallestSubnormal) {
  expect_bits(0x1p-1074, accurate::pow(0x1.cp-359, 3));
  expect_bits(0x1p-1074, pow(0x1.cp-359, 3));
}

// The logarithm's kernels against the balls, |kernel - log x| measured in balls of
// 256 bits: log_fast within its own bound, log_triple within 2^-129 |log x|. The
// arguments cover every exponent (subnormals scaled as the routines scale them),
// the center interval and its neighbours next to 1 (where the bound is relative to
// a small |log x|), and both ends of the reduced range. A kernel whose bound is too
// small, or a wrong table entry, fails here before any rounding hides it.
class ElementaryLogKernels : public ::testing::Test {
 protected:
  // x as the kernels take it: bits and the exponent adjustment.
  struct Argument {
    std::uint64_t bits;
    int e_adjust;
  };
  static Argument argument(double x) {
    if (x < 0x1p-1022) return {std::bit_cast<std::uint64_t>(x * 0x1p64), -64};
    return {std::bit_cast<std::uint64_t>(x), 0};
  }

  static std::vector<double> arguments() {
    std::mt19937_64 rng(20261222);
    auto uniform = [&rng] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
    std::vector<double> xs = {0x1p-1074,
                              0x1.fffffffffffffp-1023,
                              0x1p-1022,
                              0x1.fffffffffffffp+1023,
                              0x1.6a09e667f3bcdp-1,
                              0x1.6a09e667f3bccp+0,
                              0x1.0000000000001p+0,
                              0x1.fffffffffffffp-1,
                              0x1.0043665f307bp+0,
                              0x1.06807d5f24d37p+0};
    for (int i = 0; i < 400; ++i) {
      switch (i % 4) {
        case 0: xs.push_back(std::ldexp(0.5 + uniform(), static_cast<int>(rng() % 2098) - 1074)); break;
        case 1: xs.push_back(1.0 + std::ldexp(uniform() - 0.5, -static_cast<int>(rng() % 50) - 2)); break;
        case 2: xs.push_back(1.0 + (uniform() - 0.5) * 0x1p-5); break;    // the center and its neighbours
        default: xs.push_back(0x1.6ap-1 + uniform() * 0x1.6ap-1); break;  // m's whole range, e = 0
      }
    }
    return xs;
  }

  // |v - log x| < bound, in balls.
  static bool within(double x, const mp::Ball& v, const mp::Radius& bound) {
    const mp::Ball exact = exp_log::log_ball(x, 4);
    return mp::radius_less(mp::magnitude(mp::subtract(v, exact)), bound);
  }
};

TEST_F(ElementaryLogKernels, FastPathWithinItsBound) {
  for (const double x : arguments()) {
    if (x == 1.0) continue;
    SCOPED_TRACE(hex(x));
    const Argument a = argument(x);
    const exp_log::LogResult r = exp_log::log_fast(a.bits, a.e_adjust);
    const mp::Ball v = mp::add(mp::ball(r.v.hi, 4), mp::ball(r.v.lo, 4));
    EXPECT_TRUE(within(x, v, mp::magnitude(mp::ball(r.bound, 4))));
  }
}

TEST_F(ElementaryLogKernels, TripleDoubleWithin2ToThe129) {
  for (const double x : arguments()) {
    if (x == 1.0) continue;
    SCOPED_TRACE(hex(x));
    const Argument a = argument(x);
    const TripleDouble t = exp_log::log_triple(a.bits, a.e_adjust);
    // Normalised: each part within an ulp of the next one's half ulp, roughly.
    EXPECT_LE(std::fabs(t.mi), std::fabs(t.hi) * 0x1p-52);
    EXPECT_LE(std::fabs(t.lo), std::fabs(t.mi) * 0x1p-52);
    const mp::Ball v = mp::add(mp::add(mp::ball(t.hi, 4), mp::ball(t.mi, 4)), mp::ball(t.lo, 4));
    const mp::Radius bound =
        mp::radius_mul(mp::lower_magnitude(exp_log::log_ball(x, 4)), mp::radius_power(-129));
    EXPECT_TRUE(within(x, v, bound));
  }
  const TripleDouble one = exp_log::log_triple(std::bit_cast<std::uint64_t>(1.0), 0);
  expect_bits(0.0, one.hi + one.mi + one.lo);
}

// The triple-double tier settles what the fast path cannot: the hard cases next to
// 1 (x = 1 + 6u, 1 - 12u, 1 + 20u: log x lies 2^-44.6 to 2^-47.8 ulp from a
// midpoint) and the published worst case of log, each agreeing with the balls.
TEST(ElementaryLog, HardCasesThroughEveryTier) {
  for (const double x :
       {0x1.0000000000006p+0, 0x1.ffffffffffff4p-1, 0x1.ac50b409c8aeep+8, 0x1.0000000000014p+0}) {
    SCOPED_TRACE(hex(x));
    expect_bits(accurate::log(x), log(x));
    expect_bits(accurate::log10(x), log10(x));
  }
}

// The triple-double rounding test next to a midpoint that v.hi + v.mi rounds on
// (ties to even): past it by 2^-110 the neighbour, short of it r, on it nothing;
// below 1, where the half gap towards zero is 2^-54, and negated.
TEST(ElementaryLog, TripleRoundingPastTheMidpointOfItsHighParts) {
  struct Case {
    TripleDouble v;
    bool decided;
    double expected;
  };
  const std::vector<Case> cases = {
      {{1.0, 0x1p-53, 0x1p-110}, true, 0x1.0000000000001p+0},
      {{1.0, 0x1p-53, -0x1p-110}, true, 1.0},
      {{1.0, 0x1p-53, 0.0}, false, 0.0},
      {{1.0, -0x1p-54, -0x1p-110}, true, 0x1.fffffffffffffp-1},
      {{1.0, -0x1p-54, 0x1p-110}, true, 1.0},
      {{-1.0, -0x1p-53, -0x1p-110}, true, -0x1.0000000000001p+0},
      {{-0x1.0000000000001p-52, 0x1.fffffffffffffp-106, -0x1.555555555555ap-160},
       true,
       -0x1.0000000000001p-52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(hex(c.v.hi) + " " + hex(c.v.mi) + " " + hex(c.v.lo));
    double out = 0.0;
    EXPECT_EQ(c.decided, exp_log::log_round_triple(c.v, std::fabs(c.v.hi) * 0x1p-129, out));
    if (c.decided) expect_bits(c.expected, out);
  }
}

// exp's triple-double tier: the rounding test beside a midpoint, the scaled and
// subnormal roundings, and the hard cases it must decide without the balls.
struct CloseCase {
  TripleDouble v;
  double err;
  bool decided;
  double expected;
};

// v.hi + v.mi a midpoint itself, with v.lo on either side: the two-sum's tie goes
// to even, and only v.lo says which neighbour is nearer.
TEST(ElementaryExpMiddle, RoundCloseBesideAMidpoint) {
  const std::vector<CloseCase> cases = {
      {{1.0, 0x1p-53, 0x1p-107}, 0x1p-110, true, 0x1.0000000000001p+0},
      {{1.0, 0x1p-53, -0x1p-107}, 0x1p-110, true, 1.0},
      {{1.0, 0x1p-53, 0x1p-107}, 0x1p-106, false, 0.0},
      {{0x1.0000000000001p+0, 0x1p-53, -0x1p-107}, 0x1p-110, true, 0x1.0000000000001p+0},
      {{0x1.0000000000001p+0, 0x1p-53, 0x1p-107}, 0x1p-110, true, 0x1.0000000000002p+0},
      // Below a power of two the gap is half as wide.
      {{1.0, -0x1p-54, -0x1p-108}, 0x1p-112, true, 0x1.fffffffffffffp-1},
      {{1.0, -0x1p-54, 0x1p-108}, 0x1p-112, true, 1.0},
      {{-1.5, -0x1p-53, -0x1p-107}, 0x1p-110, true, -0x1.8000000000001p+0},
      {{-1.5, -0x1p-53, 0x1p-107}, 0x1p-110, true, -1.5},
      {{1.5, 0x1p-60, 0.0}, 0x1p-70, true, 1.5},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(hex(c.v.hi) + " + " + hex(c.v.mi) + " + " + hex(c.v.lo));
    double out = 0.0;
    ASSERT_EQ(c.decided, round_close(c.v, c.err, out));
    if (c.decided) expect_bits(c.expected, out);
  }
}

struct ScaledCase {
  TripleDouble v;
  int e;
  bool decided;
  double expected;
};

TEST(ElementaryExpMiddle, ScaledResultsSubnormalsAndOverflow) {
  const std::vector<ScaledCase> cases = {
      {{1.25, 0.0, 0.0}, -1074, true, 0x1p-1074},
      {{1.5, 0x1p-60, 0.0}, -1074, true, 0x1p-1073},
      {{1.5, -0x1p-60, 0.0}, -1074, true, 0x1p-1074},
      {{1.5, 0.0, 0.0}, -1074, false, 0.0},  // a tie: no bound decides it
      {{1.0, 0x1p-60, 0.0}, -1075, true, 0x1p-1074},
      {{1.0, -0x1p-60, 0.0}, -1075, true, 0.0},
      {{0x1.0000000000001p+0, 0.0, 0.0}, -1022, true, 0x1.0000000000001p-1022},
      {{0x1.fffffffffffffp-1, 0x1p-60, 0.0}, -1022, true, 0x1p-1022},
      {{0x1.fffffffffffffp-1, -0x1p-60, 0.0}, -1022, true, 0x0.fffffffffffffp-1022},
      {{0x1.8p+0, 0x1p-60, 0.0}, 1023, true, 0x1.8p+1023},
      {{0x1.fffffffffffffp+0, 0x1p-53, 0x1p-100}, 1023, true, inf},
      {{1.0, 0x1p-60, 0.0}, 1024, true, inf},
  };
  for (const ScaledCase& c : cases) {
    SCOPED_TRACE(hex(c.v.hi) + " + " + hex(c.v.mi) + " times 2^" + std::to_string(c.e));
    double out = 0.0;
    ASSERT_EQ(c.decided, exp_log::round_scaled_triple(c.v, 0x1p-120, c.e, out));
    if (c.decided) expect_bits(c.expected, out);
  }
}

// The hardest arguments of exp (the published worst cases, and crossings near 0
// whose results lie within 2^-55 of an ulp of a midpoint) are decided by the tier
// and agree with the balls; so do arguments with subnormal and huge results.
TEST(ElementaryExpMiddle, DecidesHardCasesAndAgreesWithTheBalls) {
  std::vector<double> arguments = {
      std::bit_cast<double>(u64{0xC0002393D5976769u}), std::bit_cast<double>(u64{0xC0171E0B869B5E79u}),
      std::bit_cast<double>(u64{0xBC90000000000000u}), std::bit_cast<double>(u64{0x3D6FFEFFFFFFF001u}),
      std::bit_cast<double>(u64{0x3D0FBFFFFFFFFFC1u}), std::bit_cast<double>(u64{0xC086556A2C92BB05u}),
  };
  for (const double x : arguments) {
    SCOPED_TRACE(hex(x));
    const exp_log::ExpTriple m = exp_log::exp_triple({x, 0.0, 0.0});
    double out = 0.0;
    ASSERT_TRUE(exp_log::round_scaled_triple(m.v, m.v.hi * 0x1.0001p-128, m.e, out));
    expect_bits(accurate::exp(x), out);
  }
  std::mt19937_64 rng(20261222);
  auto uniform = [&rng] { return static_cast<double>(rng() >> 11) * 0x1p-53; };
  int decided = 0;
  for (int i = 0; i < 300; ++i) {
    const double x = i % 2 == 0 ? -745.13 + 37.0 * uniform() : 700.0 + 9.78 * uniform();
    SCOPED_TRACE(hex(x));
    const exp_log::ExpTriple m = exp_log::exp_triple({x, 0.0, 0.0});
    double out = 0.0;
    if (!exp_log::round_scaled_triple(m.v, m.v.hi * 0x1.0001p-128, m.e, out)) continue;
    ++decided;
    expect_bits(accurate::exp(x), out);
  }
  EXPECT_GE(decided, 299);
}

}  // namespace
}  // namespace calc::numeric::elementary
