// The Windows console below the one screen, on the simulated console: key events to
// key codes, the modes it sets and gives back, the control events that end it, the
// window as the screen, the PC's teletype rules on a console that wraps by itself
// or not, whole sessions, a resize, and the virtual screen when standard input is
// no console; and velmina's host calls on it: the console's line input in its code
// page, and the cursor put back on the typed row.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "fake_console.h"
#include "platform/host.h"
#include "platform/output.h"
#include "platform/screen.h"
#include "platform/windows/console_keys.h"
#include "shell/main_loop.h"

namespace calc::platform {
namespace {

using namespace calc::testing_console;

std::u16string codes(const KEY_EVENT_RECORD& event, UINT code_page = 437) {
  ConsoleKeyState state;
  std::u16string keys;
  console_key_codes(state, event, code_page, keys);
  return keys;
}

KEY_EVENT_RECORD press(WORD vk, wchar_t c, DWORD control = 0, WORD repeat = 1) {
  KEY_EVENT_RECORD e{};
  e.bKeyDown = TRUE;
  e.wRepeatCount = repeat;
  e.wVirtualKeyCode = vk;
  e.uChar.UnicodeChar = c;
  e.dwControlKeyState = control;
  return e;
}

TEST(ConsoleKeys, EventsGiveThePcKeyCodes) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD event;
    UINT code_page;
    std::u16string keys;
  };
  // clang-format off
  const Case cases[] = {
      {"Up", press(VK_UP, 0), 437, {key_up}},
      {"Down", press(VK_DOWN, 0), 437, {key_down}},
      {"Left", press(VK_LEFT, 0), 437, {key_left}},
      {"Right", press(VK_RIGHT, 0), 437, {key_right}},
      {"Home", press(VK_HOME, 0), 437, {key_home}},
      {"End", press(VK_END, 0), 437, {key_end}},
      {"PgUp", press(VK_PRIOR, 0), 437, {key_page_up}},
      {"PgDn", press(VK_NEXT, 0), 437, {key_page_down}},
      {"Ins", press(VK_INSERT, 0), 437, {key_insert}},
      {"Del", press(VK_DELETE, 0), 437, {key_delete}},
      {"Shift-Left is Left", press(VK_LEFT, 0, SHIFT_PRESSED), 437, {key_left}},
      {"H typed", press('H', 'H', SHIFT_PRESSED), 437, {u'H'}},
      {"Enter", press(VK_RETURN, '\r'), 437, {key_enter}},
      {"Backspace", press(VK_BACK, 8), 437, {key_backspace}},
      {"Tab", press(VK_TAB, 9), 437, {key_tab}},
      {"Esc", press(VK_ESCAPE, 0x1B), 437, {key_escape}},
      {"Esc without its character", press(VK_ESCAPE, 0), 437, {key_escape}},
      {"Ctrl-C", press('C', 3, LEFT_CTRL_PRESSED), 437, {u'\x03'}},
      {"repeated", press('7', '7', 0, 3), 437, u"777"},
      {"repeated Left", press(VK_LEFT, 0, 0, 2), 437, {key_left, key_left}},
      {"e acute, code page 437", press('E', L'\u00E9'), 437, {0x82}},
      {"e acute, code page 65001", press('E', L'\u00E9'), 65001, {0xC3, 0xA9}},
      {"AltGr types", press('Q', '@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), 437, {u'@'}},
      {"Alt with a letter", press('A', 'a', LEFT_ALT_PRESSED), 437, {}},
      {"Ctrl-Left", press(VK_LEFT, 0, LEFT_CTRL_PRESSED), 437, {}},
      {"Alt-Up", press(VK_UP, 0, LEFT_ALT_PRESSED), 437, {}},
      {"F1", press(VK_F1, 0), 437, {}},
      {"Shift alone", press(VK_SHIFT, 0, SHIFT_PRESSED), 437, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(codes(c.event, c.code_page), c.keys);
  }
  KEY_EVENT_RECORD release = press(VK_UP, 0);
  release.bKeyDown = FALSE;
  EXPECT_EQ(codes(release), u"");
}

TEST(ConsoleKeys, CharacterBeyondTheBasicPlaneComesInTwoEvents) {
  ConsoleKeyState state;
  std::u16string keys;
  console_key_codes(state, press(0, 0xD83D), 65001, keys);
  EXPECT_EQ(keys, u"");
  console_key_codes(state, press(0, 0xDE00), 65001, keys);  // U+1F600
  EXPECT_EQ(keys, (std::u16string{0xF0, 0x9F, 0x98, 0x80}));
  keys.clear();
  console_key_codes(state, press(0, 0xDE00), 65001, keys);  // a lone second half
  EXPECT_EQ(keys, u"");
}

class ConsoleScreen : public ::testing::Test {
 protected:
  void TearDown() override { screen_close(); }
};

TEST_F(ConsoleScreen, OpenSetsTheModesAndCloseGivesThemBack) {
  // Also from a console left with virtual terminal input on (by another program),
  // which would give the cursor keys as escape sequences instead of key events.
  for (const DWORD extra : {DWORD{0}, DWORD{ENABLE_VIRTUAL_TERMINAL_INPUT}}) {
    SCOPED_TRACE(extra);
    FakeSetup setup;
    setup.input_mode |= extra;
    fake_reset(setup);
    screen_open();
    EXPECT_EQ(fake_input_mode() & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                   ENABLE_VIRTUAL_TERMINAL_INPUT),
              0u);
    EXPECT_NE(fake_input_mode() & ENABLE_WINDOW_INPUT, 0u);
    EXPECT_NE(fake_input_mode() & ENABLE_QUICK_EDIT_MODE, 0u);  // the user's choice stays
    EXPECT_EQ(fake_output_mode() & ENABLE_WRAP_AT_EOL_OUTPUT, 0u);
    EXPECT_NE(fake_output_mode() & ENABLE_PROCESSED_OUTPUT, 0u);
    EXPECT_TRUE(screen_keys_from_terminal());
    screen_close();
    EXPECT_EQ(fake_input_mode(), setup.input_mode);
    EXPECT_EQ(fake_output_mode(), setup.output_mode);
  }
}

TEST_F(ConsoleScreen, ControlEventsEndTheProgramWithTheConsoleRestored) {
  struct Case {
    const char* what;
    DWORD event;
    bool keys_from_console;
    std::optional<UINT> exit_code;  // none: the program goes on
  };
  // clang-format off
  const Case cases[] = {
      {"Ctrl-C is a key", CTRL_C_EVENT, true, std::nullopt},
      {"Ctrl-C with keys from a pipe", CTRL_C_EVENT, false, STATUS_CONTROL_C_EXIT},
      {"Ctrl-Break", CTRL_BREAK_EVENT, true, STATUS_CONTROL_C_EXIT},
      {"the window closed", CTRL_CLOSE_EVENT, true, STATUS_CONTROL_C_EXIT},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSetup setup;
    fake_reset(setup);
    if (!c.keys_from_console) fake_stream("");
    screen_open();
    EXPECT_TRUE(fake_control_event(c.event));  // never left to the console's default handler
    EXPECT_EQ(fake_exit_code(), c.exit_code);
    if (c.exit_code) {
      EXPECT_EQ(fake_input_mode(), setup.input_mode);
      EXPECT_EQ(fake_output_mode(), setup.output_mode);
    } else {
      EXPECT_EQ(fake_input_mode() & ENABLE_LINE_INPUT, 0u);  // still in raw mode
    }
    screen_close();
  }
}

TEST_F(ConsoleScreen, TheScreenIsTheWindow) {
  FakeSetup setup;
  setup.buffer_columns = 120;
  setup.buffer_rows = 300;
  setup.window_columns = 80;
  setup.window_rows = 25;
  setup.window_top = 50;
  setup.cursor = {5, 60};
  fake_reset(setup);
  screen_open();
  EXPECT_EQ(screen_columns(), 80);
  EXPECT_EQ(screen_rows(), 25);
  EXPECT_EQ(screen_cursor(), (Cell{5, 10}));
  screen_set_cursor({3, 2});
  EXPECT_EQ(fake_cursor().X, 3);
  EXPECT_EQ(fake_cursor().Y, 2);
  EXPECT_EQ(screen_cursor(), (Cell{3, 2}));
  screen_set_cursor({200, -4});  // off the window: its nearest cell
  EXPECT_EQ(screen_cursor(), (Cell{79, 0}));
  console_write("xy");
  EXPECT_EQ(screen_cursor(), (Cell{1, 1}));  // the last column wrapped at the window's edge
  output_flush();                            // what the console shows once the output is written
  EXPECT_EQ(fake_row(0).substr(79), "x");
  EXPECT_EQ(fake_row(1).substr(0, 2), "y ");
  EXPECT_EQ(screen_char({79, 0}), 'x');
}

TEST_F(ConsoleScreen, LastColumnWrapsAndBottomRightScrollsAtOnce) {
  // Whether the console wraps by itself or not, as set before the program ran.
  for (const DWORD wrap : {DWORD{ENABLE_WRAP_AT_EOL_OUTPUT}, DWORD{0}}) {
    SCOPED_TRACE(wrap);
    FakeSetup setup;
    setup.window_columns = setup.buffer_columns = 10;
    setup.window_rows = setup.buffer_rows = 3;
    setup.cursor = {7, 0};
    setup.output_mode = ENABLE_PROCESSED_OUTPUT | wrap;
    fake_reset(setup);
    screen_open();
    console_write("abc");
    EXPECT_EQ(screen_cursor(), (Cell{0, 1}));
    output_flush();
    EXPECT_EQ(fake_row(0), "       abc");
    screen_set_cursor({9, 2});
    console_write("7");
    EXPECT_EQ(screen_cursor(), (Cell{0, 2}));
    output_flush();
    EXPECT_EQ(fake_row(0), "          ");
    EXPECT_EQ(fake_row(1), "         7");
    EXPECT_EQ(fake_row(2), "          ");
    EXPECT_EQ(fake_cursor().X, 0);
    EXPECT_EQ(fake_cursor().Y, 2);
    screen_close();
  }
}

TEST_F(ConsoleScreen, EachByteIsACellOnASingleByteCodePage) {
  struct Case {
    UINT code_page;
    Cell after;
  };
  // C7 81 is one character in UTF-8, two on code page 850; E6 97 A5 one wide one.
  for (const Case& c : {Case{850, {5, 0}}, Case{65001, {3, 0}}}) {
    SCOPED_TRACE(c.code_page);
    FakeSetup setup;
    setup.window_columns = setup.buffer_columns = 6;
    setup.window_rows = setup.buffer_rows = 2;
    setup.code_page = c.code_page;
    fake_reset(setup);
    screen_open();
    console_write("\xC7\x81\xE6\x97\xA5");
    EXPECT_EQ(screen_cursor(), c.after);
    screen_close();
  }
}

TEST_F(ConsoleScreen, WindowFollowsTheCursorBelowItsBottom) {
  FakeSetup setup;
  setup.window_columns = setup.buffer_columns = 10;
  setup.window_rows = 3;
  setup.buffer_rows = 20;
  setup.window_top = 4;
  setup.cursor = {0, 6};
  fake_reset(setup);
  screen_open();
  console_write("0123456789A");  // the bottom-right cell: the screen scrolls by one row
  EXPECT_EQ(screen_cursor(), (Cell{1, 2}));
  output_flush();
  EXPECT_EQ(fake_row(1), "0123456789");
  EXPECT_EQ(fake_row(2), "A         ");
  console_write("\r\n\r\n");
  EXPECT_EQ(screen_cursor(), (Cell{0, 2}));
  output_flush();
  EXPECT_EQ(fake_row(0), "A         ");
}

TEST_F(ConsoleScreen, EraseBelowBlanksTheWindowFromTheCursor) {
  FakeSetup setup;
  setup.window_columns = 6;
  setup.buffer_columns = 8;
  setup.window_rows = setup.buffer_rows = 3;
  fake_reset(setup);
  screen_open();
  console_write("aaaaa\r\nbbbbb\r\nccccc");
  screen_set_cursor({2, 1});
  screen_erase_below();
  EXPECT_EQ(fake_row(0), "aaaaa ");
  EXPECT_EQ(fake_row(1), "bb    ");
  EXPECT_EQ(fake_row(2), "      ");
  EXPECT_EQ(screen_cursor(), (Cell{2, 1}));
}

int run_velmora() {
  const char* argv[] = {"velmora"};
  return shell::program_entry(1, argv) & 0xFF;
}

void expect_snapshot(std::size_t index, COORD cursor, const std::vector<std::string>& rows) {
  SCOPED_TRACE(index);
  ASSERT_GT(fake_snapshots().size(), index);
  const Snapshot& shot = fake_snapshots()[index];
  EXPECT_EQ(shot.rows, rows);
  EXPECT_EQ(shot.cursor.X, cursor.X);
  EXPECT_EQ(shot.cursor.Y, cursor.Y);
}

void left(int times) {
  for (int i = 0; i < times; ++i) fake_virtual(VK_LEFT);
}

// The scenes of the terminal test of the POSIX program, on a 40 x 8 console.
TEST_F(ConsoleScreen, SessionOfEditingKeys) {
  FakeSetup setup;
  fake_reset(setup);
  fake_type("1+2\rabcdef");
  left(2);
  fake_type("X");
  fake_virtual(VK_HOME);
  fake_type("Y");
  fake_virtual(VK_END);
  fake_type("Z");
  fake_key('C', 3, LEFT_CTRL_PRESSED);  // ignored
  fake_snapshot();
  fake_key(VK_ESCAPE, 0x1B);
  fake_type("123456789012345678901234567890123456789012345");
  left(10);
  fake_type("X");
  fake_snapshot();
  fake_type("\b");
  fake_virtual(VK_END);
  left(8);
  fake_snapshot();
  fake_key(VK_ESCAPE, 0);  // as wine's console gives it
  fake_type("his\r");
  fake_virtual(VK_UP);
  fake_virtual(VK_UP);
  fake_virtual(VK_DOWN);
  fake_snapshot();
  fake_key(VK_ESCAPE, 0x1B);
  fake_type("0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+10");
  fake_snapshot();
  fake_type("\rquit\r");
  EXPECT_EQ(run_velmora(), 0);

  const std::string sum = "                     3 (0x00000003)";
  expect_snapshot(0, {11, 3}, {"READY", "D>1+2", sum, "D>YabcdXefZ", "", "", "", ""});
  expect_snapshot(
      1, {38, 3},
      {"READY", "D>1+2", sum, "D>12345678901234567890123456789012345X67", "89012345", "", "", ""});
  expect_snapshot(2, {39, 3},
                  {"READY", "D>1+2", sum, "D>12345678901234567890123456789012345678", "9012345", "", "", ""});
  expect_snapshot(3, {5, 6}, {"READY", "D>1+2", sum, "D>his", "1 his", "2 1+2", "D>his", ""});
  expect_snapshot(4, {0, 7},
                  {"D>1+2", sum, "D(00,07) 8", "1 his", "2 1+2", "D>0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+",
                   "0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+0+10", ""});
  EXPECT_EQ(fake_row(6).substr(0, 6), "D>quit");
}

TEST_F(ConsoleScreen, ResizeDrawsThePromptAndLineAtTheNewWidth) {
  FakeSetup setup;
  setup.window_columns = setup.buffer_columns = 20;
  setup.window_rows = setup.buffer_rows = 6;
  fake_reset(setup);
  fake_type("1234567890123456789012345");  // wraps after 18 characters
  fake_snapshot();
  fake_resize(10, 6);  // the rows are cut at the new width, not reflowed
  fake_virtual(VK_LEFT);
  fake_snapshot();
  fake_end_input();
  EXPECT_EQ(run_velmora(), 0);
  expect_snapshot(0, {7, 2}, {"READY", "D>123456789012345678", "9012345", "", "", ""});
  expect_snapshot(1, {6, 3}, {"READY", "D>12345678", "9012345678", "9012345", "", ""});
}

TEST_F(ConsoleScreen, AHeightOnlyResizeMovesTheBottomRow) {
  // 20 x 6 becomes 20 x 3: the line on row 1 reaches the new bottom-right cell with
  // its 38th character, the screen scrolls, and the readout gives the new height.
  FakeSetup setup;
  setup.window_columns = setup.buffer_columns = 20;
  setup.window_rows = setup.buffer_rows = 6;
  fake_reset(setup);
  fake_resize(20, 3);
  const std::string typed(38, '7');
  fake_type(typed);
  fake_snapshot();
  fake_end_input();
  EXPECT_EQ(run_velmora(), 0);
  expect_snapshot(0, {0, 2}, {"D>" + typed.substr(0, 18), typed.substr(18), " (00,02) 3"});
}

TEST_F(ConsoleScreen, NoConsoleInputGivesTheVirtualScreenTranscript) {
  FakeSetup setup;
  fake_reset(setup);
  fake_stream("1+2\nab\x1b[D\x1b[DX\nquit\n");
  EXPECT_EQ(run_velmora(), 0);
  EXPECT_FALSE(screen_keys_from_terminal());
  screen_close();  // as at exit: the last bytes go out
  EXPECT_EQ(fake_written(),
            "READY\r\nD>1+2\r\n                     3 (0x00000003)\r\n"
            "D>ab\b\bXab\x1b[2D\x1b[2C\r\nerror 2\r\nD>quit\r\n");
  EXPECT_EQ(fake_input_mode(), setup.input_mode);  // the console's modes are left alone
  EXPECT_EQ(fake_output_mode(), setup.output_mode);
}

TEST_F(ConsoleScreen, OutputFromAPipeIsWrittenBeforeEachRead) {
  // Keys from a pipe, 8 bytes a read: what each line gave is out before the next
  // read, not when 64 KiB have gathered or at the end.
  FakeSetup setup;
  fake_reset(setup);
  fake_stream("1+2\n2+3\nquit\n", 8);
  EXPECT_EQ(run_velmora(), 0);
  const std::string first = "READY\r\nD>";
  const std::string second = first +
                             "1+2\r\n                     3 (0x00000003)\r\nD>2+3\r\n"
                             "                     5 (0x00000005)\r\nD>";
  ASSERT_GE(fake_written_at_reads().size(), 2u);
  EXPECT_EQ(fake_written_at_reads()[0], first.size());
  EXPECT_EQ(fake_written_at_reads()[1], second.size());
}

TEST_F(ConsoleScreen, AFailedWriteGivesTheConsoleItsModesBack) {
  // Keys from the console, output to a full disk or to a pipe being closed: the
  // program ends with the message and exit code 1, the console's input mode as it
  // was (the fake console reports the modes as the process ends).
  struct Case {
    DWORD error;
    const char* message;
  };
  const Case cases[] = {{ERROR_DISK_FULL, "No space left on device"}, {ERROR_NO_DATA, "Broken pipe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    FakeSetup setup;
    setup.output_console = false;
    fake_reset(setup);
    fake_write_error(c.error);
    fake_type("1+2\r");
    char ending[160];
    std::snprintf(ending, sizeof ending, "exit 1, input mode 0x%lX, .*after: velmora: write error: %s",
                  static_cast<unsigned long>(setup.input_mode), c.message);
    EXPECT_EXIT(run_velmora(), testing::ExitedWithCode(1), ending);
  }
}

TEST(ConsoleLineInput, CtrlZAloneOnALineEndsTheInput) {
  // velmina's reads of the console's line input: Ctrl-Z alone on its line is the
  // end; anywhere else it is a character like any other.
  FakeSetup setup;
  fake_reset(setup);
  fake_line(L"1+2\r\n");
  fake_line(L"a\x1a\r\n");
  fake_line(L"\x1a\r\n");
  ASSERT_TRUE(host::input_kind().terminal);
  const std::string lines[] = {"1+2\r\n", "a\x1a\r\n", ""};
  for (const std::string& line : lines) {
    SCOPED_TRACE(testing::PrintToString(line));
    std::array<char, 64> bytes{};
    std::size_t count = 99;
    EXPECT_EQ(host::read_input(bytes.data(), bytes.size(), count), 0);
    EXPECT_EQ(std::string(bytes.data(), count), line);
  }
}

TEST(ConsoleLineInput, TypedCharactersComeInTheConsolesCodePage) {
  struct Case {
    UINT code_page;
    std::string bytes;
  };
  const Case cases[] = {{437, "\x82\r\n"}, {1252, "\xE9\r\n"}, {CP_UTF8, "\xC3\xA9\r\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_page);
    FakeSetup setup;
    setup.code_page = c.code_page;
    fake_reset(setup);
    fake_line(L"\u00E9\r\n");
    ASSERT_TRUE(host::input_kind().terminal);
    std::array<char, 64> bytes{};
    std::size_t count = 0;
    EXPECT_EQ(host::read_input(bytes.data(), bytes.size(), count), 0);
    EXPECT_EQ(std::string(bytes.data(), count), c.bytes);
  }
}

TEST(ConsoleLineInput, BackToTheInputRowPlacesTheConsolesCursor) {
  // After Enter the cursor stands at the start of the next buffer row: it goes up
  // one, wherever the window is; on the top row or with no console out, nothing.
  struct Case {
    const char* what;
    bool output_console;
    int window_top;
    COORD cursor;  // in the buffer
    host::RowBack result;
    COORD after;  // in the window
  };
  // clang-format off
  const Case cases[] = {
      {"a row below the top", true, 0, {0, 3}, host::RowBack::done, {0, 2}},
      {"the window scrolled down", true, 4, {0, 6}, host::RowBack::done, {0, 1}},
      {"the buffer's top row", true, 0, {5, 0}, host::RowBack::none, {5, 0}},
      {"no console", false, 0, {0, 3}, host::RowBack::none, {0, 3}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSetup setup;
    setup.output_console = c.output_console;
    setup.buffer_rows = 16;
    setup.window_top = c.window_top;
    setup.cursor = c.cursor;
    fake_reset(setup);
    EXPECT_EQ(host::back_to_input_row(), c.result);
    EXPECT_EQ(fake_cursor().X, c.after.X);
    EXPECT_EQ(fake_cursor().Y, c.after.Y);
  }
}

}  // namespace
}  // namespace calc::platform
