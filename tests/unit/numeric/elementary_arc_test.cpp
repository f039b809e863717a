// Tests of atan, asin and acos (numeric/elementary_arc.cpp): special values, the
// shortcuts for tiny and huge arguments at their edges, arguments whose results lie
// close to a midpoint between doubles, the middle tier in each form and the accurate paths
// against the routines.
// Expected results that are not special values were given by MPFR (53 bits, round to
// nearest, subnormalized).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/arc_middle_tier.h"
#include "numeric/elementary.h"
#include "numeric/elementary_accurate.h"
#include "numeric/elementary_form.h"

namespace calc::numeric::elementary {
namespace {

using u64 = std::uint64_t;

enum class Arc : std::uint8_t { atan, asin, acos };

struct Case {
  Arc f;
  u64 x;
  u64 expected;
};

const char* name(Arc f) { return f == Arc::atan ? "atan" : f == Arc::asin ? "asin" : "acos"; }

double routine(Arc f, double x) {
  switch (f) {
    case Arc::atan: return atan(x);
    case Arc::asin: return asin(x);
    case Arc::acos: return acos(x);
  }
  return 0.0;
}

double accurate_path(Arc f, double x) {
  switch (f) {
    case Arc::atan: return accurate::atan(x);
    case Arc::asin: return accurate::asin(x);
    case Arc::acos: return accurate::acos(x);
  }
  return 0.0;
}

std::string describe(Arc f, u64 x) {
  char text[80];
  std::snprintf(text, sizeof text, "%s(%a) [%016llX]", name(f), std::bit_cast<double>(x),
                static_cast<unsigned long long>(x));
  return text;
}

void expect_table(const Case* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(describe(c.f, c.x));
    EXPECT_EQ(std::bit_cast<u64>(routine(c.f, std::bit_cast<double>(c.x))), c.expected);
  }
}

constexpr u64 half_pi = 0x3FF921FB54442D18;
constexpr u64 pi = 0x400921FB54442D18;
constexpr u64 made_nan = 0x7FF8000000000000;

TEST(ElementaryArc, SpecialValues) {
  // clang-format off
  const Case cases[] = {
      {Arc::atan, 0x0000000000000000, 0x0000000000000000},
      {Arc::atan, 0x8000000000000000, 0x8000000000000000},
      {Arc::atan, 0x7FF0000000000000, half_pi},
      {Arc::atan, 0xFFF0000000000000, half_pi | 0x8000000000000000},
      {Arc::atan, 0x7FEFFFFFFFFFFFFF, half_pi},
      {Arc::atan, 0x0000000000000001, 0x0000000000000001},  // subnormals are their own atan
      {Arc::atan, 0x800FFFFFFFFFFFFF, 0x800FFFFFFFFFFFFF},
      {Arc::atan, 0x3FF0000000000000, 0x3FE921FB54442D18},  // pi/4
      {Arc::asin, 0x0000000000000000, 0x0000000000000000},
      {Arc::asin, 0x8000000000000000, 0x8000000000000000},
      {Arc::asin, 0x3FF0000000000000, half_pi},
      {Arc::asin, 0xBFF0000000000000, half_pi | 0x8000000000000000},
      {Arc::asin, 0x8000000000000001, 0x8000000000000001},
      {Arc::asin, 0x3FE0000000000000, 0x3FE0C152382D7366},  // pi/6
      {Arc::asin, 0x3FF0000000000001, made_nan},
      {Arc::asin, 0xBFF0000000000001, made_nan},
      {Arc::asin, 0x7FF0000000000000, made_nan},
      {Arc::asin, 0xFFF0000000000000, made_nan},
      {Arc::acos, 0x3FF0000000000000, 0x0000000000000000},
      {Arc::acos, 0xBFF0000000000000, pi},
      {Arc::acos, 0x0000000000000000, half_pi},
      {Arc::acos, 0x8000000000000000, half_pi},
      {Arc::acos, 0x0000000000000001, half_pi},
      {Arc::acos, 0x3FE0000000000000, 0x3FF0C152382D7366},  // pi/3
      {Arc::acos, 0xBFE0000000000000, 0x4000C152382D7366},  // 2pi/3
      {Arc::acos, 0x4000000000000000, made_nan},
      {Arc::acos, 0xC000000000000000, made_nan},
      {Arc::acos, 0x7FF0000000000000, made_nan},
  };
  // clang-format on
  expect_table(cases, std::size(cases));
}

TEST(ElementaryArc, NaNArgumentsComeBackQuietWithTheirPayload) {
  // clang-format off
  const u64 nans[][2] = {
      {0x7FF8000000000000, 0x7FF8000000000000},
      {0xFFF8000000000000, 0xFFF8000000000000},
      {0x7FF0000000000001, 0x7FF8000000000001},  // signalling: made quiet
      {0xFFF4000000000123, 0xFFFC000000000123},
  };
  // clang-format on
  for (Arc f : {Arc::atan, Arc::asin, Arc::acos}) {
    for (const auto& n : nans) {
      SCOPED_TRACE(describe(f, n[0]));
      EXPECT_EQ(std::bit_cast<u64>(routine(f, std::bit_cast<double>(n[0]))), n[1]);
    }
  }
}

// Each shortcut (x itself for tiny x, pi/2 for tiny x in acos and huge x in atan)
// next to its edge, and the first arguments past it, where the result differs; and
// the points where the fast path changes its reduction (1 for atan, 1/2 for asin and
// acos) and the ends of the tables.
TEST(ElementaryArc, EdgesOfTheShortcutsAndReductions) {
  // clang-format off
  const Case cases[] = {
      {Arc::atan, 0x3E3FFFFFFFFFFFFF, 0x3E3FFFFFFFFFFFFF},  // just below 2^-27
      {Arc::atan, 0x3E58000000000000, 0x3E57FFFFFFFFFFFF},  // 1.5 * 2^-26
      {Arc::atan, 0x4330000000000000, 0x3FF921FB54442D17},  // 2^52: below pi/2 rounded
      {Arc::atan, 0xC330000000000000, 0xBFF921FB54442D17},
      {Arc::atan, 0x433FFFFFFFFFFFFF, half_pi},
      {Arc::atan, 0x3FEFFFFFFFFFFFFF, 0x3FE921FB54442D18},
      {Arc::atan, 0x3FF0000000000001, 0x3FE921FB54442D19},
      {Arc::atan, 0x3F60000000000000, 0x3F5FFFFD5555BBBC},  // 2^-9, between the first rows
      {Arc::atan, 0x3F77FFFFFFFFFFFF, 0x3F77FFEE00184CA5},
      {Arc::atan, 0x4080000000000000, 0x3FF919FB54EED7A9},  // 512: 1/x between the first rows
      {Arc::asin, 0x3E4FFFFFFFFFFFFF, 0x3E4FFFFFFFFFFFFF},  // just below 2^-26
      {Arc::asin, 0x3E68000000000000, 0x3E68000000000002},  // 1.5 * 2^-25
      {Arc::asin, 0x3FE0000000000001, 0x3FE0C152382D7367},
      {Arc::asin, 0x3FEFFFFFFFFFFFFF, 0x3FF921FB50442D18},
      {Arc::asin, 0xBFEFFFFFFFFFFFFF, 0xBFF921FB50442D18},
      {Arc::acos, 0x3C7FFFFFFFFFFFFF, half_pi},             // just below 2^-55
      {Arc::acos, 0x3C90000000000000, half_pi},             // 2^-54
      {Arc::acos, 0xBC90000000000000, 0x3FF921FB54442D19},  // -2^-54: above pi/2 rounded
      {Arc::acos, 0x3FE0000000000001, 0x3FF0C152382D7365},
      {Arc::acos, 0x3FEFFFFFFFFFFFFF, 0x3E50000000000000},  // near 1: sqrt(2 (1 - x)), relatively
      {Arc::acos, 0xBFEFFFFFFFFFFFFF, 0x400921FB52442D18},
  };
  // clang-format on
  expect_table(cases, std::size(cases));
}

// Results within 2^-20 ulp or less of a midpoint between two doubles, which the fast
// path leaves to the middle tier.
// clang-format off
const Case near_midpoint[] = {
    {Arc::atan, 0xC0432D7416373FDD, 0xBFF8B736E4568C2E},
    {Arc::atan, 0xC046CEEDC681D57A, 0xBFF8C8344E6D8579},
    {Arc::atan, 0x3ECE49FCB6824557, 0x3ECE49FCB681B49D},
    {Arc::atan, 0x3F4C91F8FE6BEFDC, 0x3F4C91F884F5CA72},
    {Arc::atan, 0x3F7BB45D918A7F85, 0x3F7BB441E198EE4F},
    {Arc::atan, 0xBFEB1846F6DA5C28, 0xBFE67B8F57CEDC7D},
    {Arc::atan, 0x3E6C74847A112B6A, 0x3E6C74847A112B63},  // 2^-55 ulp above one, in the upper half
    {Arc::asin, 0xBFEB2FF7221F4888, 0xBFF03E684DD03074},
    {Arc::asin, 0x3FE84A4C6F5C48FF, 0x3FEB948B4F022293},
    {Arc::asin, 0xBFE003F14AD91B75, 0xBFE0C5DFD643F0EC},
    {Arc::asin, 0x3E6E3CF470597EE0, 0x3E6E3CF470597EE4},
    {Arc::asin, 0x3F8FE83E3E8BDBA3, 0x3F8FE892D8BDBC9B},
    {Arc::asin, 0xBFC951B5AA19B508, 0xBFC97CBD808C9DA7},
    {Arc::asin, 0x3E57137449123EF6, 0x3E57137449123EF7},  // 2^-55.5 ulp
    {Arc::asin, 0x3FEACFDC151C1660, 0x3FEFC9BC1EEEEA1A},
    {Arc::acos, 0x3FEFFFFFFFFF91C0, 0x3EC5000000000608},  // 2^-30 ulp from a midpoint
    {Arc::acos, 0xBFD5700D8D7336BC, 0x3FFE990A7FCCE9E7},
    {Arc::acos, 0xBFD77C0E352833CC, 0x3FFF24F3343BC9CC},
    {Arc::acos, 0x3FEFFD3C4FD3BC96, 0x3F9A9A688514563C},
    {Arc::acos, 0xBFEE4F7085D01571, 0x4006857AA43918E2},
    {Arc::acos, 0x3FEFFFFFB6B5F233, 0x3F411F305215D93C},
    {Arc::acos, 0xBC8CB3B399D747F2, 0x3FF921FB54442D18},  // 2^-57 ulp
};
// clang-format on

TEST(ElementaryArc, ArgumentsWhoseResultsLieNearAMidpoint) {
  expect_table(near_midpoint, std::size(near_midpoint));
}

// The middle tier of each form built here, called directly.
struct MiddleTier {
  const char* form;
  bool (*atan)(double, double&);
  bool (*asin)(double, double&);
  bool (*acos)(double, double&);

  bool run(Arc f, double x, double& out) const {
    switch (f) {
      case Arc::atan: return atan(x, out);
      case Arc::asin: return asin(x, out);
      case Arc::acos: return acos(x, out);
    }
    return false;
  }
};

// The fused form alone on aarch64 and s390x; the plain one elsewhere, and on x86
// the fused one too where the CPU has the fused multiply-add.
std::vector<MiddleTier> middle_tiers() {
  std::vector<MiddleTier> tiers;
#if defined(__aarch64__) || defined(__s390x__)
  tiers.push_back({"fused", fused::atan_middle, fused::asin_middle, fused::acos_middle});
#else
  tiers.push_back({"plain", plain::atan_middle, plain::asin_middle, plain::acos_middle});
#if defined(__x86_64__) || defined(__i386__)
  if (fused_form_available())
    tiers.push_back({"fused", fused::atan_middle, fused::asin_middle, fused::acos_middle});
#endif
#endif
  return tiers;
}

// The middle tier's bound (2^-129) decides results far closer to a midpoint than
// the hard cases come (2^-57 ulp), and whether they fall above or below it.
TEST(ElementaryArc, MiddleTierDecidesResultsNearAMidpoint) {
  for (const MiddleTier& tier : middle_tiers()) {
    for (const Case& c : near_midpoint) {
      SCOPED_TRACE(std::string(tier.form) + " " + describe(c.f, c.x));
      double out = 0.0;
      ASSERT_TRUE(tier.run(c.f, std::bit_cast<double>(c.x), out));
      EXPECT_EQ(std::bit_cast<u64>(out), c.expected);
    }
  }
}

// An argument of f across the binades and next to the domain's ends, where the
// accurate path reduces through 1/x, sqrt(1 - x^2) and halvings and the middle
// tier through 1/x and sqrt(1 - x^2); 0 now and then.
double spread_argument(Arc f, int i, u64 bits) {
  double x = 0.0;
  if (i % 3 == 0) {
    // A random significand in a random binade: for atan up to 2^60, else below 1.
    const int binade = f == Arc::atan ? static_cast<int>(bits % 121) - 60 : -static_cast<int>(bits % 61) - 1;
    x = std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52, binade);
  } else if (i % 3 == 1) {
    x = 1.0 - std::ldexp(static_cast<double>(bits >> 11) * 0x1p-53, -static_cast<int>(bits % 50));
    if (f == Arc::atan) x = 1.0 / x;
  } else {
    x = static_cast<double>(bits >> 11) * 0x1p-53;
    if (f == Arc::atan) x = std::ldexp(x, static_cast<int>(bits % 9));
  }
  return (bits & 1) != 0 ? -x : x;
}

// The accurate paths alone give the routines' results.
TEST(ElementaryArc, AccuratePathsAgreeWithTheRoutines) {
  std::mt19937_64 rng(20260301);
  for (Arc f : {Arc::atan, Arc::asin, Arc::acos}) {
    for (int i = 0; i < 150; ++i) {
      const double x = spread_argument(f, i, rng());
      if (x == 0.0) continue;
      SCOPED_TRACE(describe(f, std::bit_cast<u64>(x)));
      EXPECT_EQ(std::bit_cast<u64>(accurate_path(f, x)), std::bit_cast<u64>(routine(f, x)));
    }
  }
}

// The middle tier decides every argument it takes (one it declined would be a
// chance of 2^-70) and agrees with the accurate path, in each form, on the
// arguments the routines pass it: past the shortcuts for tiny arguments, below
// 2^53 for atan and inside (-1, 1) for asin and acos.
TEST(ElementaryArc, MiddleTierAgreesWithTheAccuratePath) {
  for (const MiddleTier& tier : middle_tiers()) {
    std::mt19937_64 rng(20261221);
    for (Arc f : {Arc::atan, Arc::asin, Arc::acos}) {
      const double smallest = f == Arc::atan ? 0x1p-27 : f == Arc::asin ? 0x1p-26 : 0x1p-55;
      for (int i = 0; i < 300; ++i) {
        const double x = spread_argument(f, i, rng());
        const double a = std::fabs(x);
        if (a < smallest || a >= (f == Arc::atan ? 0x1p53 : 1.0)) continue;
        SCOPED_TRACE(std::string(tier.form) + " " + describe(f, std::bit_cast<u64>(x)));
        double out = 0.0;
        ASSERT_TRUE(tier.run(f, x, out));
        EXPECT_EQ(std::bit_cast<u64>(out), std::bit_cast<u64>(accurate_path(f, x)));
      }
    }
  }
}

}  // namespace
}  // namespace calc::numeric::elementary
