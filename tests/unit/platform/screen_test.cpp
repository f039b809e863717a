// The one screen on the memory terminal: the teletype rules on a live screen, keys
// decoded from reads of bytes on a terminal and from a stream, ready text typed in
// runs, and a virtual screen's output, which is the program's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/output.h"
#include "platform/screen.h"
#include "tests/support/memory_terminal.h"

namespace calc::platform {
namespace {

std::string all_written() {
  std::string all;
  for (const std::string& write : memory_screen_writes()) all += write;
  return all;
}

TEST(Screen, LiveScreenFollowsTheTeletype) {
  memory_screen_reset(10, 3, {7, 0});
  EXPECT_EQ(screen_columns(), 10);
  EXPECT_EQ(screen_rows(), 3);
  EXPECT_EQ(screen_cursor(), (Cell{7, 0}));
  console_write("ab");
  EXPECT_EQ(screen_cursor(), (Cell{9, 0}));
  console_put('c');  // into the last column: the cursor goes to the next row at once
  EXPECT_EQ(screen_cursor(), (Cell{0, 1}));
  EXPECT_EQ(screen_row(0), "       abc");
  screen_set_cursor({9, 2});
  console_write("7");  // the bottom-right cell: the screen scrolls at once
  EXPECT_EQ(screen_cursor(), (Cell{0, 2}));
  EXPECT_EQ(screen_row(0), "          ");
  EXPECT_EQ(screen_row(1), "         7");
  EXPECT_EQ(screen_row(2), "          ");
  screen_set_cursor({40, -3});  // off the screen: the nearest cell
  EXPECT_EQ(screen_cursor(), (Cell{9, 0}));
  // The terminal wraps by itself at its next character; where the cursor moves
  // first, it is sent a blank for the next row's first cell, at which it wraps (and
  // scrolls at the bottom), and "\r" back; then the motion. Nothing for the
  // cursor's starting place, which it told.
  EXPECT_EQ(all_written(), "abc \r\x1b[B\x1b[9C7 \r\x1b[2A\x1b[9C");
}

struct Read {
  std::string bytes;  // one read; empty: a wait that times out
};

std::vector<std::uint16_t> keys_of(bool from_terminal, const std::vector<Read>& reads) {
  memory_stream_reset(from_terminal);
  for (const Read& read : reads) {
    if (read.bytes.empty()) {
      memory_screen_timeout();
    } else {
      memory_screen_bytes(read.bytes);
    }
  }
  memory_screen_end_input();
  std::vector<std::uint16_t> keys;
  std::uint16_t key = 0;
  while (screen_read_key(key)) keys.push_back(key);
  return keys;
}

TEST(Screen, KeysFromReadsOfBytes) {
  struct Case {
    const char* what;
    bool from_terminal;
    std::vector<Read> reads;
    std::vector<std::uint16_t> keys;
  };
  // clang-format off
  const Case cases[] = {
      {"CR LF in one read", true, {{"1\r\n2"}}, {'1', key_enter, '2'}},
      {"CR LF across reads from a stream", false, {{"1\r"}, {"\n2"}}, {'1', key_enter, '2'}},
      {"a LF read apart on a terminal", true, {{"1\r"}, {"\n2"}}, {'1', key_enter, key_enter, '2'}},
      {"a sequence across reads", true, {{"a\x1b"}, {"[A"}}, {'a', key_up}},
      {"a sequence across reads from a stream", false, {{"a\x1b["}, {"D"}}, {'a', key_left}},
      {"a lone ESC settled by the time", true, {{"\x1b"}, {""}, {"[A"}}, {key_escape, '[', 'A'}},
      {"a lone ESC at the end of a stream", false, {{"x\x1b"}}, {'x', key_escape}},
      {"an unfinished sequence at the end", false, {{"x\x1b[1;5"}}, {'x'}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keys_of(c.from_terminal, c.reads), c.keys);
  }
}

TEST(Screen, ReadyPrintableKeysAreTypedInRuns) {
  memory_stream_reset(/*keys_from_terminal=*/false);
  memory_screen_bytes("ab\r\ncdefg\x1b[Dhi");
  memory_screen_end_input();
  char text[16];
  std::uint16_t key = 0;
  EXPECT_EQ(screen_type_ready_text(text, 16), 0);  // nothing read yet: no wait for it
  ASSERT_TRUE(screen_read_key(key));
  EXPECT_EQ(key, 'a');
  EXPECT_EQ(screen_type_ready_text(text, 16), 1);
  EXPECT_EQ(text[0], 'b');
  ASSERT_TRUE(screen_read_key(key));
  EXPECT_EQ(key, key_enter);
  // The LF of the CR LF is passed over; the run stops at the most asked for.
  EXPECT_EQ(screen_type_ready_text(text, 3), 3);
  EXPECT_EQ(std::string(text, 3), "cde");
  EXPECT_EQ(screen_type_ready_text(text, 16), 2);
  EXPECT_EQ(std::string(text, 2), "fg");
  EXPECT_EQ(screen_type_ready_text(text, 16), 0);  // a sequence is read key by key
  ASSERT_TRUE(screen_read_key(key));
  EXPECT_EQ(key, key_left);
  EXPECT_EQ(screen_type_ready_text(text, 16), 2);
  EXPECT_FALSE(screen_read_key(key));
  // The runs were shown; the keys read one by one are the caller's to show.
  EXPECT_EQ(all_written(), "bcdefghi");
}

TEST(Screen, VirtualScreenWritesTheProgramsBytes) {
  // No wrap is sent at the last column and motion goes out as the bytes of
  // teletype.h; the text stream's line feeds become CR LF; text longer than the
  // screen's buffer arrives whole and in order.
  memory_stream_reset(/*keys_from_terminal=*/false);
  const std::string long_text = std::string(100000, 'x') + "\r" + std::string(30000, 'y');
  console_write(std::string(79, 'a'));
  console_write("bc");
  screen_set_cursor({0, 0});
  text_write("d\ne\n");
  screen_erase_below();
  console_write(long_text);
  EXPECT_EQ(all_written(), std::string(79, 'a') + "bc\x1b[A\rd\r\ne\r\n\x1b[J" + long_text);
  EXPECT_EQ(screen_char({0, 0}), ' ');  // a virtual screen keeps no cells
}

}  // namespace
}  // namespace calc::platform
