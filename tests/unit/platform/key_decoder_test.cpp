// Key decoder: terminal bytes to key codes.
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace calc::platform {
namespace {

using Keys = std::vector<std::uint16_t>;

// Feeds the bytes, then settles what is left as at the end of input.
Keys decode(std::string_view bytes, bool utf8 = false) {
  KeyDecoder decoder;
  decoder.utf8 = utf8;
  Keys keys;
  for (std::size_t i = 0; i < bytes.size();) {
    const Decoded d = key_decoder_feed(decoder, static_cast<unsigned char>(bytes[i]));
    if (d.has_key) keys.push_back(d.key);
    if (!d.again) ++i;
  }
  const Decoded d = key_decoder_settle(decoder);
  if (d.has_key) keys.push_back(d.key);
  return keys;
}

// A sequence as decoded with and without UTF-8, and for one that begins ESC [ also
// with the 8-bit CSI in the place of ESC [: the byte 9B, and in UTF-8 U+009B (C2 9B).
struct Form {
  std::string bytes;
  bool utf8;
};
std::vector<Form> forms(std::string_view bytes) {
  std::vector<Form> all = {{std::string(bytes), false}, {std::string(bytes), true}};
  if (bytes.starts_with("\x1b[")) {
    const std::string rest(bytes.substr(2));
    all.push_back({"\x9b" + rest, false});
    all.push_back({"\x9b" + rest, true});
    all.push_back({"\xc2\x9b" + rest, true});
  }
  return all;
}

std::string trace(const Form& form) {
  return testing::PrintToString(form.bytes) + (form.utf8 ? " in UTF-8" : "");
}

TEST(KeyDecoder, EverySequenceOfTheKeyTable) {
  // Written out here, not taken from escape_rows: a wrong byte in a row shows.
  struct Row {
    std::string_view bytes;
    std::uint16_t key;
  };
  // clang-format off
  const Row rows[] = {
      {"\x1b[A", key_up},        {"\x1bOA", key_up},        {"\x1b[B", key_down},
      {"\x1bOB", key_down},      {"\x1b[C", key_right},     {"\x1bOC", key_right},
      {"\x1b[D", key_left},      {"\x1bOD", key_left},      {"\x1b[H", key_home},
      {"\x1bOH", key_home},      {"\x1b[1~", key_home},     {"\x1b[7~", key_home},
      {"\x1b[F", key_end},       {"\x1bOF", key_end},       {"\x1b[4~", key_end},
      {"\x1b[8~", key_end},      {"\x1b[2~", key_insert},   {"\x1b[3~", key_delete},
      {"\x1b[5~", key_page_up},  {"\x1b[6~", key_page_down},
  };
  // clang-format on
  EXPECT_EQ(escape_rows.size(), std::size(rows));  // and no row besides these
  for (const Row& row : rows) {
    for (const Form& form : forms(row.bytes)) {
      SCOPED_TRACE(trace(form));
      // Alone, between characters, and twice in a row: the sequence takes its bytes
      // and no more.
      EXPECT_EQ(decode(form.bytes, form.utf8), Keys{row.key});
      EXPECT_EQ(decode("a" + form.bytes + "b", form.utf8), (Keys{'a', row.key, 'b'}));
      EXPECT_EQ(decode(form.bytes + form.bytes, form.utf8), (Keys{row.key, row.key}));
    }
  }
}

TEST(KeyDecoder, SequencesOutsideTheTableAreOneIgnoredKey) {
  // clang-format off
  const std::string_view ignored[] = {
      // F1-F12 as xterm sends them
      "\x1bOP", "\x1bOQ", "\x1bOR", "\x1bOS", "\x1b[15~", "\x1b[17~", "\x1b[18~", "\x1b[19~",
      "\x1b[20~", "\x1b[21~", "\x1b[23~", "\x1b[24~",
      // F1-F5 on the Linux console (F6-F12 are the xterm forms above)
      "\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E",
      // modified cursor and editing keys, modified F-keys, rxvt's forms
      "\x1b[1;2A", "\x1b[1;5B", "\x1b[1;3C", "\x1b[1;6D", "\x1b[1;5H", "\x1b[1;2F",
      "\x1b[3;5~", "\x1b[5;3~", "\x1b[15;2~", "\x1b[1;5P",
      // rxvt's shifted and modified keys: Shift-Up to Shift-Left, Ctrl-Up to Ctrl-Left,
      // Shift-Home, Shift-Del, Ctrl-Ins and Ctrl-End, Ctrl-Shift-PgUp
      "\x1b[a", "\x1b[b", "\x1b[c", "\x1b[d", "\x1bOa", "\x1bOb", "\x1bOc", "\x1bOd",
      "\x1b[7$", "\x1b[3$", "\x1b[2^", "\x1b[8^", "\x1b[5@",
      // intermediate bytes, private parameters, bracketed paste marks, focus reports
      "\x1b[2 q", "\x1b[0!p", "\x1b[?1;2c", "\x1b[>0;95;0c", "\x1b[200~", "\x1b[201~",
      "\x1b[I", "\x1b[O",
      // longer than any row
      "\x1b[12345678901234567890A",
  };
  // clang-format on
  for (const std::string_view bytes : ignored) {
    for (const Form& form : forms(bytes)) {
      SCOPED_TRACE(trace(form));
      EXPECT_EQ(decode("1" + form.bytes + "2", form.utf8), (Keys{'1', '2'}));
      EXPECT_EQ(decode(form.bytes + "\x1b[A", form.utf8), Keys{key_up});
    }
  }
}

TEST(KeyDecoder, MouseReportsAreOneIgnoredKey) {
  using namespace std::string_view_literals;
  // clang-format off
  const std::string_view reports[] = {
      // legacy: ESC [ M and three bytes, button and column and row plus 32, of any value
      "\x1b[M !!"sv, "\x1b[M`AB"sv, "\x1b[M#\x7f\xff"sv, "\x1b[M\r\n\t"sv,
      "\x1b[M\x1b\x1b["sv, "\x1b[M\0\x9b\xc2"sv, "\x1b[M\x80\xc3\xa9"sv, "\x1b[M1\x9b" "A"sv,
      // urxvt: ESC [ button ; column ; row M
      "\x1b[32;1;1M"sv, "\x1b[35;80;24M"sv, "\x1b[96;300;200M"sv,
      // SGR: ESC [ < button ; column ; row, M pressed or m released
      "\x1b[<0;1;1M"sv, "\x1b[<0;1;1m"sv, "\x1b[<64;120;40M"sv, "\x1b[<35;1000;2000m"sv,
  };
  // clang-format on
  for (const std::string_view bytes : reports) {
    for (const Form& form : forms(bytes)) {
      SCOPED_TRACE(trace(form));
      EXPECT_EQ(decode("1" + form.bytes + "2", form.utf8), (Keys{'1', '2'}));
      EXPECT_EQ(decode(form.bytes + "\r", form.utf8), Keys{key_enter});
    }
  }
  // Only an M right after ESC [ begins the legacy report: after a parameter it is a
  // final byte, and the next bytes are keys.
  EXPECT_EQ(decode("\x1b[1Mab\r"), (Keys{'a', 'b', key_enter}));
  EXPECT_EQ(decode("\x1b[[Mab"), (Keys{'a', 'b'}));  // ESC [ [ takes one byte
}

TEST(KeyDecoder, AltKeysAreOneIgnoredKey) {
  // ESC and, at once, a byte that begins no sequence, or ESC ESC and a sequence:
  // neither an Esc nor the key after it, and the next key is taken as it is.
  // clang-format off
  const std::string_view alt_keys[] = {
      "\x1b" "a", "\x1b" "b", "\x1b" "f", "\x1b" "5", "\x1b" " ", "\x1b" "~",
      "\x1b\x7f",           // Alt-Backspace
      "\x1b\t",             // Shift-Tab on the Linux console
      "\x1b\x01",           // ESC Ctrl-A
      "\x1b\r",             // Alt-Enter
      "\x1b\xe9",           // Alt with a byte of a UTF-8 character
      "\x1b\x1b[A", "\x1b\x1bOB", "\x1b\x1b[1;3C", "\x1b\x1b[3~",  // Alt with Up, Down, Right, Del
  };
  // clang-format on
  for (const std::string_view bytes : alt_keys) {
    for (const bool utf8 : {false, true}) {
      SCOPED_TRACE(trace({std::string(bytes), utf8}));
      EXPECT_EQ(decode(std::string("1").append(bytes).append("2"), utf8), (Keys{'1', '2'}));
      EXPECT_EQ(decode(std::string(bytes) + "\x1b[D", utf8), Keys{key_left});
    }
  }
}

TEST(KeyDecoder, EightBitCsiAndUtf8Characters) {
  // Each case once without UTF-8 (every 9B a CSI, every byte from 80 a key) and once
  // with it (C2 9B a CSI, a 9B inside a character none), and a typed character last:
  // nothing more is swallowed.
  struct Case {
    std::string_view bytes;
    Keys plain;
    Keys utf8;
  };
  // clang-format off
  const Case cases[] = {
      // U+009B and a lone 9B
      {"\xc2\x9b" "Ax", {0xC2, key_up, 'x'}, {key_up, 'x'}},
      {"\xc2\x9b" "1;5Cx", {0xC2, 'x'}, {'x'}},
      {"\x9b" "Ax", {key_up, 'x'}, {key_up, 'x'}},
      {"a\x9b" "3~x", {'a', key_delete, 'x'}, {'a', key_delete, 'x'}},
      {"\xc2\xc2\x9b" "Ax", {0xC2, 0xC2, key_up, 'x'}, {0xC2, key_up, 'x'}},
      // 9B continuing a character: U+00DB, U+26C0, U+1F6DB, U+D6C0, U+081B
      {"\xc3\x9b" "Ax", {0xC3, key_up, 'x'}, {0xC3, 0x9B, 'A', 'x'}},
      {"\xe2\x9b\x80x", {0xE2, 0x80, 'x'}, {0xE2, 0x9B, 0x80, 'x'}},
      {"\xf0\x9f\x9b\x9b" "Ax", {0xF0, 0x9F, key_up, 'x'}, {0xF0, 0x9F, 0x9B, 0x9B, 'A', 'x'}},
      {"\xed\x9b\x80x", {0xED, 0x80, 'x'}, {0xED, 0x9B, 0x80, 'x'}},
      {"\xe0\xa0\x9b" "Ax", {0xE0, 0xA0, key_up, 'x'}, {0xE0, 0xA0, 0x9B, 'A', 'x'}},
      // the character over, or cut off before its end, a 9B is a CSI again
      {"\xc3\x9b\x9b" "Ax", {0xC3, key_up, 'x'}, {0xC3, 0x9B, key_up, 'x'}},
      {"\xe2\x9bx\x9b" "Ay", {0xE2, key_up, 'y'}, {0xE2, 0x9B, 'x', key_up, 'y'}},
      {"\xc3x\x9b" "Ay", {0xC3, 'x', key_up, 'y'}, {0xC3, 'x', key_up, 'y'}},
      {"\xe0\x9b" "Ax", {0xE0, key_up, 'x'}, {0xE0, key_up, 'x'}},  // E0 takes A0-BF
      {"\xf4\x9b" "Ax", {0xF4, key_up, 'x'}, {0xF4, key_up, 'x'}},  // F4 takes 80-8F
      {"\xc3\x1b[Ax", {0xC3, key_up, 'x'}, {0xC3, key_up, 'x'}},
      // a C2 that begins another character, or none
      {"\xc2\xa9x", {0xC2, 0xA9, 'x'}, {0xC2, 0xA9, 'x'}},
      {"\xc2x", {0xC2, 'x'}, {0xC2, 'x'}},
      {"\xc2\r\n", {0xC2, key_enter}, {0xC2, key_enter}},
      {"\xc2\x1b[Bx", {0xC2, key_down, 'x'}, {0xC2, key_down, 'x'}},
      {"\xc2", {0xC2}, {0xC2}},
      // Alt with a CSI sequence, or with a character
      {"\x1b\x9b" "Ax", {'x'}, {'x'}},
      {"\x1b\x1b\x9b" "Ax", {key_up, 'x'}, {key_up, 'x'}},  // Alt-Esc, then Up
      {"\x1b\xc2\x9b" "Ax", {key_up, 'x'}, {'x'}},
      {"\x1b\xc3\x9b" "Ax", {key_up, 'x'}, {0x9B, 'A', 'x'}},
      {"\x1b\xc2\xa9x", {0xA9, 'x'}, {0xA9, 'x'}},
      {"\x1b\xc2", {}, {}},
      // a CSI cuts a sequence off and begins its own
      {"\x1b[1\x9b" "Ax", {key_up, 'x'}, {key_up, 'x'}},
      {"\x1b[1\xc2\x9b" "Ax", {0xC2, key_up, 'x'}, {key_up, 'x'}},
      {"\x1bO\x9b" "Dx", {key_left, 'x'}, {key_left, 'x'}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode(c.bytes, false), c.plain);
    EXPECT_EQ(decode(c.bytes, true), c.utf8);
  }
}

TEST(KeyDecoder, BytesToKeys) {
  struct Case {
    std::string_view bytes;
    Keys keys;
  };
  // clang-format off
  const Case cases[] = {
      {"aZ~ ", {'a', 'Z', '~', ' '}},
      {std::string_view("\0\x03\x80\xff", 4), {0x00, 0x03, 0x80, 0xFF}},
      {"\r", {key_enter}},
      {"\n", {key_enter}},
      {"1\r\n2", {'1', key_enter, '2'}},       // CR LF together is one Enter
      {"\n\r", {key_enter, key_enter}},
      {"\r\r\n\n", {key_enter, key_enter, key_enter}},
      {"\r\x1b[A\n", {key_enter, key_up, key_enter}},
      {"\x7f\b", {key_backspace, key_backspace}},
      {"\t", {key_tab}},
      {"\x1b", {key_escape}},                  // settled by the end of input
      {"\x1b\x1b", {key_escape}},
      {"\x1bx", {}},                           // no sequence begins with x: Alt-x
      {"\x1b\x1b[A", {}},                      // Alt-Up
      {"\x1b\x1b\x1b[A", {key_up}},              // Alt-Esc, then Up
      {"\x1b\r\n", {key_enter}},               // Alt-Enter, then a line feed of its own
      {"\x1b[\r", {key_enter}},                // a control byte cuts a sequence off
      {"\x1b[1;\x1b[B", {key_down}},
      {"\x1b[[\t", {key_tab}},
      {"\x1bO\x7f", {key_backspace}},
      {"\x1b[2\xe9", {0xE9}},
      {"\x1b[", {}},                           // unfinished at the end: dropped
      {"\x1bO", {}},
      {"\x1b[3", {}},
      {"\x1b[[", {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(decode(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, LineFeedCountsWithTheCarriageReturnOnlyWhenTheyArriveTogether) {
  KeyDecoder together;
  EXPECT_EQ(key_decoder_feed(together, '\r').key, key_enter);
  EXPECT_FALSE(key_decoder_feed(together, '\n').has_key);

  KeyDecoder apart;
  EXPECT_EQ(key_decoder_feed(apart, '\r').key, key_enter);
  key_decoder_apart(apart);
  const Decoded late = key_decoder_feed(apart, '\n');
  EXPECT_TRUE(late.has_key);
  EXPECT_EQ(late.key, key_enter);
  EXPECT_EQ(key_decoder_feed(apart, '\n').key, key_enter);  // and each LF after it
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
  // A CR before the Esc does not swallow a LF after it.
  EXPECT_EQ(decode("\r\x1b"), (Keys{key_enter, key_escape}));
  KeyDecoder after;
  key_decoder_feed(after, '\r');
  key_decoder_feed(after, 0x1B);
  key_decoder_settle(after);
  EXPECT_EQ(key_decoder_feed(after, '\n').key, key_enter);
}

TEST(KeyDecoder, GroundBetweenKeysAndAfterSettling) {
  // What a timeout or the end of input finds unfinished: pending, and settled back to
  // ground with the key it gives (a C2 is a key of its own), after which a typed
  // character is taken as it is.
  struct Unfinished {
    std::string_view bytes;
    bool has_key;
    std::uint16_t key;
  };
  // clang-format off
  const Unfinished unfinished[] = {
      {"\x1b", true, key_escape}, {"\x1b[1;", false, 0},  {"\x1b[M", false, 0},
      {"\x1b[M\x01", false, 0},   {"\x9bM\x01\x02", false, 0}, {"\x9b", false, 0},
      {"\xc2", true, 0xC2},        {"\xc2\x9b", false, 0},  {"\x1b\xc2", false, 0},
      {"\xe2\x9b", false, 0},      {"\x1b\xe2", false, 0},
  };
  // clang-format on
  for (const Unfinished& u : unfinished) {
    SCOPED_TRACE(testing::PrintToString(std::string(u.bytes)));
    KeyDecoder decoder;
    decoder.utf8 = true;
    for (const char byte : u.bytes) {
      EXPECT_FALSE(key_decoder_feed(decoder, static_cast<unsigned char>(byte)).again);
    }
    EXPECT_TRUE(key_decoder_pending(decoder));
    const Decoded settled = key_decoder_settle(decoder);
    EXPECT_EQ(settled.has_key, u.has_key);
    EXPECT_EQ(settled.key, u.key);
    EXPECT_EQ(decoder.state, DecoderState::ground);
    EXPECT_EQ(key_decoder_feed(decoder, 'x').key, 'x');
  }
  // A complete key leaves the decoder in ground, where the screen takes typed text
  // without it.
  // clang-format off
  const std::string_view complete[] = {
      "a", "\x1b[A", "\x1b[1;5C", "\x1b[M\x1b\r\x9b", "\x1b[<0;1;1m", "\x9b" "3~",
      "\xc2\x9b" "B", "\xc3\xa9", "\xe2\x9b\x80", "\xf0\x9f\x9b\x9b", "\x1b\xc3\x9b",
  };
  // clang-format on
  for (const std::string_view bytes : complete) {
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    KeyDecoder decoder;
    decoder.utf8 = true;
    for (const char byte : bytes) key_decoder_feed(decoder, static_cast<unsigned char>(byte));
    EXPECT_EQ(decoder.state, DecoderState::ground);
  }
}

}  // namespace
}  // namespace calc::platform
