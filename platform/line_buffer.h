// platform/line_buffer.h: the main loop's line buffer, filled by either line reader.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calc {

/// Byte 0 the capacity (at most capacity - 1 characters), byte 1 the length read,
/// the text from byte 2 on, NUL-terminated. The text may hold NUL bytes of its own:
/// its length is byte 1, never the first NUL.
struct LineBuffer {
  static constexpr std::size_t size = 256;
  std::array<std::uint8_t, size> bytes{};
  /// Set by the reader when the line held more characters than it could keep (or a
  /// typed key was refused because the line was full): such a line is an error,
  /// never evaluated in its cut form.
  bool overflowed = false;

  std::uint8_t capacity() const { return bytes[0]; }
  std::size_t length() const { return bytes[1]; }
  char* text() { return reinterpret_cast<char*>(bytes.data() + 2); }
  const char* text() const { return reinterpret_cast<const char*>(bytes.data() + 2); }
  std::string_view view() const { return {text(), length()}; }
};

/// The capacity the main loop sets before every read: 249 characters and the end mark.
inline constexpr std::uint8_t line_capacity = 250;

}  // namespace calc
