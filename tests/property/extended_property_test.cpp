// The integer 64-bit-mantissa arithmetic of numeric/extended against the x87 unit
// itself (long double on x86-64): the bits of every result and its fault
// conditions, over millions of operand pairs chosen where rounding is hardest.
#include "numeric/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

static_assert(LDBL_MANT_DIG == 64, "the reference is the x87 unit's long double");

#ifndef CALC_PROPERTY_THOROUGH
#define CALC_PROPERTY_THOROUGH 0
#endif

namespace calc::numeric {
namespace {

using u64 = std::uint64_t;

// Pairs per test: optimised builds check about ten times more.
constexpr long scale = CALC_PROPERTY_THOROUGH ? 10 : 1;

enum class Op { add, subtract, multiply, divide };
constexpr Op all_ops[] = {Op::add, Op::subtract, Op::multiply, Op::divide};
constexpr char op_char[] = {'+', '-', '*', '/'};

unsigned faults_raised() {
  const int raised = std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  return ((raised & FE_INVALID) != 0 ? fault_invalid : 0u) |
         ((raised & FE_DIVBYZERO) != 0 ? fault_divide_by_zero : 0u) |
         ((raised & FE_OVERFLOW) != 0 ? fault_overflow : 0u);
}

// Each operand is loaded onto the x87 unit afresh (from a volatile double), so
// that a signalling NaN raises invalid as it does in a program that loads it once:
// an optimiser could otherwise reuse a load from an earlier step.
long double load(double a) {
  const volatile double in = a;
  return in;
}

// The operation on the x87 unit, kept to 64 bits, then stored as a double.
long double x87_exact(Op op, double a, double b) {
  const volatile long double x = load(a);
  const volatile long double y = load(b);
  switch (op) {
    case Op::add: return x + y;
    case Op::subtract: return x - y;
    case Op::multiply: return x * y;
    case Op::divide: return x / y;
  }
  return 0;
}

Rounded x87(Op op, double a, double b) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile double r = static_cast<double>(x87_exact(op, a, b));
  return {r, faults_raised()};
}

constexpr long double pi_extended = 0xC90FDAA22168C235p-62L;

Rounded x87_degrees_to_radians(double x) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile long double v = load(x);
  const volatile double r = static_cast<double>((v / 180.0L) * pi_extended);
  return {r, faults_raised()};
}

Rounded x87_radians_to_degrees(double x) {
  std::feclearexcept(FE_ALL_EXCEPT);
  const volatile long double v = load(x);
  const volatile double r = static_cast<double>((v / pi_extended) * 180.0L);
  return {r, faults_raised()};
}

Rounded core(Op op, double a, double b) {
  switch (op) {
    case Op::add: return extended_add(a, b);
    case Op::subtract: return extended_subtract(a, b);
    case Op::multiply: return extended_multiply(a, b);
    case Op::divide: return extended_divide(a, b);
  }
  return {};
}

u64 bits(double x) { return std::bit_cast<u64>(x); }

std::string hex(double x) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(bits(x)));
  return text;
}

// Counts the pairs checked and the mismatches, and reports the first few.
class Checker {
 public:
  explicit Checker(const char* what) : what_(what) {}
  ~Checker() { EXPECT_EQ(mismatches_, 0) << what_ << ": " << mismatches_ << " of " << checked_ << " differ"; }

  void check(Op op, double a, double b) {
    const Rounded got = core(op, a, b);
    const Rounded want = x87(op, a, b);
    if (same(got, want)) {
      ++checked_;
      return;
    }
    compare(got, want, hex(a) + " " + op_char[static_cast<int>(op)] + " " + hex(b));
  }
  void check_all(double a, double b) {
    for (const Op op : all_ops) check(op, a, b);
  }
  static bool same(const Rounded& got, const Rounded& want) {
    return bits(got.value) == bits(want.value) && got.faults == want.faults;
  }
  void compare(const Rounded& got, const Rounded& want, const std::string& text) {
    ++checked_;
    if (same(got, want)) return;
    if (++mismatches_ <= 5) {
      ADD_FAILURE() << what_ << ": " << text << " gives " << hex(got.value) << " faults " << got.faults
                    << ", the x87 unit " << hex(want.value) << " faults " << want.faults;
    }
  }
  void convert(Rounded (*step)(double), Rounded (*reference)(double), double x, const char* unit) {
    const Rounded got = step(x);
    const Rounded want = reference(x);
    if (same(got, want)) {
      ++checked_;
      return;
    }
    compare(got, want, hex(x) + unit);
  }

 private:
  const char* what_;
  long checked_ = 0;
  long mismatches_ = 0;
};

class Random {
 public:
  explicit Random(u64 seed) : engine_(seed) {}
  u64 next() { return engine_(); }
  int between(int low, int high) {  // inclusive
    return low + static_cast<int>(next() % static_cast<u64>(high - low + 1));
  }
  bool coin() { return (next() & 1) != 0; }
  // Any sign, the biased exponent given (0: subnormal), a random fraction with a
  // random number of low zeros, so that exact results and cancellations occur.
  double with_exponent(int biased, bool low_zeros = true) {
    u64 fraction = next() & ((u64{1} << 52) - 1);
    const int zeros = low_zeros ? between(0, 60) : 0;
    if (zeros < 52) fraction &= ~((u64{1} << zeros) - 1);
    if (biased == 0 && fraction == 0) fraction = 1;
    return std::bit_cast<double>((coin() ? u64{1} << 63 : 0) | (static_cast<u64>(biased) << 52) | fraction);
  }
  double finite() { return with_exponent(between(0, 2046)); }

 private:
  std::mt19937_64 engine_;
};

int biased_exponent(double x) { return static_cast<int>((bits(x) >> 52) & 0x7FF); }

// Clamped to the biased exponents of finite doubles.
int clamp_exponent(int e) { return e < 0 ? 0 : e > 2046 ? 2046 : e; }

TEST(ExtendedProperty, RandomBitPatternsOfEveryKind) {
  Checker checker("random bits");
  Random random(1);
  for (long i = 0; i < 250000 * scale; ++i) {
    checker.check_all(std::bit_cast<double>(random.next()), std::bit_cast<double>(random.next()));
  }
}

// Exponents close together: alignment, carries, cancellation of many bits, and
// operands just far enough apart to leave only a sticky bit.
TEST(ExtendedProperty, OperandsOfNearbyExponents) {
  Checker checker("nearby exponents");
  Random random(2);
  for (long i = 0; i < 250000 * scale; ++i) {
    const double a = random.finite();
    const double b = random.with_exponent(clamp_exponent(biased_exponent(a) + random.between(-70, 70)));
    checker.check_all(a, b);
  }
}

// Subnormal operands, and products and quotients that land among the subnormals,
// on the smallest normal or below the smallest subnormal.
TEST(ExtendedProperty, SubnormalOperandsAndResults) {
  Checker checker("subnormals");
  Random random(3);
  for (long i = 0; i < 100000 * scale; ++i) {
    const double tiny = random.with_exponent(random.between(0, 3));
    checker.check_all(tiny, random.with_exponent(random.between(0, 60)));
    checker.check_all(random.finite(), tiny);

    const double a = random.finite();
    const int e = biased_exponent(a) - 1023;
    // Products near 2^-1022 - k and quotients likewise, k in 0 ... 60.
    const int target = -1022 - random.between(-2, 60);
    checker.check(Op::multiply, a, random.with_exponent(clamp_exponent(target - e + 1023)));
    checker.check(Op::divide, a, random.with_exponent(clamp_exponent(e - target + 1023)));
  }
}

// Exact results one bit longer than 64: the tie at the 64-bit rounding point.
TEST(ExtendedProperty, TiesAtTheSixtyFourthBit) {
  Checker checker("ties at 64 bits");
  Random random(4);
  for (long i = 0; i < 100000 * scale; ++i) {
    // a + b where b's last bit lies 64 places below a's first.
    const double a = random.with_exponent(random.between(70, 2046));
    const int k = random.between(1, 53);
    const u64 odd = ((random.next() & ((u64{1} << k) - 1)) | 1) | (u64{1} << (k - 1));
    const double b =
        std::ldexp(static_cast<double>(odd), biased_exponent(a) - 1023 - 64) * (random.coin() ? 1.0 : -1.0);
    checker.check(Op::add, a, b);
    checker.check(Op::subtract, a, b);
    // Products of two odd 33-bit integers: 65 or 66 bits.
    const u64 m = (random.next() >> 31) | (u64{1} << 32) | 1;
    const u64 n = (random.next() >> 31) | (u64{1} << 32) | 1;
    const int shift = random.between(-500, 500);
    checker.check(
        Op::multiply, std::ldexp(static_cast<double>(m), shift),
        std::ldexp(static_cast<double>(n), random.between(-500, 500)) * (random.coin() ? 1.0 : -1.0));
  }
}

// The x87 result's 64-bit significand and exponent.
struct Extended80 {
  u64 significand;
  int exponent;
};

Extended80 parts(long double x) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &x, sizeof raw);
  Extended80 e{};
  std::memcpy(&e.significand, raw, 8);
  std::uint16_t sign_exponent = 0;
  std::memcpy(&sign_exponent, raw + 8, 2);
  e.exponent = (sign_exponent & 0x7FFF) - 16383;
  return e;
}

// Whether a 64-bit result lies exactly halfway between two doubles (normal or
// subnormal): where rounding it again differs from rounding the exact result once.
bool on_double_midpoint(long double x) {
  const Extended80 e = parts(x);
  if (e.significand == 0 || e.exponent > 1023 || e.exponent < -1022 - 52) return false;
  const int dropped = e.exponent >= -1022 ? 11 : 11 + (-1022 - e.exponent);
  const u64 half = u64{1} << (dropped - 1);
  return (e.significand & ((u64{1} << dropped) - 1)) == half;
}

// Pairs whose 64-bit result lands exactly halfway between two doubles, found by
// search: the double-rounding cases of every operation, among normal and among
// subnormal results. A third of them or more round differently from one rounding.
TEST(ExtendedProperty, DoubleRoundingAtTheFiftyThirdBit) {
  Checker checker("double rounding");
  Random random(5);
  long differs_from_one_rounding = 0;
  const long wanted = 1500 * scale;
  for (const Op op : all_ops) {
    long found = 0;
    for (long tries = 0; found < wanted && tries < 10000 * wanted; ++tries) {
      // Full fractions, and sums of operands at least 12 places apart: results
      // longer than 64 bits, so that a midpoint is reached by the first rounding.
      const double a = random.with_exponent(random.between(0, 2046), false);
      int target = biased_exponent(a) + random.between(12, 66) * (random.coin() ? 1 : -1);
      if (op == Op::multiply) target = random.between(1, 2046) - biased_exponent(a) + 1023;
      if (op == Op::divide) target = biased_exponent(a) - random.between(1, 2046) + 1023;
      if (random.between(0, 7) == 0) {
        // Results among the subnormals.
        const int result = -random.between(1023, 1075);
        if (op == Op::multiply) target = result - (biased_exponent(a) - 1023) + 1023;
        if (op == Op::divide) target = (biased_exponent(a) - 1023) - result + 1023;
      }
      const double b = random.with_exponent(clamp_exponent(target), false);
      if (!on_double_midpoint(x87_exact(op, a, b))) continue;
      ++found;
      checker.check(op, a, b);
      volatile double x = a, y = b;  // one rounding, in SSE
      const double once = op == Op::add        ? x + y
                          : op == Op::subtract ? x - y
                          : op == Op::multiply ? x * y
                                               : x / y;
      if (bits(once) != bits(x87(op, a, b).value)) ++differs_from_one_rounding;
    }
    EXPECT_EQ(found, wanted) << op_char[static_cast<int>(op)];
  }
  EXPECT_GT(differs_from_one_rounding, wanted) << "of " << wanted * 4;
}

// Sums, products and quotients within a few units of the overflow threshold,
// 2^1024 - 2^970, from both sides.
TEST(ExtendedProperty, OverflowBoundary) {
  Checker checker("overflow boundary");
  Random random(6);
  const double largest = DBL_MAX;
  for (long i = 0; i < 50000 * scale; ++i) {
    // DBL_MAX + 2^970 - d for d of every size down to the sticky bits.
    const double half_unit = std::ldexp(1.0, 970);
    const double d =
        std::ldexp(static_cast<double>((random.next() >> 11) | 1), 970 - 53 - random.between(0, 70));
    checker.check(Op::add, largest, half_unit - d);
    checker.check(Op::add, largest, half_unit + d);
    checker.check(Op::subtract, -largest, half_unit - d);
    checker.check(Op::add, random.with_exponent(2046), random.with_exponent(2046 - random.between(0, 70)));

    // a * b and a / b near the threshold: b from the threshold and a, then the
    // doubles on either side of it.
    const long double threshold = 0x1p1024L - 0x1p970L;
    const double a =
        std::ldexp(1.0 + static_cast<double>(random.next() >> 12) * 0x1p-52, random.between(0, 1023));
    const double big = random.with_exponent(2046);
    double m = static_cast<double>(threshold / a);
    double q = std::fabs(static_cast<double>(static_cast<long double>(big) / threshold));
    for (int step = 0; step < 3; ++step) {
      m = std::nextafter(m, 0.0);
      q = std::nextafter(q, 0.0);
    }
    for (int step = 0; step < 6; ++step) {
      checker.check(Op::multiply, a, m);
      checker.check(Op::divide, big, q);
      m = std::nextafter(m, INFINITY);
      q = std::nextafter(q, INFINITY);
    }
  }
}

// Every pair of the special operands: signed zeros, infinities, quiet and
// signalling NaNs with payloads and signs, the ends of the range.
TEST(ExtendedProperty, SpecialOperands) {
  // clang-format off
  const u64 patterns[] = {
      0x0000000000000000, 0x8000000000000000, 0x7FF0000000000000, 0xFFF0000000000000,
      0x7FF8000000000000, 0xFFF8000000000000, 0x7FF8000000000001, 0xFFF8000000000001,
      0x7FF8000000000002, 0x7FFFFFFFFFFFFFFF, 0x7FF0000000000001, 0xFFF0000000000005,
      0x7FF4000000000000, 0x7FEFFFFFFFFFFFFF, 0xFFEFFFFFFFFFFFFF, 0x0010000000000000,
      0x000FFFFFFFFFFFFF, 0x0000000000000001, 0x8000000000000001, 0x3FF0000000000000,
      0xBFF0000000000000, 0x3FF0000000000001, 0x3FEFFFFFFFFFFFFF, 0x4066800000000000,
  };
  // clang-format on
  Checker checker("special operands");
  for (const u64 a : patterns) {
    for (const u64 b : patterns) checker.check_all(std::bit_cast<double>(a), std::bit_cast<double>(b));
  }
}

// Degrees to radians, divided first, and radians to degrees: arguments of every
// size (the large ones are where the divided-first result shows), and the range
// of the inverse functions' results.
TEST(ExtendedProperty, AngleConversions) {
  Checker checker("angle conversions");
  Random random(7);
  for (long i = 0; i < 200000 * scale; ++i) {
    const double x = random.next() % 4 == 0 ? std::bit_cast<double>(random.next()) : random.finite();
    checker.convert(extended_degrees_to_radians, x87_degrees_to_radians, x, " degrees");
    checker.convert(extended_radians_to_degrees, x87_radians_to_degrees, x, " radians");
    const double r = std::ldexp(static_cast<double>(random.next() >> 11), -53) * std::numbers::pi;
    checker.convert(extended_radians_to_degrees, x87_radians_to_degrees, r, " radians");
    const double whole =
        std::floor(std::ldexp(static_cast<double>(random.next() >> 11), -random.between(0, 40)));
    const double degrees = whole + 0.001 * random.between(0, 999);
    checker.convert(extended_degrees_to_radians, x87_degrees_to_radians, degrees, " degrees");
    checker.check(Op::subtract, random.finite(), 90.0);
  }
}

}  // namespace
}  // namespace calc::numeric
