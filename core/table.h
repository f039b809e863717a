// core/table.h: the row type of the command and function tables, and the one
// binary search with prefix comparison that both tables are searched with.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace calc {

/// One row: the name in upper case (at most 6 characters, NUL-padded), the row's
/// position counted from 1, and what the row does.
template <typename Handler>
struct CommandEntry {
  std::array<char, 7> name;
  std::uint8_t code;
  Handler handler;
};

/// Length of a row's name: the characters before its first NUL.
constexpr std::size_t name_length(const std::array<char, 7>& name) {
  std::size_t n = 0;
  while (n < name.size() && name[n] != '\0') ++n;
  return n;
}

/// Compares the first n bytes of text with the n bytes of the row's name as unsigned
/// bytes; text past its end reads as NUL. Zero exactly when text begins with the name.
constexpr int compare_prefix(std::string_view text, const std::array<char, 7>& name) {
  for (std::size_t i = 0; i < name.size() && name[i] != '\0'; ++i) {
    const auto t = static_cast<unsigned char>(i < text.size() ? text[i] : '\0');
    const auto r = static_cast<unsigned char>(name[i]);
    if (t != r) return t < r ? -1 : 1;
  }
  return 0;
}

/// What a table search found: the row's code and the length of its name, or 0 and 0.
struct TableMatch {
  std::uint8_t code = 0;
  std::size_t length = 0;
};

/// Binary search over rows sorted by name for the row whose name begins text.
template <typename Handler>
constexpr TableMatch lookup_prefix(std::span<const CommandEntry<Handler>> rows, std::string_view text) {
  int low = 0;
  int high = static_cast<int>(rows.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const auto& row = rows[static_cast<std::size_t>(middle)];
    const int c = compare_prefix(text, row.name);
    if (c < 0) {
      high = middle - 1;
    } else if (c > 0) {
      low = middle + 1;
    } else {
      return {row.code, name_length(row.name)};
    }
  }
  return {};
}

/// True when the rows are sorted by name, no name begins another, and the codes
/// count from 1: the conditions the search relies on. Used in static_asserts.
template <typename Handler, std::size_t N>
constexpr bool table_is_well_formed(const std::array<CommandEntry<Handler>, N>& rows) {
  for (std::size_t i = 0; i < N; ++i) {
    if (rows[i].code != i + 1 || name_length(rows[i].name) == 0) return false;
    if (i > 0) {
      const std::string_view a(rows[i - 1].name.data(), name_length(rows[i - 1].name));
      const std::string_view b(rows[i].name.data(), name_length(rows[i].name));
      if (!(a < b) || b.starts_with(a)) return false;
    }
  }
  return true;
}

}  // namespace calc
