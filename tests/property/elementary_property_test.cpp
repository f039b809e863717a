// The ten routines of numeric/elementary against MPFR, bit for bit: every argument
// family of each routine (seeded, so a failure repeats), the exact cases, the hard
// cases, and the committed reference table the cross-built hosts check against.
// A NaN result must be the NaN the header promises. Failures print the call and
// both results as %a and bit pattern, and each routine's count.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "numeric/elementary_accurate.h"
#include "tests/reference/elementary_arguments.h"
#include "tests/reference/elementary_cases.h"
#include "tests/reference/elementary_mpfr.h"

#ifndef CALC_PROPERTY_THOROUGH
#define CALC_PROPERTY_THOROUGH 0
#endif

namespace calc::reference {

// Test names and messages show a routine by its name.
void PrintTo(Routine r, std::ostream* out) { *out << routine_name(r); }

namespace {

// Arguments per routine: optimised builds without sanitizers check ten times more.
constexpr std::size_t per_routine = CALC_PROPERTY_THOROUGH ? 1000000 : 100000;
constexpr std::uint64_t seed = 20250101;
// Mismatches printed per family; the rest are only counted.
constexpr std::size_t shown = 8;

// What a NaN result must be, or MPFR's double.
double expected_result(Routine r, double x, double y, double mpfr) {
  return std::isnan(mpfr) ? double_of(required_nan(r, x, y)) : mpfr;
}

std::string mismatch(Routine r, double x, double y, double actual, double expected) {
  return describe_call(r, x, y) + "\n    gives    " + describe(actual) + "\n    expected " +
         describe(expected);
}

class ElementaryProperty : public testing::TestWithParam<Routine> {};

TEST_P(ElementaryProperty, MatchesMpfrOnEveryArgumentFamily) {
  const Routine r = GetParam();
  std::size_t checked = 0;
  std::size_t mismatches = 0;
  std::size_t mismatches_nan = 0;
  const auto families = argument_classes(r);
  for (std::size_t i = 0; i < families.size(); ++i) {
    const ArgumentClass& family = families[i];
    const std::size_t n = per_routine * static_cast<std::size_t>(family.weight) / 100;
    std::size_t wrong = 0;
    std::size_t wrong_nan = 0;  // of them, a NaN result with other bits, or a NaN for a number
    for (const Arguments& a : draw_arguments(family, n, family_seed(seed, r, i))) {
      const double expected = correctly_rounded(r, a.x, a.y);
      const double actual = call(r, a.x, a.y);
      if (same_result(r, a.x, a.y, actual, expected)) continue;
      if (std::isnan(expected) || std::isnan(actual)) ++wrong_nan;
      if (++wrong <= shown) {
        ADD_FAILURE() << "[" << family.name << "] "
                      << mismatch(r, a.x, a.y, actual, expected_result(r, a.x, a.y, expected));
      }
    }
    std::printf("%-6s %-31s %8zu checked %7zu mismatches (%zu NaN)\n", routine_name(r), family.name, n, wrong,
                wrong_nan);
    checked += n;
    mismatches += wrong;
    mismatches_nan += wrong_nan;
  }
  std::printf("%-6s %-31s %8zu checked %7zu mismatches (%zu NaN), %.3f%%\n", routine_name(r), "all", checked,
              mismatches, mismatches_nan,
              100.0 * static_cast<double>(mismatches) / static_cast<double>(checked));
  EXPECT_EQ(mismatches, 0u) << routine_name(r) << ": " << mismatches << " of " << checked << " arguments";
}

// The accurate path alone, on arguments of the same families: the fast paths take
// nearly every argument, so the accurate ones meet few of them otherwise. Special
// values are the routines' own business: only finite arguments with a finite,
// nonzero result are asked.
double call_accurate(Routine r, double x, double y) {
  namespace accurate = numeric::elementary::accurate;
  switch (r) {
    case Routine::sin: return accurate::sin(x);
    case Routine::cos: return accurate::cos(x);
    case Routine::tan: return accurate::tan(x);
    case Routine::asin: return accurate::asin(x);
    case Routine::acos: return accurate::acos(x);
    case Routine::atan: return accurate::atan(x);
    case Routine::exp: return accurate::exp(x);
    case Routine::log: return accurate::log(x);
    case Routine::log10: return accurate::log10(x);
    case Routine::pow: return accurate::pow(x, y);
  }
  return 0.0;
}

TEST_P(ElementaryProperty, AccuratePathMatchesMpfr) {
  const Routine r = GetParam();
  constexpr std::size_t per_family_share = CALC_PROPERTY_THOROUGH ? 20000 : 2000;
  std::size_t checked = 0;
  std::size_t wrong = 0;
  const auto families = argument_classes(r);
  for (std::size_t i = 0; i < families.size(); ++i) {
    const ArgumentClass& family = families[i];
    const std::size_t n = per_family_share * static_cast<std::size_t>(family.weight) / 100 + 1;
    for (const Arguments& a : draw_arguments(family, n, family_seed(seed + 1, r, i))) {
      if (!std::isfinite(a.x) || !std::isfinite(a.y)) continue;
      const double expected = correctly_rounded(r, a.x, a.y);
      if (!std::isfinite(expected) || expected == 0.0) continue;
      ++checked;
      const double actual = call_accurate(r, a.x, a.y);
      if (bits_of(actual) == bits_of(expected)) continue;
      if (++wrong <= shown) {
        ADD_FAILURE() << "[" << family.name << "] accurate path: " << mismatch(r, a.x, a.y, actual, expected);
      }
    }
  }
  std::printf("%-6s accurate path %8zu checked %7zu mismatches\n", routine_name(r), checked, wrong);
  EXPECT_GT(checked, per_family_share / 2);
  EXPECT_EQ(wrong, 0u);
}

INSTANTIATE_TEST_SUITE_P(Routines, ElementaryProperty, testing::ValuesIn(all_routines),
                         [](const testing::TestParamInfo<Routine>& param) {
                           return std::string(routine_name(param.param));
                         });

// The known results are what MPFR gives too (the table checks the oracle, the
// oracle the table), and what every routine gives, NaN payloads included.
TEST(ElementaryExact, KnownResultsFromMpfrAndEveryRoutine) {
  std::map<std::string, int> wrong;
  for (const ExactCase& c : exact_cases()) {
    SCOPED_TRACE(describe_call(c.routine, c.x, c.y));
    const double mpfr = correctly_rounded(c.routine, c.x, c.y);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(mpfr)) << "MPFR gives " << describe(mpfr);
      EXPECT_EQ(required_nan(c.routine, c.x, c.y), bits_of(c.expected));
    } else {
      EXPECT_EQ(bits_of(mpfr), bits_of(c.expected)) << "MPFR gives " << describe(mpfr);
    }
    const double actual = call(c.routine, c.x, c.y);
    if (bits_of(actual) != bits_of(c.expected)) {
      ++wrong[routine_name(c.routine)];
      ADD_FAILURE() << mismatch(c.routine, c.x, c.y, actual, c.expected);
    }
  }
  for (const auto& [name, count] : wrong) std::printf("%-6s %d exact cases wrong\n", name.c_str(), count);
}

// The arguments of tests/property/elementary_hard_cases.txt, each a result very
// near a midpoint between two doubles.
struct HardCase {
  Routine routine;
  double x;
  double y;
};

std::vector<HardCase> hard_cases() {
  std::vector<std::string> lines;
  EXPECT_TRUE(read_table(CALC_ELEMENTARY_HARD_CASES, lines)) << CALC_ELEMENTARY_HARD_CASES;
  std::vector<HardCase> cases;
  for (const std::string& line : lines) {
    HardCase c{};
    if (!parse_arguments(line, c.routine, c.x, c.y)) {
      ADD_FAILURE() << "not a hard case: " << line;
      continue;
    }
    cases.push_back(c);
  }
  return cases;
}

TEST(ElementaryHardCases, EveryRoutineRoundsCorrectlyNextToMidpoints) {
  const std::vector<HardCase> cases = hard_cases();
  std::map<std::string, std::pair<int, int>> counts;  // checked, wrong
  for (const HardCase& c : cases) {
    const double expected = correctly_rounded(c.routine, c.x, c.y);
    const double actual = call(c.routine, c.x, c.y);
    auto& [checked, wrong] = counts[routine_name(c.routine)];
    ++checked;
    if (same_result(c.routine, c.x, c.y, actual, expected)) continue;
    if (++wrong <= static_cast<int>(shown)) {
      ADD_FAILURE() << mismatch(c.routine, c.x, c.y, actual, expected);
    }
  }
  int total_wrong = 0;
  for (const auto& [name, count] : counts) {
    std::printf("%-6s %5d hard cases %5d mismatches\n", name.c_str(), count.first, count.second);
    total_wrong += count.second;
  }
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(routine_count));
  EXPECT_EQ(total_wrong, 0);
}

// The committed table is MPFR's: every line's result is what MPFR gives now, and
// it holds every exact case and every hard case, so that the hosts without MPFR
// check them too.
TEST(ElementaryReferenceTable, AgreesWithMpfrAndHoldsEveryExactAndHardCase) {
  std::vector<std::string> lines;
  ASSERT_TRUE(read_table(CALC_ELEMENTARY_REFERENCE, lines)) << CALC_ELEMENTARY_REFERENCE;
  using Key = std::tuple<Routine, std::uint64_t, std::uint64_t>;
  std::set<Key> present;
  int stale = 0;
  for (const std::string& line : lines) {
    ReferenceCase c{};
    if (!parse_reference(line, c)) {
      ADD_FAILURE() << "not a reference line: " << line;
      continue;
    }
    present.insert({c.routine, bits_of(c.x), bits_of(c.y)});
    const double mpfr = expected_result(c.routine, c.x, c.y, correctly_rounded(c.routine, c.x, c.y));
    if (bits_of(mpfr) != bits_of(c.expected) && ++stale <= 10) {
      ADD_FAILURE() << line << "\n  MPFR gives " << describe(mpfr);
    }
  }
  EXPECT_EQ(stale, 0);
  for (const ExactCase& c : exact_cases()) {
    EXPECT_TRUE(present.contains({c.routine, bits_of(c.x), bits_of(c.y)}))
        << "exact case missing: " << describe_call(c.routine, c.x, c.y);
  }
  for (const HardCase& c : hard_cases()) {
    EXPECT_TRUE(present.contains({c.routine, bits_of(c.x), bits_of(c.y)}))
        << "hard case missing: " << describe_call(c.routine, c.x, c.y);
  }
}

}  // namespace
}  // namespace calc::reference
