// platform/echo.h: how the plain program shows an input line it echoes, so that no
// input byte ever reaches the terminal as a control.
#pragma once
#include <cstddef>

#include "platform/host.h"

namespace calc::platform {

/// The most bytes echo_form writes for one input byte ("M-^[").
inline constexpr std::size_t echo_expansion = 4;

/// Writes the echo of `length` bytes of text in the character set to `out` (room for
/// echo_expansion bytes per input byte) and returns its length. TAB and printable
/// ASCII stay as they are; the other bytes below 0x20 and 0x7F are shown in caret
/// notation (^@ ... ^_, ^?). A byte from 0x80 up that is no character of the set is
/// shown as "M-" and the caret or plain form of its low seven bits (0x9B is M-^[,
/// 0xE9 is M-i): in ASCII every such byte; in UTF-8 each byte of U+0080 to U+009F
/// and each that belongs to no well-formed sequence (a well-formed sequence of a
/// code point from U+00A0 up stays as it is); in any other set (Shift-JIS too) the
/// bytes 0x80 to 0x9F, while 0xA0 to 0xFF stay as they are.
std::size_t echo_form(const char* text, std::size_t length, host::Charset charset, char* out);

}  // namespace calc::platform
