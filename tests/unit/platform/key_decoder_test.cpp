// Key decoder: terminal bytes to key codes.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calc::platform {
namespace {

// Feeds the bytes, then settles what is left as at the end of input.
std::vector<std::uint16_t> decode(std::string_view bytes, bool settle = true) {
  KeyDecoder decoder;
  std::vector<std::uint16_t> keys;
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = key_decoder_feed(decoder, static_cast<unsigned char>(bytes[i]));
    if (d.has_key) keys.push_back(d.key);
    if (!d.again) ++i;
  }
  if (settle) {
    const Decoded d = key_decoder_settle(decoder);
    if (d.has_key) keys.push_back(d.key);
  }
  return keys;
}

using Keys = std::vector<std::uint16_t>;

TEST(KeyDecoder, EveryEscapeRowGivesItsKey) {
  for (const EscapeRow& row : escape_rows) {
    SCOPED_TRACE(row.bytes);
    std::string bytes = "\x1b";
    bytes.append(row.bytes).append("a");
    EXPECT_EQ(decode(bytes), (Keys{row.key, 'a'}));
  }
}

TEST(KeyDecoder, BytesToKeys) {
  struct Case {
    std::string_view bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"aZ~ ", {'a', 'Z', '~', ' '}},
      {std::string_view("\0\x03\x80\xff", 4), {0x00, 0x03, 0x80, 0xFF}},
      {"\r", {key_enter}},
      {"\n", {key_enter}},
      {"1\r\n2", {'1', key_enter, '2'}},       // CR LF together is one Enter
      {"\n\r", {key_enter, key_enter}},
      {"\r\r\n\n", {key_enter, key_enter, key_enter}},
      {"\x7f\b", {key_backspace, key_backspace}},
      {"\t", {key_tab}},
      {"\x1b", {key_escape}},                  // settled by the end of input
      {"\x1bx", {key_escape, 'x'}},            // no sequence begins with x
      {"\x1b\x1b[A", {key_escape, key_up}},
      {"\x1b\r\n", {key_escape, key_enter}},
      {"\x1b[15~a", {'a'}},                    // F5: read whole and ignored
      {"\x1b[1;5Cb", {'b'}},                   // Ctrl-Right
      {"\x1b[200~x\x1b[201~", {'x'}},          // bracketed paste marks
      {"\x1bOPc", {'c'}},                      // F1
      {"\x1b[12345678901234567890Ad", {'d'}},  // longer than any row
      {"\x1b[\r", {key_enter}},                // a control byte cuts a sequence off
      {"\x1bO\x7f", {key_backspace}},
      {"\x1b[", {}},                           // unfinished at the end: dropped
      {"\x1bO", {}},
      {"\x1b[3", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, PendingUntilSettled) {
  KeyDecoder decoder;
  EXPECT_FALSE(key_decoder_pending(decoder));
  EXPECT_FALSE(key_decoder_feed(decoder, 0x1B).has_key);
  EXPECT_TRUE(key_decoder_pending(decoder));
  const Decoded d = key_decoder_settle(decoder);
  EXPECT_TRUE(d.has_key);
  EXPECT_EQ(d.key, key_escape);
  EXPECT_FALSE(key_decoder_pending(decoder));
  EXPECT_FALSE(key_decoder_settle(decoder).has_key);  // nothing left
  // A CR before the Esc no longer swallows a LF after it.
  EXPECT_EQ(decode("\r\x1b"), (Keys{key_enter, key_escape}));
  KeyDecoder after;
  key_decoder_feed(after, '\r');
  key_decoder_feed(after, 0x1B);
  key_decoder_settle(after);
  EXPECT_EQ(key_decoder_feed(after, '\n').key, key_enter);
}

}  // namespace
}  // namespace calc::platform
