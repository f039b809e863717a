// velmora's variant hooks, run in process on the one screen over the memory
// terminal: the machine check at start-up, the command rows with HIS, and whole
// sessions of typed keys, on a live screen and from a stream.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/history.h"
#include "platform/output.h"
#include "shell/commands.h"
#include "shell/main_loop.h"
#include "shell/variant.h"
#include "tests/support/memory_terminal.h"

namespace calc::shell {
namespace {

using platform::memory_screen_bytes;
using platform::memory_screen_end_input;
using platform::memory_screen_keys;
using platform::memory_screen_reset;
using platform::memory_screen_set_word;
using platform::memory_screen_type;
using platform::memory_screen_writes;
using platform::memory_stream_reset;
using platform::screen_row;

std::string padded(std::string text, std::size_t columns = 40) {
  text.resize(columns, ' ');
  return text;
}

TEST(FullVariant, MachineCheckLooksAtBothKeyboardBufferWords) {
  struct Case {
    std::uint16_t start, end;
    bool starts;
  };
  // clang-format off
  const Case cases[] = {
      {0x001E, 0x003E, true}, {0x001F, 0x003E, false}, {0x001E, 0x003F, false}, {0x001E, 0x0040, false},
      {0x0000, 0x0000, false}, {0x003E, 0x001E, false}, {0x011E, 0x013E, false}, {0, 0x003E, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.start << " " << c.end);
    memory_screen_reset(40, 5, {0, 0});
    memory_screen_set_word(0x80, c.start);
    memory_screen_set_word(0x82, c.end);
    EXPECT_EQ(variant_start(), c.starts);
    platform::output_flush();
    EXPECT_EQ(memory_screen_writes(),
              c.starts ? std::vector<std::string>{} : std::vector<std::string>{"not PC-AT/XT\r\n"});
  }
}

TEST(FullVariant, FailedMachineCheckEndsWith255UnlessHelpWasAsked) {
  const char* plain[] = {"velmora"};
  const char* help[] = {"velmora", "x", "/?"};
  memory_screen_reset(40, 5, {0, 0});
  memory_screen_set_word(0x82, 0x0040);
  EXPECT_EQ(program_entry(1, plain) & 0xFF, 255);
  EXPECT_EQ(screen_row(0), padded("not PC-AT/XT"));
  EXPECT_EQ(screen_row(1), padded(""));

  memory_screen_reset(80, 20, {0, 0});
  memory_screen_set_word(0x82, 0x0040);
  EXPECT_EQ(program_entry(3, help) & 0xFF, 255);
  EXPECT_EQ(screen_row(0), padded("VELMORA.EXE Ver.1.02A.00", 80));
  EXPECT_EQ(screen_row(11), padded("             HIS,END,EXIT,QUIT", 80));
  EXPECT_EQ(screen_row(12), padded("", 80));
}

TEST(FullVariant, CommandRowsIncludeHis) {
  struct Case {
    const char* text;
    std::uint8_t code;
  };
  const Case cases[] = {{"DEG", 1},     {"END", 2},  {"EXIT", 3},   {"HEXU", 4}, {"HIS", 5},
                        {"HISTORY", 5}, {"QUIT", 6}, {"RADIAN", 7}, {"HI", 0},   {"H", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lookup_command(c.text).code, c.code);
  }
}

TEST(FullVariant, SessionOnTheScreen) {
  // Typed keys edit in place; HIS lists the lines as typed, itself first; the last
  // line ends without Enter, and the end of input leaves the prompt's row.
  const char* argv[] = {"velmora"};
  memory_screen_reset(40, 14, {0, 0});
  memory_screen_type("2*3\r");
  memory_screen_keys({0x4800 /* Up */, 0x4B00 /* Left */, 0x08, '+', 0x0D});
  memory_screen_type("his\r");
  memory_screen_keys({0x4800, 0x4800, 0x4800});
  memory_screen_end_input();
  EXPECT_EQ(program_entry(1, argv), 0);
  // clang-format off
  const std::vector<std::string> expected = {
      "READY",
      "D>2*3",
      "                     6 (0x00000006)",
      "D>2+3",
      "                     5 (0x00000005)",
      "D>his",
      "1 his",
      "2 2+3",
      "3 2*3",
      "D>2*3",
      "                     6 (0x00000006)",
      "D>",
      "",
  };
  // clang-format on
  for (std::size_t r = 0; r < expected.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(screen_row(static_cast<int>(r)), padded(expected[r]));
  }
  EXPECT_EQ(editor::history_count(), 3);
}

TEST(FullVariant, SessionFromAStreamGivesTheVirtualScreenTranscript) {
  // Keys from a pipe, in two reads: the transcript is the program's own bytes, the
  // cursor motion of the editing keys included, and the line whose Left keys came
  // as escape sequences is evaluated as edited.
  const char* argv[] = {"velmora"};
  memory_stream_reset(/*keys_from_terminal=*/false);
  memory_screen_bytes("1+2\nab\x1b[D\x1b");
  memory_screen_bytes("[DX\nquit\n");
  EXPECT_EQ(program_entry(1, argv), 0);
  std::string written;
  for (const std::string& write : memory_screen_writes()) written += write;
  EXPECT_EQ(written,
            "READY\r\nD>1+2\r\n                     3 (0x00000003)\r\n"
            "D>ab\b\bXab\x1b[2D\x1b[2C\r\nerror 2\r\nD>quit\r\n");
}

}  // namespace
}  // namespace calc::shell
