// platform/echo.h: how the plain program shows an input line it echoes, so that no
// input byte ever reaches the terminal as a control.
#pragma once
#include <cstddef>

namespace calc::platform {

/// The most bytes echo_form writes for one input byte ("M-^[").
inline constexpr std::size_t echo_expansion = 4;

/// Writes the echo of `length` bytes of text to `out` (room for echo_expansion
/// bytes per input byte) and returns its length. TAB and printable ASCII stay as
/// they are; the other bytes below 0x20 and 0x7F are shown in caret notation (^@ ...
/// ^_, ^?). In a UTF-8 locale a well-formed sequence of a code point from U+00A0 up
/// stays as it is, and each byte of U+0080 to U+009F and each byte that belongs to
/// no well-formed sequence is shown as "M-" and the caret or plain form of its low
/// seven bits (0x9B is M-^[, a lone 0xE9 is M-i). In any other locale bytes 0xA0 to
/// 0xFF stay as they are and 0x80 to 0x9F take that form.
std::size_t echo_form(const char* text, std::size_t length, bool utf8, char* out);

}  // namespace calc::platform
