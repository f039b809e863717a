// The ten routines of numeric/elementary against the committed reference table,
// bit for bit: about 20,000 cases of every argument family with MPFR's results,
// all exact and hard cases among them. Needs no MPFR, so every host runs it,
// the cross-built ones under their emulators. The table's path is compiled in.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/reference/elementary_cases.h"

namespace calc::reference {
namespace {

TEST(ElementaryReference, EveryRoutineGivesTheTablesBits) {
  std::vector<std::string> lines;
  ASSERT_TRUE(read_table(CALC_ELEMENTARY_REFERENCE, lines)) << CALC_ELEMENTARY_REFERENCE;
  int checked[routine_count] = {};
  int wrong[routine_count] = {};
  for (const std::string& line : lines) {
    ReferenceCase c{};
    if (!parse_reference(line, c)) {
      ADD_FAILURE() << "not a reference line: " << line;
      continue;
    }
    const int index = static_cast<int>(c.routine);
    ++checked[index];
    const double actual = call(c.routine, c.x, c.y);
    if (bits_of(actual) == bits_of(c.expected)) continue;
    if (++wrong[index] <= 8) {
      ADD_FAILURE() << describe_call(c.routine, c.x, c.y) << "\n    gives    " << describe(actual)
                    << "\n    expected " << describe(c.expected);
    }
  }
  for (const Routine r : all_routines) {
    const int index = static_cast<int>(r);
    std::printf("%-6s %6d cases %6d mismatches\n", routine_name(r), checked[index], wrong[index]);
    EXPECT_GT(checked[index], 0) << routine_name(r) << " has no cases in the table";
    EXPECT_EQ(wrong[index], 0) << routine_name(r) << ": " << wrong[index] << " of " << checked[index]
                               << " cases";
  }
}

}  // namespace
}  // namespace calc::reference
