// The echo of input bytes: no byte reaches the terminal as a control, in any
// character set, and text that is a character of the set is shown unchanged.
#include "platform/echo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace calc::platform {
namespace {

using host::Charset;

std::string echoed(const std::string& text, Charset charset) {
  std::vector<char> out(text.size() * echo_expansion + 1);
  return {out.data(), echo_form(text.data(), text.size(), charset, out.data())};
}

TEST(Echo, EveryByteInEachCharacterSet) {
  // ASCII (the C locale) shows every byte from 0x80 up as cat -v does; a single-byte
  // set shows 0x80-0x9F so and keeps 0xA0-0xFF; UTF-8 keeps its well-formed text.
  struct Case {
    std::string in, ascii, single_byte, utf8;
  };
  // clang-format off
  const Case cases[] = {
      {"1+2 *\t~", "1+2 *\t~", "1+2 *\t~", "1+2 *\t~"},  // printable ASCII and TAB as they are
      {std::string("\0\x01\x1B\x1F\x7F", 5), "^@^A^[^_^?", "^@^A^[^_^?", "^@^A^[^_^?"},
      {"a\rb\nc", "a^Mb^Jc", "a^Mb^Jc", "a^Mb^Jc"},
      // C1 controls, alone: CSI, OSC, DCS, NEL
      {"\x9B\x9D\x90\x85\x80\x9F", "M-^[M-^]M-^PM-^EM-^@M-^_", "M-^[M-^]M-^PM-^EM-^@M-^_",
       "M-^[M-^]M-^PM-^EM-^@M-^_"},
      // and in their UTF-8 form
      {"\xC2\x9B" "1m", "M-BM-^[1m", "\xC2M-^[1m", "M-BM-^[1m"},
      {"\xC2\x80\xC2\x9F", "M-BM-^@M-BM-^_", "\xC2M-^@\xC2M-^_", "M-BM-^@M-BM-^_"},
      // text from U+00A0 on: unchanged in UTF-8; in a single-byte set only 0x80-0x9F
      // are shown; in ASCII none of it is a character
      {"\xC2\xA0\xC3\xA9", "M-BM- M-CM-)", "\xC2\xA0\xC3\xA9", "\xC2\xA0\xC3\xA9"},
      {"\xE2\x82\xAC", "M-bM-^BM-,", "\xE2M-^B\xAC", "\xE2\x82\xAC"},                     // euro sign
      {"\xF0\x9F\x98\x80", "M-pM-^_M-^XM-^@", "\xF0M-^_M-^XM-^@", "\xF0\x9F\x98\x80"},  // U+1F600
      {"\xF4\x8F\xBF\xBF", "M-tM-^OM-?M-?", "\xF4M-^O\xBF\xBF", "\xF4\x8F\xBF\xBF"},    // U+10FFFF
      {"\xED\x9F\xBF", "M-mM-^_M-?", "\xEDM-^_\xBF", "\xED\x9F\xBF"},                   // U+D7FF
      // malformed in UTF-8: a lone lead or continuation byte, a cut sequence, an
      // over-long form, a surrogate, beyond U+10FFFF, bytes never used
      {"5\xE9", "5M-i", "5\xE9", "5M-i"},
      {"\xA0\x80", "M- M-^@", "\xA0M-^@", "M- M-^@"},
      {"\xE2\x82" "A", "M-bM-^BA", "\xE2M-^B" "A", "M-bM-^BA"},
      {"\xE2\x82", "M-bM-^B", "\xE2M-^B", "M-bM-^B"},
      {"\xC0\xAF\xC1\xBF", "M-@M-/M-AM-?", "\xC0\xAF\xC1\xBF", "M-@M-/M-AM-?"},
      {"\xE0\x80\xAF", "M-`M-^@M-/", "\xE0M-^@\xAF", "M-`M-^@M-/"},
      {"\xF0\x80\x80\xAF", "M-pM-^@M-^@M-/", "\xF0M-^@M-^@\xAF", "M-pM-^@M-^@M-/"},
      {"\xED\xA0\x80", "M-mM- M-^@", "\xED\xA0M-^@", "M-mM- M-^@"},
      {"\xF4\x90\x80\x80", "M-tM-^PM-^@M-^@", "\xF4M-^PM-^@M-^@", "M-tM-^PM-^@M-^@"},
      {"\xF5\xFE\xFF", "M-uM-~M-^?", "\xF5\xFE\xFF", "M-uM-~M-^?"},
      // lead bytes that begin no UTF-8 form, with continuation bytes after them: F5-F7
      // (beyond U+10FFFF) and F8-FF (the old five- and six-byte forms)
      {"\xF5\x80\x80\x80", "M-uM-^@M-^@M-^@", "\xF5M-^@M-^@M-^@", "M-uM-^@M-^@M-^@"},
      {"\xF7\xBF\xBF\xBF", "M-wM-?M-?M-?", "\xF7\xBF\xBF\xBF", "M-wM-?M-?M-?"},
      {"\xF8\x88\x80\x80\x80", "M-xM-^HM-^@M-^@M-^@", "\xF8M-^HM-^@M-^@M-^@", "M-xM-^HM-^@M-^@M-^@"},
      {"\xFC\x84\x80\x80\x80\x80", "M-|M-^DM-^@M-^@M-^@M-^@", "\xFCM-^DM-^@M-^@M-^@M-^@",
       "M-|M-^DM-^@M-^@M-^@M-^@"},
      // a control right after a well-formed character
      {"\xC3\xA9\x1B[2J", "M-CM-)^[[2J", "\xC3\xA9^[[2J", "\xC3\xA9^[[2J"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.in));
    EXPECT_EQ(echoed(c.in, Charset::ascii), c.ascii);
    EXPECT_EQ(echoed(c.in, Charset::other), c.single_byte);
    // Shift-JIS is shown as a single-byte set is: its lead bytes 0x81-0x9F in the
    // M- form, which no terminal takes for a control.
    EXPECT_EQ(echoed(c.in, Charset::shift_jis), c.single_byte);
    EXPECT_EQ(echoed(c.in, Charset::utf8), c.utf8);
  }
}

TEST(Echo, NoByteOfTheEchoIsAControl) {
  // Every byte pair, in each character set: the echo holds no C0 control but TAB,
  // no DEL, no byte from 0x80 up in ASCII, no byte from 0x80 to 0x9F in a
  // single-byte set, and (in UTF-8) no C1 control in either form.
  for (const Charset charset : {Charset::ascii, Charset::utf8, Charset::shift_jis, Charset::other}) {
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) {
        const std::string in{static_cast<char>(a), static_cast<char>(b)};
        const std::string out = echoed(in, charset);
        for (std::size_t i = 0; i < out.size(); ++i) {
          const auto c = static_cast<unsigned char>(out[i]);
          ASSERT_FALSE((c < 0x20 && c != '\t') || c == 0x7F) << a << ' ' << b;
          if (charset == Charset::ascii) {
            ASSERT_LT(c, 0x80) << a << ' ' << b;
          } else if (charset != Charset::utf8) {
            ASSERT_FALSE(c >= 0x80 && c < 0xA0) << a << ' ' << b;
          } else if (c == 0xC2 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            ASSERT_FALSE(next >= 0x80 && next < 0xA0) << a << ' ' << b;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace calc::platform
