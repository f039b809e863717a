// numeric/ieee754.h: the fields of an IEEE double as integers, the split of a double
// into an integer significand and a power of two, and the rounding of such a pair
// back to the nearest double (ties to even, subnormals included). Everything here
// is integer arithmetic on the representation, so it gives the same bits on every
// CPU and in constant expressions.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numeric/form.h"

namespace calc::numeric::ieee754 {

// --- the representation --------------------------------------------------------

inline constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
/// The 11 exponent bits; also the bits of +infinity.
inline constexpr std::uint64_t exponent_mask = std::uint64_t{0x7FF} << 52;
/// The 52 stored fraction bits.
inline constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << 52) - 1;
/// The leading bit of a normal double's significand, which is not stored.
inline constexpr std::uint64_t implicit_bit = std::uint64_t{1} << 52;

inline constexpr double infinity = std::numeric_limits<double>::infinity();

/// The bits of the smallest positive normal double, 2^-1022.
inline constexpr std::uint64_t min_normal_bits = implicit_bit;
/// The bits of every positive normal double, less min_normal_bits, lie below this;
/// those of zeros, subnormals, negative numbers, infinities and NaNs do not.
inline constexpr std::uint64_t normal_span = exponent_mask - min_normal_bits;

// The functions in the namespace of the form the file is built in (numeric/form.h).
inline namespace CALC_FORM {

constexpr std::uint64_t to_bits(double x) { return std::bit_cast<std::uint64_t>(x); }
constexpr double from_bits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

/// The exponent field, 0 (zero, subnormal) to 2047 (infinity, NaN).
constexpr int biased_exponent(std::uint64_t bits) { return static_cast<int>((bits >> 52) & 0x7FF); }

/// True for the bits of a positive normal double: one subtraction and comparison.
constexpr bool is_positive_normal(std::uint64_t bits) { return bits - min_normal_bits < normal_span; }

/// 2^e for e in [-1022, 1023] (a normal double).
constexpr double power_of_two(int e) { return from_bits(static_cast<std::uint64_t>(e + 1023) << 52); }

/// x with the low `bits` bits of its representation cleared: truncated towards 0
/// to 53 - bits significant bits (x normal). With SSE2 the mask is applied in the
/// vector unit, where x already is, rather than through an integer register and
/// back: the same bits, a shorter dependency chain.
inline double clear_low_bits(double x, int bits) {
  const std::uint64_t mask = ~((std::uint64_t{1} << bits) - 1);
#if defined(__SSE2__)
  const __m128d vector_mask = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<long long>(mask)));
  return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(x), vector_mask));
#else
  return from_bits(to_bits(x) & mask);
#endif
}

// --- doubles as integers times powers of two -----------------------------------

/// significand * 2^exponent.
struct Dyadic {
  std::uint64_t significand;
  int exponent;
};

/// |x| = significand * 2^exponent for a finite x, exactly as stored: for a normal x
/// the significand lies in [2^52, 2^53) and the exponent in [-1074, 971]; for a
/// subnormal x (and zero) the significand is the fraction field, below 2^52, and
/// the exponent -1074.
constexpr Dyadic split(double x) {
  const std::uint64_t bits = to_bits(x);
  const int biased = biased_exponent(bits);
  const std::uint64_t fraction = bits & fraction_mask;
  if (biased == 0) return {fraction, -1074};
  return {fraction | implicit_bit, biased - 1075};
}

/// The same for a finite nonzero x with the significand odd (its trailing zeros
/// taken into the exponent): the shortest such pair, unique to |x|.
constexpr Dyadic split_odd(double x) {
  const Dyadic d = split(x);
  const int zeros = std::countr_zero(d.significand);
  return {d.significand >> zeros, d.exponent + zeros};
}

/// The same for a finite nonzero x with the significand's top bit set (in
/// [2^63, 2^64)), subnormals included: the form of a 64-bit mantissa.
constexpr Dyadic split_normalised(double x) {
  const Dyadic d = split(x);
  const int leading = std::countl_zero(d.significand);
  return {d.significand << leading, d.exponent - leading};
}

/// The double nearest (significand + tail) * 2^exponent, significand nonzero: ties
/// to even, a subnormal (or zero) below 2^-1022, +infinity from the rounded value
/// 2^1024 up. The tail is 0 when `sticky` is false; with `sticky` it is some
/// value strictly between 0 and 1, and the significand must then reach below the
/// result's last bit (at least 54 significant bits do for every result), so that
/// the tail decides only that the value lies off any midpoint, above the
/// significand's. The result is positive: the caller gives it its sign.
constexpr double round_dyadic(std::uint64_t significand, std::int64_t exponent, bool sticky = false) {
  const int top = 63 - std::countl_zero(significand);
  const std::int64_t p = top + exponent;  // the value lies in [2^p, 2^(p+1))
  if (p > 1023) return infinity;
  if (p < -1075) return 0.0;  // below half the smallest subnormal
  if (p == -1075) {
    // In [2^-1075, 2^-1074): 2^-1075 itself is the tie between 0 and 2^-1074, to 0.
    const bool tie = !sticky && (significand & (significand - 1)) == 0;
    return tie ? 0.0 : from_bits(1);
  }
  // 53 bits for a normal result, fewer (1 at 2^-1074) for a subnormal one.
  const int kept = p >= -1022 ? 53 : static_cast<int>(p + 1075);
  const int drop = top + 1 - kept;  // at most 63, as kept >= 1
  std::uint64_t q = 0;
  if (drop <= 0) {
    q = significand << -drop;  // exact: at most kept bits
  } else {
    q = significand >> drop;
    const std::uint64_t rest = significand & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    // With a tail in (0, 1) the value's rest is never exactly half: above it when
    // rest >= half, below it otherwise.
    const bool up = sticky ? rest >= half : rest > half || (rest == half && (q & 1) != 0);
    if (up) ++q;
  }
  if (p < -1022) return from_bits(q);  // subnormal, or 2^-1022 when the rounding carried into bit 52
  std::int64_t biased = p + 1023;
  if (q == (std::uint64_t{1} << 53)) {  // carried into the next binade
    q >>= 1;
    ++biased;
  }
  if (biased > 2046) return infinity;
  return from_bits((static_cast<std::uint64_t>(biased) << 52) | (q & fraction_mask));
}

}  // namespace CALC_FORM
}  // namespace calc::numeric::ieee754
