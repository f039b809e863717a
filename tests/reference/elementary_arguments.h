// tests/reference/elementary_arguments.h: the arguments the elementary routines are
// checked at: families drawn at random from a seed (every binade, subnormals, the
// edges of each domain, multiples of pi/2 in radians and of 90 in degrees, exp's
// thresholds, pow's whole and half-whole exponents...) and the cases whose results
// are known exactly. Some families are built with MPFR: native builds only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "tests/reference/elementary_cases.h"

namespace calc::reference {

struct Arguments {
  double x;
  double y;  // pow's exponent; 0 for the other routines
};

using Random = std::mt19937_64;

/// A family of arguments of one routine: its name, its share of the arguments
/// drawn for the routine (in percent), and how one argument is drawn.
struct ArgumentClass {
  const char* name;
  int weight;
  Arguments (*draw)(Random&);
};

/// The families of routine r; their weights add up to 100.
std::span<const ArgumentClass> argument_classes(Routine r);

/// n arguments of one family, the same ones for the same seed.
std::vector<Arguments> draw_arguments(const ArgumentClass& family, std::size_t n, std::uint64_t seed);

/// The seed of family `index` of routine r in a run seeded with `seed`.
std::uint64_t family_seed(std::uint64_t seed, Routine r, std::size_t index);

/// A case whose result is known without an oracle: exact results (pow(9, 0.5) = 3,
/// log10(10^k) = k), results exactly halfway between two doubles, which round to
/// even, C99 Annex F's special values, and the NaN each routine must return.
struct ExactCase {
  Routine routine;
  double x;
  double y;
  double expected;
};

/// Every exact case, for all routines.
std::span<const ExactCase> exact_cases();

/// The pools of special values the "specials" families draw from.
std::span<const double> special_values();

}  // namespace calc::reference
