// numeric/extended.cpp: 64-bit-mantissa arithmetic on integers, rounded to double.
//
// A value is a sign, a kind and, when finite and nonzero, a significand with its
// top bit set times a power of two. Sums, products and quotients of two such
// values are formed exactly (or exactly enough: with a sticky bit for what lies
// below the rounding bit) in 128 bits, then rounded to 64 bits. The exponent is a
// plain int: from double operands, and from 180 and pi, no step comes near the
// limits of a 15-bit exponent, so a 64-bit-mantissa unit never overflows or
// underflows before its result is stored as a double, and neither does this code.
#include "numeric/extended.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <utility>

#include "numeric/ieee754.h"
#include "numeric/wide.h"

namespace calc::numeric {
namespace {

using u64 = std::uint64_t;
using namespace ieee754;

constexpr u64 top_bit = u64{1} << 63;
constexpr u64 quiet_bit = u64{1} << 62;  // of a NaN's 64-bit significand

enum class Kind : std::uint8_t { zero, finite, infinite, nan };

struct Extended {
  Kind kind;
  bool negative;
  int exponent;     // finite: the value is significand * 2^exponent
  u64 significand;  // finite: top bit set; NaN: top bit, quiet bit and payload
};

// The NaN an invalid operation gives: negative, quiet, no payload.
constexpr Extended default_nan{Kind::nan, true, 0, top_bit | quiet_bit};

// The finite value significand * 2^exponent plus a part below its last bit:
// exactly half of it when round_bit is set and sticky is not, more than half when
// both are, less than half (and nonzero with sticky) when round_bit is clear.
Extended round_64(bool negative, int exponent, u64 significand, bool round_bit, bool sticky) {
  if (round_bit && (sticky || (significand & 1) != 0)) {
    ++significand;
    if (significand == 0) {  // carried out: 2^64
      significand = top_bit;
      ++exponent;
    }
  }
  return {Kind::finite, negative, exponent, significand};
}

// 128 bits (high nonzero or low nonzero) times 2^exponent, plus a sticky part
// below them, normalised and rounded.
Extended round_wide(bool negative, int exponent, Wide w, bool sticky) {
  int shift = std::countl_zero(w.high);
  if (w.high == 0) shift = 64 + std::countl_zero(w.low);
  if (shift >= 64) {
    w.high = w.low << (shift - 64);
    w.low = 0;
  } else if (shift > 0) {
    w.high = (w.high << shift) | (w.low >> (64 - shift));
    w.low <<= shift;
  }
  // Bits shifted in from below are the sticky part's: at least 64 places under
  // the rounding bit, so taking them as zeros changes no rounding.
  return round_64(negative, exponent + 64 - shift, w.high, (w.low & top_bit) != 0,
                  (w.low << 1) != 0 || sticky);
}

// An operand: exact; a signalling NaN is made quiet and raises invalid, as it
// does when loaded.
Extended from_double(double x, unsigned& faults) {
  const u64 bits = to_bits(x);
  const bool negative = (bits & sign_bit) != 0;
  const u64 fraction = bits & fraction_mask;
  if ((bits & exponent_mask) == exponent_mask) {
    if (fraction == 0) return {Kind::infinite, negative, 0, 0};
    if ((fraction & (u64{1} << 51)) == 0) faults |= fault_invalid;
    return {Kind::nan, negative, 0, top_bit | quiet_bit | (fraction << 11)};
  }
  if ((bits & ~sign_bit) == 0) return {Kind::zero, negative, 0, 0};
  const Dyadic d = split_normalised(x);
  return {Kind::finite, negative, d.exponent, d.significand};
}

// The NaN operand that passes through: the larger significand, the positive one
// of two equal significands.
Extended propagate_nan(const Extended& a, const Extended& b) {
  if (a.kind != Kind::nan) return b;
  if (b.kind != Kind::nan) return a;
  if (a.significand != b.significand) return a.significand > b.significand ? a : b;
  return a.negative ? b : a;
}

Extended add(Extended a, Extended b, unsigned& faults) {
  if (a.kind == Kind::nan || b.kind == Kind::nan) return propagate_nan(a, b);
  if (a.kind == Kind::infinite) {
    if (b.kind == Kind::infinite && a.negative != b.negative) {
      faults |= fault_invalid;
      return default_nan;
    }
    return a;
  }
  if (b.kind == Kind::infinite) return b;
  if (a.kind == Kind::zero) {
    // -0 + -0 is -0; any other sum of zeros is +0.
    if (b.kind == Kind::zero) return {Kind::zero, a.negative && b.negative, 0, 0};
    return b;
  }
  if (b.kind == Kind::zero) return a;

  // a the larger in magnitude; b aligned under it in 128 bits.
  if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand)) {
    std::swap(a, b);
  }
  const int distance = a.exponent - b.exponent;
  Wide small{0, 0};
  bool sticky = false;
  if (distance == 0) {
    small.high = b.significand;
  } else if (distance < 64) {
    small = {b.significand >> distance, b.significand << (64 - distance)};
  } else if (distance == 64) {
    small.low = b.significand;
  } else if (distance < 128) {
    small.low = b.significand >> (distance - 64);
    sticky = (b.significand << (128 - distance)) != 0;
  } else {
    sticky = true;
  }

  Wide w{a.significand, 0};
  int exponent = a.exponent - 64;
  if (a.negative == b.negative) {
    w.low = small.low;  // w.low was 0
    const u64 high = w.high + small.high;
    if (high < w.high) {  // carry: 2^128 and up, one place right
      sticky = sticky || (w.low & 1) != 0;
      w.low = (w.low >> 1) | (high << 63);
      w.high = (high >> 1) | top_bit;
      ++exponent;
    } else {
      w.high = high;
    }
    return round_wide(a.negative, exponent, w, sticky);
  }

  // A part under the last bit is subtracted as one more unit, and what is left
  // of that unit stays a nonzero part under the last bit.
  // Taking small.low and that unit (at most 2^64 together) from a zero low half
  // borrows one from the high half unless both are 0.
  const u64 unit = sticky ? 1 : 0;
  const u64 borrow = (small.low != 0 || sticky) ? 1 : 0;
  w.low = 0 - small.low - unit;
  w.high = w.high - small.high - borrow;
  if (w.high == 0 && w.low == 0 && !sticky) return {Kind::zero, false, 0, 0};  // x - x is +0
  return round_wide(a.negative, exponent, w, sticky);
}

Extended multiply(const Extended& a, const Extended& b, unsigned& faults) {
  if (a.kind == Kind::nan || b.kind == Kind::nan) return propagate_nan(a, b);
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinite || b.kind == Kind::infinite) {
    if (a.kind == Kind::zero || b.kind == Kind::zero) {
      faults |= fault_invalid;
      return default_nan;
    }
    return {Kind::infinite, negative, 0, 0};
  }
  if (a.kind == Kind::zero || b.kind == Kind::zero) return {Kind::zero, negative, 0, 0};
  return round_wide(negative, a.exponent + b.exponent, multiply_wide(a.significand, b.significand), false);
}

Extended divide(const Extended& a, const Extended& b, unsigned& faults) {
  if (a.kind == Kind::nan || b.kind == Kind::nan) return propagate_nan(a, b);
  const bool negative = a.negative != b.negative;
  if (a.kind == Kind::infinite) {
    if (b.kind == Kind::infinite) {
      faults |= fault_invalid;
      return default_nan;
    }
    return {Kind::infinite, negative, 0, 0};  // inf / 0 included, with no fault
  }
  if (b.kind == Kind::infinite) return {Kind::zero, negative, 0, 0};
  if (b.kind == Kind::zero) {
    if (a.kind == Kind::zero) {
      faults |= fault_invalid;
      return default_nan;
    }
    faults |= fault_divide_by_zero;
    return {Kind::infinite, negative, 0, 0};
  }
  if (a.kind == Kind::zero) return {Kind::zero, negative, 0, 0};

  const u64 n = a.significand, d = b.significand;
  u64 remainder = 0;
  if (n >= d) {
    // n * 2^64 / d = 2^64 + q with q = (n - d) * 2^64 / d: 65 bits, the last one
    // is the rounding bit.
    const u64 q = divide_wide(n - d, 0, d, remainder);
    return round_64(negative, a.exponent - b.exponent - 63, top_bit | (q >> 1), (q & 1) != 0, remainder != 0);
  }
  // 64 bits of quotient; the rounding bit and the sticky part from the remainder.
  const u64 q = divide_wide(n, 0, d, remainder);
  const bool at_least_half = remainder >= d - remainder;
  return round_64(negative, a.exponent - b.exponent - 64, q, at_least_half,
                  at_least_half ? remainder != d - remainder : remainder != 0);
}

// Stored as a double: rounded once more, to 53 bits or to the subnormal bits; a
// finite value that rounds to infinity overflows.
Rounded to_double(const Extended& x, unsigned faults) {
  const u64 sign = x.negative ? sign_bit : 0;
  switch (x.kind) {
    case Kind::zero: return {from_bits(sign), faults};
    case Kind::infinite: return {from_bits(sign | exponent_mask), faults};
    case Kind::nan:
      return {from_bits(sign | exponent_mask | ((x.significand >> 11) & fraction_mask)), faults};
    case Kind::finite: break;
  }
  const double magnitude = round_dyadic(x.significand, x.exponent);
  if (magnitude == infinity) faults |= fault_overflow;
  return {from_bits(sign | to_bits(magnitude)), faults};
}

// The common case first: normal operands and a normal result that is no power of
// two, below the top binade. There the double the hardware rounds to once, and
// the exact result's distance from it, tell whether 64 bits round the exact
// result onto the midpoint between that double and a neighbour; only then does
// the second rounding (to the even neighbour) give another double, one unit away.
// Everything else takes the general way above.
//
// The hardware's double is the exact result rounded once to IEEE double only
// where the compiler evaluates double operations in double (FLT_EVAL_METHOD 0:
// SSE2 on 32-bit x86, which the build asks for, and every other CPU). With the
// x87 unit's wider registers a sum or product may be rounded twice or kept wide,
// and its error term is then wrong, so there every step takes the general way.
constexpr bool hardware_rounds_once = FLT_EVAL_METHOD == 0;

bool is_inner_normal(u64 bits, int lowest) {
  const int e = biased_exponent(bits);
  return e >= lowest && e <= 2045 && (bits & fraction_mask) != 0;
}

bool is_normal(u64 bits) {
  const int e = biased_exponent(bits);
  return e != 0 && e != 0x7FF;
}

// a + b: the sum's rounding error exactly (two-sum), against the window of
// errors that 64 bits cannot round onto a midpoint: below u/2 - u/2^11 for the
// sum's unit u. The window's bound is a double from 2^-968 up.
bool add_quickly(double a, double b, double& out) {
  const double s = a + b;
  const u64 bits = to_bits(s);
  if (!is_inner_normal(bits, 55)) return false;
  const double b_part = s - a;
  const double error = (a - (s - b_part)) + (b - b_part);
  const double window = from_bits(bits & ~fraction_mask & ~sign_bit) * 0x1.FF8p-54;
  if (!(std::fabs(error) < window)) return false;
  out = s;
  return true;
}

// a * b: the product of the significands has 53 + dropped bits, and the dropped
// ones are in its low 64 bits, one integer multiplication.
bool multiply_quickly(double a, double b, double& out) {
  const u64 a_bits = to_bits(a), b_bits = to_bits(b);
  if (!is_normal(a_bits) || !is_normal(b_bits)) return false;
  const double p = a * b;
  const u64 bits = to_bits(p);
  if (!is_inner_normal(bits, 1)) return false;
  const int dropped =
      biased_exponent(bits) == biased_exponent(a_bits) + biased_exponent(b_bits) - 1022 ? 53 : 52;
  const u64 low = ((a_bits & fraction_mask) | implicit_bit) * ((b_bits & fraction_mask) | implicit_bit);
  const u64 rest = low & ((u64{1} << dropped) - 1);
  const u64 half = u64{1} << (dropped - 1);
  const u64 distance = rest > half ? rest - half : half - rest;
  out = p;
  // Within half a unit of 64 bits from the midpoint (ties included: the midpoint
  // is even there), 64 bits give the midpoint, and 53 its even neighbour.
  if (rest == half || distance > (u64{1} << (dropped - 12))) return true;
  const bool kept_odd = ((low >> dropped) & 1) != 0;
  if (rest > half && !kept_odd) out = from_bits(bits - 1);
  if (rest < half && kept_odd) out = from_bits(bits + 1);
  return true;
}

// a / b: the remainder of the significands' division by the quotient's
// significand, exact modulo 2^64 since it is below the divisor.
bool divide_quickly(double a, double b, double& out) {
  const u64 a_bits = to_bits(a), b_bits = to_bits(b);
  if (!is_normal(a_bits) || !is_normal(b_bits)) return false;
  const double q = a / b;
  const u64 bits = to_bits(q);
  if (!is_inner_normal(bits, 1)) return false;
  // The quotient of the significands is in [1, 2) or in [1/2, 1).
  const int scale =
      biased_exponent(bits) == biased_exponent(a_bits) - biased_exponent(b_bits) + 1023 ? 52 : 53;
  const u64 divisor = (b_bits & fraction_mask) | implicit_bit;
  const u64 kept = (bits & fraction_mask) | implicit_bit;
  const u64 remainder = (((a_bits & fraction_mask) | implicit_bit) << scale) - kept * divisor;
  const bool above = static_cast<std::int64_t>(remainder) > 0;
  const u64 magnitude = above ? remainder : 0 - remainder;
  out = q;
  // Within 2^-12 units of the midpoint: 64 bits give the midpoint (an exact
  // quotient is never one), and 53 its even neighbour.
  if (4096 * magnitude < 2047 * divisor || (kept & 1) == 0) return true;
  out = from_bits(above ? bits + 1 : bits - 1);
  return true;
}

// pi with a 64-bit mantissa: C90FDAA22168C235 * 2^-62.
constexpr Extended pi_64{Kind::finite, false, -62, 0xC90FDAA22168C235u};
constexpr Extended one_eighty{Kind::finite, false, 7 - 63, u64{180} << 56};

// One step on two operands: the quick way where it serves; else the operands taken
// exactly, the operation with each fault collected in order, and the value rounded
// once they are in.
template <typename Quick, typename Operation>
Rounded step(double a, double b, Quick quick, Operation operation) {
  double quick_value;
  if (hardware_rounds_once && quick(a, b, quick_value)) return {quick_value, 0};
  unsigned faults = 0;
  const Extended x = from_double(a, faults);
  const Extended y = from_double(b, faults);
  const Extended result = operation(x, y, faults);
  return to_double(result, faults);
}

}  // namespace

Rounded extended_add(double a, double b) { return step(a, b, add_quickly, add); }

Rounded extended_subtract(double a, double b) {
  const auto subtract_quickly = [](double x, double y, double& out) { return add_quickly(x, -y, out); };
  const auto subtract = [](const Extended& x, Extended y, unsigned& faults) {
    if (y.kind != Kind::nan) y.negative = !y.negative;  // a NaN passes on as it is
    return add(x, y, faults);
  };
  return step(a, b, subtract_quickly, subtract);
}

Rounded extended_multiply(double a, double b) { return step(a, b, multiply_quickly, multiply); }

Rounded extended_divide(double a, double b) { return step(a, b, divide_quickly, divide); }

Rounded extended_degrees_to_radians(double x) {
  unsigned faults = 0;
  const Extended degrees = from_double(x, faults);
  const Extended turns = divide(degrees, one_eighty, faults);
  const Extended radians = multiply(turns, pi_64, faults);
  return to_double(radians, faults);
}

Rounded extended_radians_to_degrees(double r) {
  unsigned faults = 0;
  const Extended radians = from_double(r, faults);
  const Extended turns = divide(radians, pi_64, faults);
  const Extended degrees = multiply(turns, one_eighty, faults);
  return to_double(degrees, faults);
}

}  // namespace calc::numeric
