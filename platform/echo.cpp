// platform/echo.cpp: the echo notation of input bytes.
#include "platform/echo.h"

#include <cstring>

#include "platform/printable.h"

namespace calc::platform {
namespace {

// The caret form of a byte below 0x20 or 0x7F, the plain form of any other below 0x80.
char* put_low(char* out, unsigned b) {
  if (b < 0x20 || b == 0x7F) {
    *out++ = '^';
    *out++ = static_cast<char>(b ^ 0x40);
  } else {
    *out++ = static_cast<char>(b);
  }
  return out;
}

char* put_byte(char* out, unsigned b) {
  if (b >= 0x80) {
    *out++ = 'M';
    *out++ = '-';
    b &= 0x7F;
  }
  return put_low(out, b);
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[0] (whose first byte is at
// least 0x80) of a code point from U+00A0 up, or 0. Well-formed: the shortest form,
// no surrogate, at most U+10FFFF.
std::size_t utf8_text_length(const unsigned char* text, std::size_t left) {
  const unsigned b = text[0];
  std::size_t length = 0;
  unsigned low = 0x80;  // the range of the second byte
  unsigned high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    if (b == 0xC2) low = 0xA0;  // U+0080 to U+009F are controls
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (left < length || text[1] < low || text[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!continuation(text[i])) return 0;
  }
  return length;
}

}  // namespace

std::size_t echo_form(const char* text, std::size_t length, host::Charset charset, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  char* const start = out;
  std::size_t i = 0;
  while (i < length) {
    // A run of bytes that stay as they are (printable ASCII and TAB) goes out whole.
    std::size_t run = i;
    for (;;) {
      run += printable_run(text + run, length - run);
      if (run == length || text[run] != '\t') break;
      ++run;
    }
    std::memcpy(out, text + i, run - i);
    out += run - i;
    i = run;
    if (i == length) break;
    const unsigned b = bytes[i];
    if (b < 0x80) {
      out = put_low(out, b);
      ++i;
    } else if (charset != host::Charset::utf8) {
      if (b >= 0xA0 && charset != host::Charset::ascii) {
        *out++ = static_cast<char>(b);
      } else {
        out = put_byte(out, b);
      }
      ++i;
    } else if (const std::size_t n = utf8_text_length(bytes + i, length - i); n != 0) {
      std::memcpy(out, text + i, n);
      out += n;
      i += n;
    } else {
      out = put_byte(out, b);
      ++i;
    }
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace calc::platform
