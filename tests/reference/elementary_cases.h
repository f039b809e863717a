// tests/reference/elementary_cases.h: the ten routines of numeric/elementary as rows
// of one table, the NaN each must return, and the line format of the reference
// table that every host's test reads. Needs no multiple-precision library.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace calc::reference {

enum class Routine : std::uint8_t { sin, cos, tan, asin, acos, atan, exp, log, log10, pow };

// clang-format off
inline constexpr Routine all_routines[] = {
    Routine::sin,  Routine::cos, Routine::tan, Routine::asin,  Routine::acos,
    Routine::atan, Routine::exp, Routine::log, Routine::log10, Routine::pow};
inline constexpr int routine_count = 10;

/// The routine's name as the tables and messages spell it ("sin", ..., "pow").
const char* routine_name(Routine r);

/// The routine called `name`; false when none is.
bool routine_named(const std::string& name, Routine& out);

/// True for pow, the one routine of two arguments.
bool takes_two(Routine r);

/// The routine of numeric/elementary at x (and y for pow; ignored otherwise).
double call(Routine r, double x, double y);

std::uint64_t bits_of(double x);
double double_of(std::uint64_t bits);

/// x as "%a" and its bit pattern: "0x1.921fb54442d18p+0 (3FF921FB54442D18)".
std::string describe(double x);

/// The routine and its arguments, described: "pow(0x1p+1 (4000000000000000), ...)".
std::string describe_call(Routine r, double x, double y);

/// The bits a NaN result must have: a NaN argument made quiet, sign and payload
/// kept (for pow with two NaN arguments, x's); otherwise 0x7FF8000000000000.
std::uint64_t required_nan(Routine r, double x, double y);

/// Whether `actual` is the result `expected` stands for: the same bits, or, when
/// expected is a NaN, the NaN required_nan asks for.
bool same_result(Routine r, double x, double y, double actual, double expected);

/// One line of the reference table: routine, argument(s), expected result.
struct ReferenceCase {
  Routine routine;
  double x;
  double y;  // 0 for the routines of one argument
  double expected;
};
// clang-format on

/// "sin 3FF0000000000000 3FEAED548F090CEE", pow with two arguments before the
/// result; every double as 16 upper-case hexadecimal digits.
std::string format_reference(const ReferenceCase& c);

/// Reads a line written by format_reference; false for any other text.
bool parse_reference(const std::string& line, ReferenceCase& out);

/// Reads a line of routine and argument(s) in the same hexadecimal form, with an
/// optional comment after '#': "pow 3FF0000000000001 4330000000000000 # ...".
bool parse_arguments(const std::string& line, Routine& routine, double& x, double& y);

/// The lines of a text file that are neither blank nor comments ('#' first);
/// false when the file cannot be read.
bool read_table(const char* path, std::vector<std::string>& lines);

}  // namespace calc::reference
