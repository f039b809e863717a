// tests/reference/elementary_mpfr.cpp: MPFR's functions rounded as doubles are, and
// the distance of an exact value to the nearest rounding midpoint.
#include "tests/reference/elementary_mpfr.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace calc::reference {
namespace {

__extension__ typedef unsigned __int128 u128;

using Number = MpfrNumber;

// Double's exponent range while it lives: MPFR's significands are in [1/2, 1), so
// the smallest subnormal 2^-1074 has exponent -1073 and the largest double's
// successor 2^1024 exponent 1025, beyond the range.
class DoubleRange {
 public:
  DoubleRange() : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()) {
    mpfr_set_emin(-1073);
    mpfr_set_emax(1024);
  }
  ~DoubleRange() {
    mpfr_set_emin(emin_);
    mpfr_set_emax(emax_);
  }
  DoubleRange(const DoubleRange&) = delete;
  DoubleRange& operator=(const DoubleRange&) = delete;

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
};

// x as MPFR holds it, with 2^1024 for an infinity (the step past the largest double).
void set_extended(mpfr_ptr out, double x) {
  if (std::isinf(x)) {
    mpfr_set_si_2exp(out, x > 0 ? 1 : -1, 1024, MPFR_RNDN);
  } else {
    mpfr_set_d(out, x, MPFR_RNDN);
  }
}

}  // namespace

int evaluate(Routine r, mpfr_ptr out, double x, double y) {
  Number a(53);
  Number b(53);
  mpfr_set_d(a.get(), x, MPFR_RNDN);
  mpfr_set_d(b.get(), y, MPFR_RNDN);
  switch (r) {
    case Routine::sin: return mpfr_sin(out, a.get(), MPFR_RNDN);
    case Routine::cos: return mpfr_cos(out, a.get(), MPFR_RNDN);
    case Routine::tan: return mpfr_tan(out, a.get(), MPFR_RNDN);
    case Routine::asin: return mpfr_asin(out, a.get(), MPFR_RNDN);
    case Routine::acos: return mpfr_acos(out, a.get(), MPFR_RNDN);
    case Routine::atan: return mpfr_atan(out, a.get(), MPFR_RNDN);
    case Routine::exp: return mpfr_exp(out, a.get(), MPFR_RNDN);
    case Routine::log: return mpfr_log(out, a.get(), MPFR_RNDN);
    case Routine::log10: return mpfr_log10(out, a.get(), MPFR_RNDN);
    case Routine::pow: return mpfr_pow(out, a.get(), b.get(), MPFR_RNDN);
  }
  return 0;
}

double correctly_rounded(Routine r, double x, double y) {
  const DoubleRange range;
  Number out(53);
  int ternary = evaluate(r, out.get(), x, y);
  ternary = mpfr_check_range(out.get(), ternary, MPFR_RNDN);
  mpfr_subnormalize(out.get(), ternary, MPFR_RNDN);
  return mpfr_get_d(out.get(), MPFR_RNDN);
}

double midpoint_distance(Routine r, double x, double y, mpfr_prec_t precision) {
  const double rounded = correctly_rounded(r, x, y);
  if (std::isnan(rounded)) return -1;
  Number exact(precision);
  evaluate(r, exact.get(), x, y);
  if (mpfr_inf_p(exact.get())) return -1;
  Number near(precision);
  set_extended(near.get(), rounded);
  const int side = mpfr_cmp(exact.get(), near.get());
  if (side == 0) return 0.5;
  // The double on the other side of the exact value from the rounded one.
  double beyond = std::nextafter(rounded, side > 0 ? INFINITY : -INFINITY);
  if (std::isinf(rounded)) beyond = std::copysign(std::numeric_limits<double>::max(), rounded);
  Number other(precision);
  set_extended(other.get(), beyond);
  Number offset(precision + 64);
  mpfr_sub(offset.get(), exact.get(), near.get(), MPFR_RNDN);
  mpfr_abs(offset.get(), offset.get(), MPFR_RNDN);
  Number spacing(precision);
  mpfr_sub(spacing.get(), other.get(), near.get(), MPFR_RNDN);  // a power of two, exact
  mpfr_abs(spacing.get(), spacing.get(), MPFR_RNDN);
  mpfr_div(offset.get(), offset.get(), spacing.get(), MPFR_RNDN);  // at most 1/2
  mpfr_d_sub(offset.get(), 0.5, offset.get(), MPFR_RNDN);
  return mpfr_get_d(offset.get(), MPFR_RNDN);
}

double nearest_to_half_pi_multiple(double k) {
  Number value(256);
  mpfr_const_pi(value.get(), MPFR_RNDN);
  mpfr_mul_d(value.get(), value.get(), k, MPFR_RNDN);
  mpfr_div_2ui(value.get(), value.get(), 1, MPFR_RNDN);
  return mpfr_get_d(value.get(), MPFR_RNDN);
}

double distance_to_half_pi_multiple(double x) {
  Number quotient(1300);  // 1024 bits of whole part and more than enough beyond
  mpfr_const_pi(quotient.get(), MPFR_RNDN);
  mpfr_div_2ui(quotient.get(), quotient.get(), 1, MPFR_RNDN);
  mpfr_d_div(quotient.get(), x, quotient.get(), MPFR_RNDN);
  Number whole(1300);
  mpfr_round(whole.get(), quotient.get());
  mpfr_sub(quotient.get(), quotient.get(), whole.get(), MPFR_RNDN);
  return std::fabs(mpfr_get_d(quotient.get(), MPFR_RNDN));
}

std::vector<double> closest_to_half_pi_multiples(int per_binade) {
  constexpr mpfr_prec_t precision = 1400;  // 2^(e+1)/pi to 300 bits past the point and more
  constexpr std::uint64_t low = std::uint64_t{1} << 52;
  constexpr std::uint64_t high = std::uint64_t{1} << 53;
  std::vector<double> found;
  Number fraction(precision);
  Number rest(precision);
  Number product(precision);
  for (int e = -52; e <= 971; ++e) {
    // x / (pi/2) = m * 2^(e+1)/pi: only the fractional part f of 2^(e+1)/pi counts.
    mpfr_const_pi(fraction.get(), MPFR_RNDN);
    mpfr_ui_div(fraction.get(), 1, fraction.get(), MPFR_RNDN);
    mpfr_mul_2si(fraction.get(), fraction.get(), e + 1, MPFR_RNDN);
    mpfr_frac(fraction.get(), fraction.get(), MPFR_RNDN);
    // The denominators of the convergents of f below 2^53.
    std::vector<std::uint64_t> denominators;
    std::uint64_t before = 0;
    std::uint64_t last = 1;
    mpfr_set(rest.get(), fraction.get(), MPFR_RNDN);
    while (!mpfr_zero_p(rest.get())) {
      mpfr_ui_div(rest.get(), 1, rest.get(), MPFR_RNDN);
      const double term = std::floor(mpfr_get_d(rest.get(), MPFR_RNDZ));
      mpfr_frac(rest.get(), rest.get(), MPFR_RNDN);
      if (term >= static_cast<double>(high)) break;
      const auto a = static_cast<u128>(term);
      const u128 next = a * last + before;
      if (next >= high) break;
      before = last;
      last = static_cast<std::uint64_t>(next);
      denominators.push_back(last);
    }
    // Candidates m of 53 bits: small multiples and sums of the last denominators.
    std::vector<std::uint64_t> candidates;
    const std::size_t count = denominators.size();
    for (std::size_t i = count >= 4 ? count - 4 : 0; i < count; ++i) {
      for (std::size_t j = i; j < count; ++j) {
        const std::uint64_t q = denominators[i];
        const std::uint64_t r = i == j ? 0 : denominators[j];
        for (std::uint64_t s = 0; s <= 8; ++s) {
          const u128 base = static_cast<u128>(s) * r;
          if (base >= high) break;
          // The multiples t * q + s * r that have 53 bits.
          const std::uint64_t start = base >= low ? 0 : static_cast<std::uint64_t>((low - base + q - 1) / q);
          for (std::uint64_t t = start; t < start + 16; ++t) {
            const u128 m = static_cast<u128>(t) * q + base;
            if (m >= high) break;
            if (m >= low) candidates.push_back(static_cast<std::uint64_t>(m));
          }
        }
      }
    }
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    std::vector<std::pair<double, std::uint64_t>> ranked;
    for (const std::uint64_t m : candidates) {
      mpfr_mul_ui(product.get(), fraction.get(), static_cast<unsigned long>(m), MPFR_RNDN);
      mpfr_frac(product.get(), product.get(), MPFR_RNDN);
      double distance = mpfr_get_d(product.get(), MPFR_RNDN);
      distance = std::min(distance, 1 - distance);
      ranked.emplace_back(distance, m);
    }
    std::sort(ranked.begin(), ranked.end());
    for (std::size_t i = 0; i < ranked.size() && i < static_cast<std::size_t>(per_binade); ++i) {
      found.push_back(std::ldexp(static_cast<double>(ranked[i].second), e));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace calc::reference
