// sin, cos and tan: special values and signed zeros, tiny arguments, arguments
// near multiples of pi/2 (radians from degrees among them) and others whose
// rounding the fast paths find hard, and the accurate paths against the routines.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "numeric/elementary.h"
#include "numeric/elementary_accurate.h"
#include "numeric/elementary_form.h"
#include "numeric/extended.h"
#include "numeric/trig_middle.h"
#include "numeric/triple_double.h"

namespace calc::numeric::elementary {
namespace {

using u64 = std::uint64_t;

u64 bits(double x) { return std::bit_cast<u64>(x); }
double from_bits(u64 b) { return std::bit_cast<double>(b); }

std::string hex(u64 b) {
  char text[48];
  std::snprintf(text, sizeof text, "%a (%016llX)", from_bits(b), static_cast<unsigned long long>(b));
  return text;
}

// An argument and the bits of its sine, cosine and tangent.
struct Case {
  double x;
  u64 sin;
  u64 cos;
  u64 tan;
};

void expect_case(double x, u64 s, u64 c, u64 t) {
  EXPECT_EQ(hex(s), hex(bits(sin(x)))) << "sin " << hex(bits(x));
  EXPECT_EQ(hex(c), hex(bits(cos(x)))) << "cos " << hex(bits(x));
  EXPECT_EQ(hex(t), hex(bits(tan(x)))) << "tan " << hex(bits(x));
}

TEST(ElementaryTrig, SpecialValues) {
  constexpr u64 one = 0x3FF0000000000000u;
  constexpr u64 nan = 0x7FF8000000000000u;
  const struct {
    u64 x;
    u64 sin;
    u64 cos;
    u64 tan;
    // clang-format off
  } cases[] = {
      {0x0000000000000000u, 0x0000000000000000u, one, 0x0000000000000000u},  // +0
      {0x8000000000000000u, 0x8000000000000000u, one, 0x8000000000000000u},  // -0
      {0x7FF0000000000000u, nan, nan, nan},                                  // +inf
      {0xFFF0000000000000u, nan, nan, nan},                                  // -inf
      // A NaN comes back made quiet, its sign and payload kept.
      {0x7FF8000000000123u, 0x7FF8000000000123u, 0x7FF8000000000123u, 0x7FF8000000000123u},
      {0xFFF8000000000000u, 0xFFF8000000000000u, 0xFFF8000000000000u, 0xFFF8000000000000u},
      {0x7FF0000000000001u, 0x7FF8000000000001u, 0x7FF8000000000001u, 0x7FF8000000000001u},
      {0xFFF4000000000000u, 0xFFFC000000000000u, 0xFFFC000000000000u, 0xFFFC000000000000u},
  };
  // clang-format on
  for (const auto& c : cases) expect_case(from_bits(c.x), c.sin, c.cos, c.tan);
}

// Expected bits from MPFR (mpfr_sin, mpfr_cos and mpfr_tan at 53 bits, rounded
// to nearest, subnormalised). The rows after the named ones are arguments whose
// rounding the fast paths could not decide.
// clang-format off
constexpr Case hard_cases[] = {
    // pi/2, pi, 3pi/2 and 2pi rounded, which are also 90, 180, 270 and 360
    // degrees in radians; then 90000090 and 10^15 degrees.
    {0x1.921fb54442d18p+0, 0x3FF0000000000000u, 0x3C91A62633145C07u, 0x434D02967C31CDB5u},
    {0x1.921fb54442d18p+1, 0x3CA1A62633145C07u, 0xBFF0000000000000u, 0xBCA1A62633145C07u},
    {0x1.2d97c7f3321d2p+2, 0xBFF0000000000000u, 0xBCAA79394C9E8A0Au, 0x4333570EFD768923u},
    {0x1.921fb54442d18p+2, 0xBCB1A62633145C07u, 0x3FF0000000000000u, 0xBCB1A62633145C07u},
    {0x1.7f7ede5c889d6p+20, 0x3FF0000000000000u, 0xBDD09EC71F8F063Bu, 0xC20ECE4B7455A93Cu},
    {0x1.fbf529a040e97p+43, 0xBFEF84BF6365AA4Cu, 0x3FC61EC1C5CF3E15u, 0xC016CC4EB290893Eu},
    // The double nearest a multiple of pi/2 of all, and of those below 2^27.
    {0x1.6ac5b262ca1ffp+849, 0x3FF0000000000000u, 0xBC214AE72E6BA22Fu, 0xC3BD9BA9A7975636u},
    {0x1.6c6cbc45dc8dep+5, 0x3FF0000000000000u, 0xBC26D61B58C99C43u, 0xC3B66B9EBC4850C6u},
    // The nearest in [2^26, 2^27), where k pi/2 in pieces is not enough.
    {0x1.b951f1572eba5p+26, 0xBC6F54F5227A4E84u, 0x3FF0000000000000u, 0xBC6F54F5227A4E84u},
    // Where one reduction hands over to the next.
    {0x1.fffffffffffffp-1, 0x3FEAED548F090CEDu, 0x3FE14A280FB5068Cu, 0x3FF8EB245CBEE3A4u},
    {0x1p+0, 0x3FEAED548F090CEEu, 0x3FE14A280FB5068Cu, 0x3FF8EB245CBEE3A6u},
    {0x1.fffffffffffffp+26, 0xBFE86DCCA0D689E8u, 0x3FE4AB650B8C6073u, 0xBFF2E8FC248E7B85u},
    {0x1p+27, 0xBFE86DCC9BABB0A4u, 0x3FE4AB6511A7D39Bu, 0xBFF2E8FC1AF81D8Cu},
    {0x1p+1023, 0x3FE205248CBDB760u, 0xBFEA719F26C232BFu, 0xBFE5CE6B4C0D02A3u},
    {0x1.fffffffffffffp+1023, 0x3F7452FC98B34E97u, 0xBFEFFFE62ECFAB75u, 0xBF74530CFE729484u},
    // Around the thresholds below which sin x and tan x round to x and cos x to 1.
    {0x1.fffffffffffffp-27, 0x3E4FFFFFFFFFFFFFu, 0x3FEFFFFFFFFFFFFFu, 0x3E50000000000000u},
    {0x1p-26, 0x3E50000000000000u, 0x3FEFFFFFFFFFFFFFu, 0x3E50000000000000u},
    {0x1.fffffffffffffp-28, 0x3E3FFFFFFFFFFFFFu, 0x3FF0000000000000u, 0x3E3FFFFFFFFFFFFFu},
    {0x1p-27, 0x3E40000000000000u, 0x3FF0000000000000u, 0x3E40000000000000u},
    {0x1p-1022, 0x0010000000000000u, 0x3FF0000000000000u, 0x0010000000000000u},
    {0x0.0000000000001p-1022, 0x0000000000000001u, 0x3FF0000000000000u, 0x0000000000000001u},
    {0x1.24f44c858dc3dp+10, 0xBF697BA6D992F1C4u, 0xBFEFFFF5DA75232Du, 0x3F697BAEEE1F33AEu},
    {0x1.8676066986233p+2, 0xBFC7325EF9B5754Bu, 0x3FEF785AC2B3EE38u, 0xBFC7965B16707B5Eu},
    {0x1.0fc389a5cf5bfp+13, 0x3FDF73CC8D6A797Au, 0x3FEBDE7E5418D009u, 0x3FE20EA2E7AAE26Bu},
    {0x1.0082394f852b2p+568, 0x3FE2F1153650F545u, 0xBFE9CAABAE3FD7ACu, 0xBFE7804E54CAF84Eu},
    {0x1.f67831beaa4ffp+237, 0x3FD9D8991440C7D7u, 0xBFED4644140A5996u, 0xBFDC409E7A03F47Du},
    {0x1.6dc1aaf4889ecp+559, 0xBFEF282CBD0F4B6Eu, 0xBFCD3014E2C07419u, 0x40111454A9B70394u},
    {0x1.83c2d22960fc1p+0, 0x3FEFF31C34F01B31u, 0x3FACB5EAB916F580u, 0x4031CE18DFAA0B97u},
    {0x1.da437abdbf699p-5, 0x3FAD9FFAB5098D4Bu, 0x3FEFF24683723718u, 0x3FADACB4E07B294Cu},
    {0x1.d3764a5a981dp-7, 0x3F8D3723B3D3497Eu, 0x3FEFFF2A9ABAB2C3u, 0x3F8D37E68C6196A3u},
    {0x1.7491d1a64facdp+2, 0xBFDC83D7CA954231u, 0x3FECA5F5339561BBu, 0xBFDFD9E4D1502B24u},
    {0x1.058c96bbf497dp+12, 0x3FC797FC05CAFF02u, 0x3FEF73A1C211ED9Cu, 0x3FC80148547604A8u},
    {0x1.b60862e9bffccp+23, 0xBFEEB5F10571DCBCu, 0xBFD1FBCC668B4634u, 0x400B52C52EC7E990u},
};
// clang-format on

// Each case at x and -x (sin and tan are odd, cos even), by the routines and by
// the accurate paths alone.
TEST(ElementaryTrig, HardCasesRoundCorrectly) {
  constexpr u64 sign = u64{1} << 63;
  for (const Case& c : hard_cases) {
    expect_case(c.x, c.sin, c.cos, c.tan);
    expect_case(-c.x, c.sin ^ sign, c.cos, c.tan ^ sign);
    EXPECT_EQ(hex(c.sin), hex(bits(accurate::sin(c.x)))) << "accurate sin " << hex(bits(c.x));
    EXPECT_EQ(hex(c.cos), hex(bits(accurate::cos(c.x)))) << "accurate cos " << hex(bits(c.x));
    EXPECT_EQ(hex(c.tan), hex(bits(accurate::tan(c.x)))) << "accurate tan " << hex(bits(c.x));
  }
}

// Radians from whole degrees as the calculator makes them: at multiples of 90
// the reduced argument is tiny and the results come from its few bits alone.
TEST(ElementaryTrig, DegreesNearQuarterTurns) {
  // At an odd n sin x rounds to +-1, at an even one cos x does, and tan x is then
  // sin x or its negative (the other factor differs from 1 by 2^-100).
  for (int n = -12; n <= 12; ++n) {
    const double x = extended_degrees_to_radians(90.0 * n).value;
    SCOPED_TRACE(n);
    const int quarter = ((n % 4) + 4) % 4;
    const double one = quarter < 2 ? 1.0 : -1.0;
    if (quarter % 2 == 1) {
      EXPECT_EQ(sin(x), one);
    } else {
      EXPECT_EQ(cos(x), one);
      // sin x is +-(x - k pi/2) to 2^-100 relative, |x - k pi/2| below 2^-48.
      if (n != 0) {
        EXPECT_LT(std::fabs(sin(x)), 0x1p-48);
      }
      EXPECT_EQ(bits(tan(x)), bits(sin(x) * one));
    }
  }
}

// Arguments of every kind: the accurate paths give the routines' bits.
TEST(ElementaryTrig, AccuratePathsAgreeWithTheRoutines) {
  std::mt19937_64 rng(20261220);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 400; ++i) {
    double x = 0.0;
    switch (i % 4) {
      case 0:  // any finite double
        do x = from_bits(rng());
        while (!std::isfinite(x));
        break;
      case 1: x = 20.0 * unit(rng) - 10.0; break;
      case 2: x = std::ldexp(1.0 + unit(rng), static_cast<int>(rng() % 58) - 30); break;
      default:
        x = extended_degrees_to_radians(static_cast<double>(static_cast<int>(rng() % 4001) - 2000)).value;
    }
    EXPECT_EQ(hex(bits(sin(x))), hex(bits(accurate::sin(x)))) << "sin " << hex(bits(x));
    EXPECT_EQ(hex(bits(cos(x))), hex(bits(accurate::cos(x)))) << "cos " << hex(bits(x));
    EXPECT_EQ(hex(bits(tan(x))), hex(bits(accurate::tan(x)))) << "tan " << hex(bits(x));
  }
}

// The middle tier of each form built here on its own: on the hard cases (those
// the fast paths leave to it, near multiples of pi/2, near midpoints) and on
// arguments of every size it decides, and gives the bits of the accurate paths.
TEST(ElementaryTrig, MiddleTierDecidesHardCases) {
  struct Form {
    const char* name;
    bool (*sin)(double, double&);
    bool (*cos)(double, double&);
    bool (*tan)(double, double&);
  };
  // The forms built here, as numeric/CMakeLists.txt builds them: both on x86
  // (the fused one run only where the CPU has it), the fused one alone on
  // aarch64 and s390x, the plain one alone elsewhere.
  std::vector<Form> forms;
#if !defined(__aarch64__) && !defined(__s390x__)
  forms.push_back({"plain", plain::sin_middle, plain::cos_middle, plain::tan_middle});
#endif
#if defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__s390x__)
  if (fused_form_available())
    forms.push_back({"fused", fused::sin_middle, fused::cos_middle, fused::tan_middle});
#endif
  std::vector<double> arguments;
  for (const Case& c : hard_cases) {
    if (std::fabs(c.x) >= 0x1p-26) arguments.push_back(c.x);
  }
  std::mt19937_64 rng(20261221);
  for (int i = 0; i < 300; ++i) {
    double x = 0.0;
    do x = from_bits(rng());
    while (!std::isfinite(x) || std::fabs(x) < 0x1p-26);
    arguments.push_back(x);
    // Sizes where j/256 and the quadrant take every value.
    arguments.push_back(
        std::ldexp(from_bits(rng() >> 12 | 0x3FF0000000000000u), static_cast<int>(rng() % 40) - 20));
  }
  for (const Form& form : forms) {
    for (const double a : arguments) {
      for (const double x : {a, -a}) {
        double out = 0.0;
        EXPECT_TRUE(form.sin(x, out) && bits(out) == bits(accurate::sin(x)))
            << form.name << " sin " << hex(bits(x));
        EXPECT_TRUE(form.cos(x, out) && bits(out) == bits(accurate::cos(x)))
            << form.name << " cos " << hex(bits(x));
        EXPECT_TRUE(form.tan(x, out) && bits(out) == bits(accurate::tan(x)))
            << form.name << " tan " << hex(bits(x));
      }
    }
  }
}

// The triple-double rounding test next to a midpoint: r + half an ulp - d for d
// down to 2^-50 ulp rounds to r when the error bound is below d, and is left
// undecided when it is not, on both sides of r and below a power of two, where
// the gap towards zero is half the other; a tie in the two high parts that the
// low part takes past the midpoint rounds to the neighbour.
TEST(ElementaryTrig, TripleDoubleRoundingNearMidpoints) {
  const struct {
    double r;
    double half_gap;  // towards the midpoint tried
  } points[] = {{1.5, 0x1p-53},  {-1.5, -0x1p-53}, {1.5, -0x1p-53},
                {1.0, -0x1p-54}, {-1.0, 0x1p-54},  {1.0, 0x1p-53}};
  for (const auto& p : points) {
    for (const double d : {0x1p-3, 0x1p-30, 0x1p-50}) {
      // v = r + half_gap (1 - d), as r + the half gap + a small opposite part.
      const TripleDouble v = renormalise(p.r, p.half_gap, -p.half_gap * d);
      const double distance = std::fabs(p.half_gap) * d;
      double out = 0.0;
      EXPECT_TRUE(round_close(v, distance * 0.99, out) && out == p.r) << p.r << " " << p.half_gap << " " << d;
      EXPECT_FALSE(round_close(v, distance * 1.01, out)) << p.r << " " << p.half_gap << " " << d;
      // Just past the midpoint: hi + mi a tie, the low part beyond it.
      const TripleDouble past{p.r, p.half_gap, p.half_gap * d * 0x1p-60};
      const double neighbour = p.r + 2.0 * p.half_gap;
      EXPECT_TRUE(round_close(past, distance * 0x1p-61, out) && out == neighbour) << p.r << " past " << d;
      EXPECT_FALSE(round_close(past, distance * 0x1p-59, out)) << p.r << " past " << d;
    }
  }
}

}  // namespace
}  // namespace calc::numeric::elementary
