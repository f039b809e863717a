// tests/reference/elementary_cases.cpp: the routine table, the NaN rules and the
// reference table's lines.
#include "tests/reference/elementary_cases.h"

#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "numeric/elementary.h"

namespace calc::reference {
namespace {

// Exactly one of the two pointers is set in each row; takes_two and call tell the arities apart by
// testing `two` alone.
struct RoutineRow {
  const char* name;
  double (*one)(double);
  double (*two)(double, double);
};

namespace elementary = numeric::elementary;

// clang-format off
constexpr RoutineRow routine_rows[] = {
    {"sin", elementary::sin, nullptr},     {"cos", elementary::cos, nullptr},
    {"tan", elementary::tan, nullptr},     {"asin", elementary::asin, nullptr},
    {"acos", elementary::acos, nullptr},   {"atan", elementary::atan, nullptr},
    {"exp", elementary::exp, nullptr},     {"log", elementary::log, nullptr},
    {"log10", elementary::log10, nullptr}, {"pow", nullptr, elementary::pow},
};
// clang-format on
static_assert(std::size(routine_rows) == routine_count);

// The enumerator's value is the index, so the rows must stay in the order of Routine. The
// static_assert below the table checks only their number: two swapped rows would still compile.
const RoutineRow& row(Routine r) { return routine_rows[static_cast<int>(r)]; }

// The top bit of a double's fraction, which marks a NaN as quiet. Setting it leaves sign and
// payload alone: 0x7FF0000000000001 becomes 0x7FF8000000000001.
constexpr std::uint64_t quiet_bit = std::uint64_t{1} << 51;
constexpr std::uint64_t default_nan = 0x7FF8000000000000;

// Reads 16 hexadecimal digits at text; advances past them.
bool read_hex(const char*& text, std::uint64_t& out) {
  // Digits gather in a local, so a failure leaves both `text` and `out` untouched.
  std::uint64_t value = 0;
  for (int i = 0; i < 16; ++i) {
    const char c = text[i];
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      // Lower-case digits are refused too, as is the terminating NUL, which stops the loop at the
      // end of a short string.
      return false;
    }
    // Each digit shifts the earlier ones up four bits: "3F" gives 3, then 3 * 16 + 15 = 63.
    value = value << 4 | digit;
  }
  text += 16;
  out = value;
  return true;
}

}  // namespace

const char* routine_name(Routine r) { return row(r).name; }

bool routine_named(const std::string& name, Routine& out) {
  for (const Routine r : all_routines) {
    if (name == row(r).name) {
      out = r;
      return true;
    }
  }
  return false;
}

bool takes_two(Routine r) { return row(r).two != nullptr; }

double call(Routine r, double x, double y) {
  const RoutineRow& entry = row(r);
  return entry.two != nullptr ? entry.two(x, y) : entry.one(x);
}

std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }
double double_of(std::uint64_t bits) { return std::bit_cast<double>(bits); }

std::string describe(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (%016" PRIX64 ")", x, bits_of(x));
  return text;
}

std::string describe_call(Routine r, double x, double y) {
  std::string text = routine_name(r);
  text += '(';
  text += describe(x);
  if (takes_two(r)) {
    text += ", ";
    text += describe(y);
  }
  text += ')';
  return text;
}

std::uint64_t required_nan(Routine r, double x, double y) {
  // x is tested before y, so x's NaN wins when both arguments are NaNs.
  if (std::isnan(x)) return bits_of(x) | quiet_bit;
  if (takes_two(r) && std::isnan(y)) return bits_of(y) | quiet_bit;
  return default_nan;
}

bool same_result(Routine r, double x, double y, double actual, double expected) {
  // Comparing bits rather than values keeps +0 and -0 apart. When `expected` is a NaN its own bits
  // are ignored, and the arguments decide which NaN is right.
  if (!std::isnan(expected)) return bits_of(actual) == bits_of(expected);
  return bits_of(actual) == required_nan(r, x, y);
}

std::string format_reference(const ReferenceCase& c) {
  char text[80];
  if (takes_two(c.routine)) {
    std::snprintf(text, sizeof text, "%s %016" PRIX64 " %016" PRIX64 " %016" PRIX64, routine_name(c.routine),
                  bits_of(c.x), bits_of(c.y), bits_of(c.expected));
  } else {
    std::snprintf(text, sizeof text, "%s %016" PRIX64 " %016" PRIX64, routine_name(c.routine), bits_of(c.x),
                  bits_of(c.expected));
  }
  return text;
}

bool parse_reference(const std::string& line, ReferenceCase& out) {
  const std::size_t space = line.find(' ');
  // out.routine is already set once the name matches, so it may have changed even when a later
  // check returns false.
  if (space == std::string::npos || !routine_named(line.substr(0, space), out.routine)) {
    return false;
  }
  const int fields = takes_two(out.routine) ? 3 : 2;
  if (line.size() != space + static_cast<std::size_t>(fields) * 17) return false;
  const char* text = line.c_str() + space;
  std::uint64_t values[3] = {0, 0, 0};
  for (int i = 0; i < fields; ++i) {
    // The increment steps over the space and read_hex over the digits, leaving `text` at the next
    // field's space.
    if (*text++ != ' ' || !read_hex(text, values[i])) return false;
  }
  out.x = double_of(values[0]);
  out.y = fields == 3 ? double_of(values[1]) : 0.0;
  // The result is the last field, at index 1 or, for pow, 2.
  out.expected = double_of(values[fields - 1]);
  return true;
}

bool parse_arguments(const std::string& line, Routine& routine, double& x, double& y) {
  // Without a '#', find returns npos and substr keeps the whole line. Spaces before the comment
  // must go, since the length check below is exact.
  std::string text = line.substr(0, line.find('#'));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::size_t space = text.find(' ');
  if (space == std::string::npos || !routine_named(text.substr(0, space), routine)) return false;
  const int fields = takes_two(routine) ? 2 : 1;
  if (text.size() != space + static_cast<std::size_t>(fields) * 17) return false;
  const char* cursor = text.c_str() + space;
  std::uint64_t values[2] = {0, 0};
  for (int i = 0; i < fields; ++i) {
    if (*cursor++ != ' ' || !read_hex(cursor, values[i])) return false;
  }
  x = double_of(values[0]);
  // For a routine of one argument values[1] is still zero, so y becomes +0.0.
  y = double_of(values[1]);
  return true;
}

// Lines are appended to whatever `lines` already holds, and those read before an error stay there.
bool read_table(const char* path, std::vector<std::string>& lines) {
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) return false;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  }
  // fgets returns null both at the end of the file and on an error; ferror tells them apart and
  // must be asked before fclose.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace calc::reference
