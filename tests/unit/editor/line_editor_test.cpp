// The line editor on the one screen over the memory terminal: the key table, the screen arithmetic on
// wrapped lines and at the bottom of the screen, recall, and the bytes each key costs.
#include "editor/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "editor/history.h"
#include "platform/output.h"
#include "platform/screen.h"
#include "tests/support/memory_terminal.h"

namespace calc::editor {
namespace {

using platform::Cell;
using platform::key_backspace;
using platform::key_delete;
using platform::key_down;
using platform::key_end;
using platform::key_enter;
using platform::key_escape;
using platform::key_home;
using platform::key_insert;
using platform::key_left;
using platform::key_page_down;
using platform::key_page_up;
using platform::key_right;
using platform::key_tab;
using platform::key_up;
using platform::memory_screen_end_input;
using platform::memory_screen_keys;
using platform::memory_screen_reset;
using platform::memory_screen_type;
using platform::memory_screen_writes;
using platform::screen_cursor;
using platform::screen_row;

// Keys written as text: characters stand for themselves, and <L> <R> <H> <E> <B> <D>
// <X> <T> <U> <N> <I> <PU> <PD> for Left, Right, Home, End, Backspace, Del, Esc, Tab,
// Up, Down, Ins, PgUp and PgDn.
std::vector<std::uint16_t> keys_of(std::string_view text) {
  struct Name {
    std::string_view name;
    std::uint16_t key;
  };
  // clang-format off
  static constexpr Name names[] = {
      {"<L>", key_left}, {"<R>", key_right},  {"<H>", key_home},    {"<E>", key_end},
      {"<B>", key_backspace}, {"<D>", key_delete}, {"<X>", key_escape}, {"<T>", key_tab},
      {"<U>", key_up},   {"<N>", key_down},   {"<I>", key_insert},  {"<PU>", key_page_up},
      {"<PD>", key_page_down},
  };
  // clang-format on
  std::vector<std::uint16_t> keys;
  while (!text.empty()) {
    bool named = false;
    for (const Name& n : names) {
      if (text.starts_with(n.name)) {
        keys.push_back(n.key);
        text.remove_prefix(n.name.size());
        named = true;
        break;
      }
    }
    if (!named) {
      keys.push_back(static_cast<unsigned char>(text.front()));
      text.remove_prefix(1);
    }
  }
  return keys;
}

void queue(std::string_view text) {
  for (const std::uint16_t key : keys_of(text)) memory_screen_keys({key});
}

std::string padded(std::string text, int columns) {
  text.resize(static_cast<std::size_t>(columns), ' ');
  return text;
}

struct LineEditorTest : testing::Test {
  LineBuffer line;

  void SetUp() override { history_init(); }

  // A blank screen with the prompt "D>" written at `prompt`: the line starts two
  // cells further on.
  static void prompt_at(int columns, int rows, Cell prompt) {
    memory_screen_reset(columns, rows, prompt);
    platform::console_write("D>");
  }

  const char* read(std::uint8_t capacity = line_capacity) {
    line.bytes[0] = capacity;
    return read_line(line);
  }

  // Types the keys and Enter into a fresh line and returns the text.
  std::string edit(std::string_view keys, std::uint8_t capacity = line_capacity) {
    queue(keys);
    memory_screen_keys({key_enter});
    const char* text = read(capacity);
    EXPECT_NE(text, nullptr);
    EXPECT_EQ(line.length(), text != nullptr ? std::string_view(text).size() : 0);
    return text != nullptr ? text : "";
  }
};

TEST_F(LineEditorTest, EditingKeysOnOneRow) {
  struct Case {
    std::string_view keys;
    std::string_view text;
  };
  // clang-format off
  const Case cases[] = {
      {"1+2", "1+2"},
      {"abc<L><L>X", "aXbc"},
      {"abc<H>X", "Xabc"},
      {"abc<H><R>X", "aXbc"},
      {"abc<L><L><E>X", "abcX"},
      {"abc<B>", "ab"},
      {"abc<L><B>", "ac"},
      {"abc<H><D>", "bc"},
      {"abc<L><D>", "ab"},
      {"abc<L><L><D><D>x", "ax"},
      {"abc<X>de", "de"},
      {"<T>", "ANS"},
      {"2*<T>", "2*ANS"},
      {"ab<H><T>", "ANSab"},
      {"abc<H>", "abc"},  // Enter inside the line hands back all of it
      {"a<I><PU><PD>b", "ab"},
      {"a\x03\x01\x7f\x80\xe9\xff~ b", "a~ b"},  // control and 8-bit characters are never stored
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    prompt_at(20, 3, {0, 0});
    EXPECT_EQ(edit(c.keys), c.text);
    EXPECT_EQ(screen_row(0), padded("D>" + std::string(c.text), 20));
    EXPECT_EQ(screen_cursor(), (Cell{0, 0}));  // Enter ends with a carriage return only
    EXPECT_EQ(screen_row(1), padded("", 20));
  }
}

TEST_F(LineEditorTest, ExtendedKeysWithoutAFunctionAreIgnored) {
  prompt_at(20, 3, {0, 0});
  memory_screen_type("ab");
  memory_screen_keys({0x3B00 /* F1 */, 0x4400 /* F10 */, 0x8500 /* F11 */, key_left, 'X'});
  EXPECT_EQ(edit(""), "aXb");
}

TEST_F(LineEditorTest, EnterFirstWritesOnlyACarriageReturn) {
  prompt_at(20, 3, {5, 1});
  history_add("old");
  EXPECT_EQ(edit(""), "");
  EXPECT_EQ(line.length(), 0u);
  EXPECT_EQ(memory_screen_writes(), (std::vector<std::string>{"D>", "\r"}));
  EXPECT_EQ(screen_cursor(), (Cell{0, 1}));
  EXPECT_EQ(history_count(), 1);
}

TEST_F(LineEditorTest, EnterStoresTheLineAsTyped) {
  prompt_at(20, 3, {0, 0});
  edit("a = sqr(2)");
  edit("HIS");
  edit("a = sqr(2)");
  EXPECT_EQ(history_count(), 2);
  EXPECT_STREQ(history_get(1), "a = sqr(2)");
  EXPECT_STREQ(history_get(2), "HIS");
}

TEST_F(LineEditorTest, KeysThatChangeNothingWriteNothing) {
  // On the line "ab", with the cursor at its end or (after Home) at its start: the
  // writes are the prompt, "a", "b", Home's move, and then only Enter's bytes.
  struct Case {
    std::string_view keys;
    std::vector<std::string> writes;
  };
  const std::vector<std::string> at_end = {"D>", "a", "b", "\r"};
  const std::vector<std::string> at_start = {"D>", "a", "b", "\x1b[2D", "\x1b[2C\r"};
  // clang-format off
  const Case cases[] = {
      {"<E>", at_end},     {"<R>", at_end},     {"<D>", at_end},     {"<I>", at_end},
      {"<PU>", at_end},    {"<PD>", at_end},    {"\x03", at_end},   {"\xe9", at_end},
      {"<H><L>", at_start}, {"<H><H>", at_start}, {"<H><B>", at_start},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    prompt_at(20, 3, {0, 0});
    EXPECT_EQ(edit(std::string("ab").append(c.keys)), "ab");
    EXPECT_EQ(memory_screen_writes(), c.writes);
  }
}

TEST_F(LineEditorTest, EscOnAnEmptyLineAndUpWithEmptyHistoryWriteNothing) {
  prompt_at(20, 3, {0, 0});
  EXPECT_EQ(edit("<X><U><N><U>x"), "x");
  EXPECT_EQ(memory_screen_writes(), (std::vector<std::string>{"D>", "x", "\r"}));
}

std::string repeat(std::string_view keys, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += keys;
  return all;
}

TEST_F(LineEditorTest, BytesWrittenPerKey) {
  // What the terminal is sent for one key, on an 80-column screen with the prompt
  // at the top-left: the key's write is the last one before Enter's.
  struct Case {
    std::string_view what;
    std::string before;  // keys typed first
    std::string_view key;
    std::string sent;
  };
  const std::string sixty(60, 'a');
  // clang-format off
  const Case cases[] = {
      {"a character at the end", sixty, "x", "x"},
      // The terminal's own wrap, brought about with a blank in the next row's
      // first cell, and "\r" back to it.
      {"a character into the last column", std::string(77, 'a'), "x", "x \r"},
      {"Backspace at the end", sixty, "<B>", "\b \b"},
      {"Left", sixty, "<L>", "\b"},
      {"Right", sixty + "<L>", "<R>", "a"},
      {"Home", sixty, "<H>", "\x1b[60D"},
      {"End", sixty + "<H>", "<E>", "\x1b[60C"},
      {"a character 30 before the end", sixty + repeat("<L>", 30), "X",
       std::string("X") + std::string(30, 'a') + "\x1b[30D"},
      {"Del 30 before the end", sixty + repeat("<L>", 30), "<D>",
       std::string(29, 'a') + " \x1b[30D"},
      {"a character inside a wrapped line", std::string(100, 'b') + repeat("<L>", 90), "X",
       std::string("X") + std::string(90, 'b') + "\x1b[A\x1b[10D"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompt_at(80, 25, {0, 0});
    queue(c.before);
    queue(c.key);
    edit("");
    const auto& writes = memory_screen_writes();
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes[writes.size() - 2], c.sent);
  }
}

TEST_F(LineEditorTest, LineFullRefusesCharactersWithoutEcho) {
  prompt_at(80, 25, {0, 0});
  const std::string full(249, 'x');
  EXPECT_EQ(edit(full + "yz"), full);
  EXPECT_EQ(memory_screen_writes().back(), "\r");  // "y" and "z" wrote nothing
  EXPECT_EQ(screen_row(3), padded(std::string(11, 'x'), 80));

  prompt_at(80, 25, {0, 0});
  EXPECT_EQ(edit(std::string(247, 'x') + "<T>"), std::string(247, 'x') + "AN");

  prompt_at(80, 25, {0, 0});
  EXPECT_EQ(edit("abcdef", /*capacity=*/4), "abc");
}

TEST_F(LineEditorTest, InsertInsideWrappedLineShiftsTail) {
  memory_screen_reset(10, 4, {3, 0});
  EXPECT_EQ(edit("abcdefghi<L><L>X"), "abcdefgXhi");
  EXPECT_EQ(screen_row(0), "   abcdefg");
  EXPECT_EQ(screen_row(1), "Xhi       ");
  EXPECT_EQ(screen_cursor(), (Cell{0, 1}));
}

TEST_F(LineEditorTest, LeftAndBackspaceAtRowStartGoToTheRowAbove) {
  struct Case {
    std::string_view keys;
    std::string_view text;
    std::string_view row0;
    std::string_view row1;
  };
  // clang-format off
  const Case cases[] = {
      {"abcdefgh<L><L>Q", "abcdefQgh", "   abcdefQ", "gh        "},
      {"abcdefgh<B><B>Z", "abcdefZ", "   abcdefZ", "          "},
      {"abcdefgh<L><L><D>", "abcdefh", "   abcdefh", "          "},
      {"abcdefghijklmnop<H><R><R><R><R><R><R><R>Q", "abcdefgQhijklmnop", "   abcdefg",
       "Qhijklmnop"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    memory_screen_reset(10, 4, {3, 0});
    EXPECT_EQ(edit(c.keys), c.text);
    EXPECT_EQ(screen_row(0), c.row0);
    EXPECT_EQ(screen_row(1), c.row1);
  }
}

TEST_F(LineEditorTest, UpAndDownRecallFromTheHistory) {
  struct Case {
    std::string_view keys;
    std::string_view text;
  };
  // clang-format off
  const Case cases[] = {
      {"<U>", "3 newest"},
      {"<N>", "3 newest"},
      {"<N><N>", "3 newest"},
      {"<U><U>", "2"},
      {"<U><U><U><U><U>", "1 oldest"},
      {"<U><U><U><U><U><N>", "2"},
      {"<U><U><N>", "3 newest"},
      {"a<U><N>", "a"},                  // a typed character closes recall
      {"<U>x<U>", "3 newestx"},
      {"a<B><U>", "3 newest"},           // until the line is empty again
      {"<U><B><B><B><B><B><B><B><B><U><U>", "2"},
      {"ab<L><D><U>", "a"},
      {"ab<H><D><D><U>", "3 newest"},
      {"<U><U><X><U>", "3 newest"},      // Esc starts afresh
      {"<T><U>", "3 newest"},            // Tab keeps recall open
      {"<U><T><U>", "2"},
      {"<U><H><U>", "2"},
      {"<U><L><R><E><H><U>", "2"},
      {"<U><U><H>Z", "Z2"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    history_init();
    for (const char* entry : {"1 oldest", "2", "3 newest"}) history_add(entry);
    prompt_at(30, 3, {0, 0});
    EXPECT_EQ(edit(c.keys), c.text);
    EXPECT_EQ(screen_row(0), padded("D>" + std::string(c.text), 30));
  }
}

TEST_F(LineEditorTest, RecallOnAFullLineStaysClosedAfterARefusedCharacter) {
  struct Case {
    std::string_view keys;
    std::uint8_t capacity;
    std::string_view text;
  };
  // clang-format off
  const Case cases[] = {
      {"<U><U>", 4, "abc"},
      {"<U>q<U>", 4, "xyz"},
      {"<U>", 3, "xy"},  // a recalled line longer than the room keeps what fits
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    history_init();
    for (const char* entry : {"abc", "xyz"}) history_add(entry);
    prompt_at(20, 3, {0, 0});
    EXPECT_EQ(edit(c.keys, c.capacity), c.text);
  }
}

TEST_F(LineEditorTest, EndOfInput) {
  // Characters in the line are handed back as Enter would; an empty line gives null
  // and writes nothing.
  prompt_at(20, 3, {0, 0});
  queue("1+2<L>");
  memory_screen_end_input();
  EXPECT_STREQ(read(), "1+2");
  EXPECT_EQ(memory_screen_writes().back(), "\x1b[C\r");
  EXPECT_EQ(history_count(), 1);

  for (const std::string_view keys : {"", "ab<X>", "a<B>"}) {
    SCOPED_TRACE(keys);
    history_init();
    prompt_at(20, 3, {0, 0});
    queue(keys);
    memory_screen_end_input();
    EXPECT_EQ(read(), nullptr);
    EXPECT_EQ(history_count(), 0);
    EXPECT_EQ(screen_cursor(), (Cell{2, 0}));
  }
}

TEST_F(LineEditorTest, CapacityZeroReadsNoKeyAndDrawsNothing) {
  prompt_at(20, 3, {0, 0});
  memory_screen_type("x");
  EXPECT_EQ(read(/*capacity=*/0), nullptr);
  EXPECT_EQ(memory_screen_writes(), std::vector<std::string>{"D>"});
  EXPECT_EQ(edit(""), "x");  // the key is still there for the next line
}

TEST_F(LineEditorTest, TypingIntoTheBottomRightCellScrollsAndShowsTheReadout) {
  prompt_at(20, 6, {0, 5});
  const std::string text = "abcdefghijklmnopqr";  // its last character fills the row
  queue(text);
  EXPECT_EQ(edit(""), text);
  EXPECT_EQ(screen_row(2), padded(" (00,05) 6", 20));
  EXPECT_EQ(screen_row(3), padded("", 20));
  EXPECT_EQ(screen_row(4), "D>" + text);
  EXPECT_EQ(screen_row(5), padded("", 20));
  EXPECT_EQ(screen_cursor(), (Cell{0, 5}));
  // The last key: the character and the wrap that scrolls (a blank at which the
  // terminal wraps, and "\r" back), the readout at column 1 of row 2, back to the
  // cursor, and the whole line again from its new start, wrapped in the same way.
  const auto& writes = memory_screen_writes();
  EXPECT_EQ(writes[writes.size() - 2], "r \r\x1b[3A\x1b[C(00,05) 6\x1b[3B\r\x1b[A\x1b[2C" + text + " \r");
}

TEST_F(LineEditorTest, InsertWhoseTailScrollsLeavesTheCursorAtTheInsertionPoint) {
  // The line fills the two bottom rows but for the bottom-right cell, and an
  // insertion moves its tail into that cell: the screen scrolls. The next character
  // typed shows where the cursor was left, on the bottom row or the one above.
  struct Case {
    int lefts;
    std::string_view text, readout, row3, row4;
  };
  // clang-format off
  const Case cases[] = {
      {5, "abcdefghijklmnopqrstuvwxyz012345XY6789A", " (15,05) 6", "D>abcdefghijklmnopqr",
       "stuvwxyz012345XY6789"},
      {25, "abcdefghijklXYmnopqrstuvwxyz0123456789A", " (15,04) 6", "D>abcdefghijklXYmnop",
       "qrstuvwxyz0123456789"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lefts);
    prompt_at(20, 6, {0, 4});
    EXPECT_EQ(edit("abcdefghijklmnopqrstuvwxyz0123456789A" + repeat("<L>", c.lefts) + "XY"), c.text);
    EXPECT_EQ(screen_row(2), padded(std::string(c.readout), 20));
    EXPECT_EQ(screen_row(3), c.row3);
    EXPECT_EQ(screen_row(4), c.row4);
    EXPECT_EQ(screen_row(5), padded("A", 20));
    EXPECT_EQ(screen_cursor(), (Cell{0, 5}));
  }
}

// A model of the line alone, to check the editor against: the text, the cursor and
// the room, with no screen.
struct LineModel {
  std::string text;
  std::size_t cursor = 0;
  std::size_t limit = 249;

  void insert(char c) {
    if (text.size() >= limit) return;
    text.insert(cursor++, 1, c);
  }
  void apply(std::uint16_t key) {
    switch (key) {
      case key_left:
        if (cursor > 0) --cursor;
        break;
      case key_right:
        if (cursor < text.size()) ++cursor;
        break;
      case key_home: cursor = 0; break;
      case key_end: cursor = text.size(); break;
      case key_backspace:
        if (cursor > 0) text.erase(--cursor, 1);
        break;
      case key_delete:
        if (cursor < text.size()) text.erase(cursor, 1);
        break;
      case key_escape:
        text.clear();
        cursor = 0;
        break;
      case key_tab:
        for (const char c : std::string_view("ANS")) insert(c);
        break;
      default: insert(static_cast<char>(key)); break;
    }
  }
};

TEST_F(LineEditorTest, RandomEditsLeaveExactlyTheTextOnTheScreen) {
  // On a screen large enough for any line, whatever the keys did, the screen shows
  // the prompt, the text from the start cell and blanks after it.
  constexpr int columns = 30, rows = 12, top = 3;
  const std::uint16_t choices[] = {'a',           'b',        'c',        'd',      'e',
                                   'f',           'g',        ' ',        'a',      'b',
                                   key_left,      key_left,   key_right,  key_home, key_end,
                                   key_backspace, key_delete, key_delete, key_tab,  key_escape};
  std::mt19937 random(20240611);
  for (int run = 0; run < 300; ++run) {
    std::vector<std::uint16_t> keys(static_cast<std::size_t>(random() % 150));
    for (auto& key : keys) {
      key = choices[random() % std::size(choices)];
      if (key == key_escape && random() % 3 != 0) key = 'z';  // keep lines long
    }
    std::string shown;
    LineModel model;
    for (const auto key : keys) {
      model.apply(key);
      if (key < 0x100) {
        shown += static_cast<char>(key);
      } else {
        shown.append("<").append(std::to_string(key)).append(">");
      }
    }
    SCOPED_TRACE(shown);
    prompt_at(columns, rows, {0, top});
    for (const auto key : keys) memory_screen_keys({key});
    ASSERT_EQ(edit(""), model.text);
    std::string screen;
    for (int r = 0; r < rows; ++r) screen += screen_row(r);
    const std::string expected =
        std::string(static_cast<std::size_t>(columns * top), ' ') + "D>" + model.text;
    ASSERT_EQ(screen, padded(expected, columns * rows));
    const int end_row = top + (2 + static_cast<int>(model.text.size())) / columns;
    ASSERT_EQ(screen_cursor(), (Cell{0, end_row}));
  }
}

TEST_F(LineEditorTest, ScreenTooSmallForTheLineStillGivesTheLine) {
  // The line needs more rows than the screen has: its start goes above the top. The
  // screen's content is then beyond saving, but the line comes back whole and the
  // cursor stays on the screen.
  struct Case {
    int columns, rows;
    Cell prompt;
  };
  const Case screens[] = {{8, 3, {0, 2}}, {10, 4, {0, 0}}, {1, 1, {0, 0}}, {5, 2, {3, 1}}};
  const std::uint16_t choices[] = {'a',       'b',      'c',      'd',           key_left,
                                   key_right, key_home, key_end,  key_backspace, key_delete,
                                   key_tab,   key_up,   key_down, key_escape};
  std::mt19937 random(7);
  for (const Case& c : screens) {
    for (int run = 0; run < 50; ++run) {
      SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " run " << run);
      history_init();
      history_add(std::string(60, 'h').c_str());
      history_add("short");
      prompt_at(c.columns, c.rows, c.prompt);
      LineModel model;
      memory_screen_type(std::string(40, 'x'));
      for (int i = 0; i < 40; ++i) model.apply('x');
      for (int k = 0; k < 80; ++k) {
        auto key = choices[random() % std::size(choices)];
        if (key == key_up || key == key_down || (key == key_escape && random() % 4 != 0)) key = 'y';
        memory_screen_keys({key});
        model.apply(key);
      }
      EXPECT_EQ(edit(""), model.text);
      const Cell at = screen_cursor();
      EXPECT_TRUE(at.column >= 0 && at.column < c.columns && at.row >= 0 && at.row < c.rows);
    }
  }
}

// The prompt and the text as a fresh redraw shows them at a width, row by row.
std::vector<std::string> fresh_rows(const std::string& line, int columns) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at == 0 || at < line.size(); at += static_cast<std::size_t>(columns)) {
    rows.push_back(padded(line.substr(at, static_cast<std::size_t>(columns)), columns));
  }
  return rows;
}

// Checks a picture of the terminal against the line as it then stood (`line`, the
// prompt and the text, and the cursor `index` cells after the prompt's start): the
// cursor on the cell of its index, and the rows of the line that are on the screen
// as a fresh redraw at the screen's width has them, the prompt with the first. A
// line taller than the screen fills it, and what follows its end is blank; one that
// fits may have the position readout after its end.
void expect_line_shown(const platform::TerminalShot& shot, const std::string& line, std::size_t index) {
  const auto columns = static_cast<int>(shot.rows.front().size());
  const auto rows = static_cast<int>(shot.rows.size());
  const std::vector<std::string> fresh = fresh_rows(line, columns);
  const int p = static_cast<int>(index);
  const bool tall = line.size() / static_cast<std::size_t>(columns) + 1 > static_cast<std::size_t>(rows);
  SCOPED_TRACE(testing::Message() << testing::PrintToString(shot.rows) << " cursor " << shot.cursor.column
                                  << "," << shot.cursor.row);
  ASSERT_EQ(shot.cursor.column, p % columns);
  const int first = shot.cursor.row - p / columns;  // the screen row of the line's first row
  if (tall) {
    EXPECT_LE(first, 0) << "a line taller than the screen fills it";
  }
  for (int y = std::max(first, 0); y < rows; ++y) {
    const auto k = static_cast<std::size_t>(y - first);
    std::string expected = k < fresh.size() ? fresh[k] : std::string(static_cast<std::size_t>(columns), ' ');
    std::string shown = shot.rows[static_cast<std::size_t>(y)];
    if (!tall) {
      // The line's own cells only.
      const std::size_t cells =
          std::min(line.size() - std::min(line.size(), k * static_cast<std::size_t>(columns)),
                   static_cast<std::size_t>(columns));
      expected.resize(cells);
      shown.resize(cells);
    }
    EXPECT_EQ(shown, expected) << "row " << y;
  }
}

TEST_F(LineEditorTest, ALineTallerThanTheScreenShowsTheRowsOfTheCursor) {
  // 149 characters at 40 x 3 and 249 at 80 x 3 need four rows with the prompt: the
  // screen shows three of them, those of the cursor, the prompt whenever the first
  // is shown, and the character at the cursor's index under it, key after key.
  std::string sum;  // "10+11+...+59"
  for (int n = 10; n < 60; ++n) sum.append(n > 10 ? "+" : "").append(std::to_string(n));
  ASSERT_EQ(sum.size(), 149u);
  struct Case {
    int columns;
    std::string typed;
  };
  const Case cases[] = {{40, sum}, {80, std::string(249, '7')}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    history_init();
    history_add(c.typed.c_str());
    memory_screen_reset(c.columns, 3, {0, 0});
    platform::console_write("READY\r\n1+2\r\nD>");
    const std::string keys = c.typed + "<H>X<E>" + repeat("<L>", 45) + "<D>" + repeat("<R>", 50) + "<B>" +
                             repeat("<L>", 100) + "<H><R><L><D>" + "<X>1+2<X><U><H>" + repeat("<R>", 45) +
                             "Y<E><B><H><D>";
    queue(keys);
    memory_screen_keys({key_enter});
    line.bytes[0] = line_capacity;
    ASSERT_NE(read_line(line), nullptr);
    LineModel model;
    const std::vector<std::uint16_t> codes = keys_of(keys);
    const auto& shots = platform::terminal_shots();
    ASSERT_EQ(shots.size(), codes.size() + 1);
    for (std::size_t i = 0; i <= codes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "after key " << i);
      expect_line_shown(shots[i], "D>" + model.text, 2 + model.cursor);
      if (i < codes.size()) {
        if (codes[i] == key_up) {
          model.text = c.typed;
          model.cursor = c.typed.size();
        } else {
          model.apply(codes[i]);
        }
      }
    }
    EXPECT_EQ(std::string(line.text()), model.text);
  }
}

TEST_F(LineEditorTest, RecallOnAScreenTooSmallShowsThePromptAgain) {
  history_add("abc");
  prompt_at(6, 3, {0, 2});
  // 20 characters need four rows from the prompt: the line is shown as a view,
  // its start above the top; Esc empties it, and the recalled line stands after
  // the prompt on the top row.
  queue(std::string(20, 'x') + "<X><U>");
  EXPECT_EQ(edit(""), "abc");
  EXPECT_EQ(screen_row(0), "D>abc ");
  EXPECT_EQ(screen_row(1), "      ");
  EXPECT_EQ(screen_cursor(), (Cell{0, 0}));
}

}  // namespace
}  // namespace calc::editor

namespace calc::editor {
namespace {

using platform::memory_screen_queue_continue;
using platform::memory_screen_queue_resize;

std::vector<std::string> whole_screen(int rows) {
  std::vector<std::string> screen;
  screen.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) screen.push_back(screen_row(r));
  return screen;
}

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Checks what the terminal shows after a line was edited on it: the line exactly
// once, as a fresh redraw at the terminal's width has it, and no piece of it
// anywhere else. `above` is the earlier output, which must not have been erased
// where it still stands on the screen. A line taller than the screen shows as
// many of its rows as fit.
void expect_fresh_line(const std::string& line, const std::vector<std::string>& above) {
  const int columns = platform::screen_columns();
  const int rows = platform::screen_rows();
  const std::vector<std::string> fresh = fresh_rows(line, columns);
  std::vector<std::string> shown;
  shown.reserve(static_cast<std::size_t>(rows));
  for (int r = 0; r < rows; ++r) shown.push_back(platform::terminal_row(r));
  SCOPED_TRACE(testing::PrintToString(shown));
  if (fresh.size() > static_cast<std::size_t>(rows)) {
    const auto at = std::search(fresh.begin(), fresh.end(), shown.begin(), shown.end());
    EXPECT_NE(at, fresh.end()) << "the screen is no view of the line: " << testing::PrintToString(shown);
    return;
  }
  const auto first = std::find(shown.begin(), shown.end(), fresh.front());
  ASSERT_NE(first, shown.end()) << testing::PrintToString(shown);
  const auto start = static_cast<std::size_t>(first - shown.begin());
  for (std::size_t k = 0; k < fresh.size(); ++k) {
    ASSERT_LT(start + k, shown.size());
    EXPECT_EQ(shown[start + k], fresh[k]) << "row " << start + k;
  }
  std::vector<std::string> earlier;
  for (std::size_t r = 0; r < shown.size(); ++r) {
    if (r >= start && r < start + fresh.size()) continue;
    EXPECT_EQ(shown[r].find('+'), std::string::npos) << "a stale piece of the line on row " << r;
    // (A row the position readout was written over is left out.)
    if (r < start && !trimmed(shown[r]).empty() && shown[r].find('(') == std::string::npos) {
      earlier.push_back(trimmed(shown[r]));
    }
  }
  // In their order, none twice.
  auto next = above.begin();
  for (const std::string& row : earlier) {
    next = std::find(next, above.end(), row);
    ASSERT_NE(next, above.end()) << "earlier output out of place: " << row;
    ++next;
  }
}

TEST_F(LineEditorTest, AResizeShowsWhatAFreshRedrawWould) {
  // A line of three rows at width 20, under rows of earlier output, with the cursor
  // `lefts` places before its end; the window changes size, once or more, and one
  // more key is typed there. Whether the terminal cuts its rows or re-wraps them,
  // it then shows the line once, wrapped at the new width, and nothing of it
  // elsewhere; the earlier output stays where the terminal has it.
  using platform::Resizing;
  struct Case {
    Resizing resizing;
    std::vector<Cell> sizes;  // columns, rows
    int lefts;
    int earlier = 2;  // rows of earlier output
  };
  // clang-format off
  const Case cases[] = {
      {Resizing::cuts, {{14, 8}}, 2},
      {Resizing::cuts, {{14, 8}, {40, 8}}, 2},  // the first shows the terminal cuts
      {Resizing::cuts, {{30, 8}}, 30},
      {Resizing::cuts, {{12, 8}}, 44},
      {Resizing::cuts, {{20, 4}}, 2},
      {Resizing::cuts, {{20, 3}}, 2},
      {Resizing::cuts, {{9, 3}}, 2},   // taller than the screen
      {Resizing::cuts, {{14, 8}, {9, 3}, {20, 8}}, 10},
      {Resizing::reflows, {{14, 8}}, 2},
      {Resizing::reflows, {{40, 8}}, 2},
      {Resizing::reflows, {{17, 8}, {10, 8}}, 2},  // the first shows the terminal re-wraps
      {Resizing::reflows, {{13, 8}}, 20},
      {Resizing::reflows, {{33, 8}}, 44},
      {Resizing::reflows, {{20, 4}}, 2},
      {Resizing::reflows, {{9, 3}}, 2},
      {Resizing::reflows, {{40, 8}, {10, 8}, {20, 8}}, 2},
      {Resizing::reflows, {{17, 8}, {40, 8}}, 2, 12},  // earlier rows gone above the top
      {Resizing::reflows, {{17, 8}, {10, 8}}, 7, 12},
      // The line's end at the end of a row at the new width, the cursor after it.
      {Resizing::reflows, {{23, 8}}, 0},
      {Resizing::cuts, {{23, 8}}, 0},
  };
  // clang-format on
  const std::string typed = repeat("1+", 21) + "10";
  for (const Case& c : cases) {
    std::string sizes;
    for (const Cell size : c.sizes) {
      sizes.append(" ").append(std::to_string(size.column)).append("x").append(std::to_string(size.row));
    }
    SCOPED_TRACE(testing::Message() << (c.resizing == Resizing::cuts ? "cuts" : "reflows") << sizes << ", "
                                    << c.lefts << " left");
    memory_screen_reset(20, 8, {0, 0}, c.resizing);
    std::vector<std::string> above;
    for (int k = 0; k < c.earlier; ++k) {
      above.push_back(std::string("earlier").append(std::to_string(k)));
      platform::console_write(above.back() + "\r\n");
    }
    platform::console_write("D>");
    queue(typed + repeat("<L>", c.lefts));
    for (const Cell size : c.sizes) memory_screen_queue_resize(size.column, size.row);
    queue("5");
    std::string text = typed;
    text.insert(text.end() - c.lefts, '5');
    EXPECT_EQ(edit(""), text);
    expect_fresh_line("D>" + text, above);
  }
}

TEST_F(LineEditorTest, AFirstResizeThatCannotTellTheTerminalsApartKeepsTheEarlierOutput) {
  // 20 to 40 columns with the cursor 44 cells after the prompt: a terminal that cuts
  // and one that re-wraps would both have it in column 4, on this row, and the line
  // would start one row up or two. Nothing has shown yet which this terminal is:
  // the line is drawn anew from the lower of the two, and the rows above it stay.
  memory_screen_reset(20, 8, {0, 0}, platform::Resizing::cuts);
  platform::console_write("earlier\r\noutput\r\nD>");
  queue(repeat("1+", 21) + "10<L><L>");
  memory_screen_queue_resize(40, 8);
  queue("5");
  const std::string text = repeat("1+", 21) + "510";
  EXPECT_EQ(edit(""), text);
  EXPECT_EQ(platform::terminal_row(0), padded("earlier", 40));
  EXPECT_EQ(platform::terminal_row(1), padded("output", 40));
  EXPECT_EQ(platform::terminal_row(3), padded(("D>" + text).substr(0, 40), 40));
  EXPECT_EQ(platform::terminal_row(4), padded(("D>" + text).substr(40), 40));
}

TEST_F(LineEditorTest, WithoutAnAnswerAfterAResizeTheLineGoesOnAFreshRow) {
  // The terminal does not say where its cursor is: the line is drawn anew on the
  // row below the cursor, nothing above that being erased.
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("earlier\r\nD>");
  queue("1+2+3");
  memory_screen_keys({});
  platform::memory_screen_answers(false);
  memory_screen_queue_resize(30, 8);
  queue("+4");
  EXPECT_EQ(edit(""), "1+2+3+4");
  EXPECT_EQ(platform::terminal_row(0), padded("earlier", 30));
  EXPECT_EQ(platform::terminal_row(1), padded("D>1+2+3", 30));
  EXPECT_EQ(platform::terminal_row(2), padded("D>1+2+3+4", 30));
}

TEST_F(LineEditorTest, AResizeIsDrawnAnewInOneWrite) {
  // The query, then the line drawn anew and the second query that makes sure the
  // window stayed as it was, in one write: the screen never shows half a redraw.
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("D>");
  queue("1+2+3");
  memory_screen_queue_resize(30, 8);
  queue("4");
  EXPECT_EQ(edit(""), "1+2+34");
  EXPECT_EQ(memory_screen_writes(), (std::vector<std::string>{"D>", "1", "+", "2", "+", "3", "\x1b[6n",
                                                              "\r\x1b[JD>1+2+3\x1b[6n", "4", "\r"}));
  // Drawn anew to end at a row's end: the terminal is taken to the next row (a blank
  // at which it wraps, and "\r") before it is asked where its cursor is.
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("D>");
  queue("1+2+3+4+5+6+7");
  memory_screen_queue_resize(15, 8);
  queue("8");
  EXPECT_EQ(edit(""), "1+2+3+4+5+6+78");
  const auto& writes = memory_screen_writes();
  ASSERT_GE(writes.size(), 3u);
  EXPECT_EQ(writes[writes.size() - 3], "\r\x1b[JD>1+2+3+4+5+6+7 \r\x1b[6n");
}

TEST_F(LineEditorTest, AResizeSignalForTheSameSizeAsksNothing) {
  // A storm of resize signals that leave the size as it was costs no query and no
  // redraw: typing goes on as before.
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("D>");
  queue("12");
  for (int k = 0; k < 5; ++k) memory_screen_queue_resize(20, 8);
  queue("3");
  EXPECT_EQ(edit(""), "123");
  EXPECT_EQ(memory_screen_writes(), (std::vector<std::string>{"D>", "1", "2", "3", "\r"}));
}

TEST_F(LineEditorTest, AfterAHeightShrinkAtAnIdlePromptNothingScrolls) {
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("a\r\nb\r\nc\r\nd\r\ne\r\nf\r\nD>");
  memory_screen_queue_resize(20, 4);  // the rows go up: the prompt is now on row 3
  EXPECT_EQ(edit("1+2"), "1+2");
  EXPECT_EQ(whole_screen(4), (std::vector<std::string>{padded("d", 20), padded("e", 20), padded("f", 20),
                                                       padded("D>1+2", 20)}));
}

TEST_F(LineEditorTest, AfterAHeightOnlyResizeTheLineScrollsAtTheNewBottom) {
  // The prompt on row 5 of 8; the window loses its two bottom rows, so row 5 is the
  // last. The 18th character fills the new bottom-right cell: the screen scrolls,
  // and the readout gives the cursor's row and the new height.
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("a\r\nb\r\nc\r\nd\r\ne\r\nD>");
  memory_screen_queue_resize(20, 6);
  const std::string typed(18, '7');
  EXPECT_EQ(edit(typed), typed);
  EXPECT_EQ(whole_screen(6),
            (std::vector<std::string>{padded("b", 20), padded("c", 20), padded("d(00,05) 6", 20),
                                      padded("e", 20), "D>" + typed, padded("", 20)}));
}

TEST_F(LineEditorTest, AStopWhileALineIsEditedLeavesBelowIt) {
  // What the terminal would write if the program stopped while waiting for the key
  // after these: the cursor to column 0 of the row below the line's last row.
  struct Case {
    std::string_view keys;
    std::string_view leave;
  };
  // clang-format off
  const Case cases[] = {
      {"", "\r\n"},                                         // an empty line after the prompt
      {"12345678901", "\r\n"},                              // at the end of a wrapped line
      {"12345678901<L><L><L><L><L><L><L><L><L>", "\x1b[B\r\n"},  // inside it, a row up
      {"12345678", ""},                                     // the line fills its row: the cursor
                                                            // already stands on a fresh one
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    prompt_at(10, 6, {0, 0});
    edit(c.keys);
    EXPECT_EQ(platform::memory_screen_leave(), c.leave);
  }
}

TEST_F(LineEditorTest, AResizeKeepsTheKeysAndTheLineState) {
  // Recall stays as it was, the cursor stays at its index, and typing goes on.
  history_add("older");
  history_add("newest");
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("D>");
  queue("<U><H><R>");
  memory_screen_queue_resize(10, 8);
  queue("x");
  EXPECT_EQ(edit(""), "nxewest");
  EXPECT_EQ(screen_row(0), "D>nxewest ");

  history_init();
  history_add("older");
  history_add("newest");
  memory_screen_reset(20, 8, {0, 0});
  platform::console_write("D>");
  queue("<U>");
  memory_screen_queue_resize(10, 8);
  queue("<U>");
  EXPECT_EQ(edit(""), "older");
}

TEST_F(LineEditorTest, AfterContinueThePromptAndLineStandOnAFreshRow) {
  struct Case {
    std::string_view what;
    Cell cursor;  // where the cursor stands when the program goes on
    int start;    // the row the line is drawn on again
  };
  // clang-format off
  const Case cases[] = {
      {"below the shell's messages", {0, 4}, 4},
      {"the shell left the cursor inside a row", {7, 4}, 5},
      {"nothing moved the cursor: below the line", {4, 0}, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory_screen_reset(20, 8, {0, 0});
    platform::console_write("D>");
    queue("1+" + std::string(20, '1') + "<L><L><L><L><L><L><L><L><L><L><L><L><L><L><L><L><L><L><L><L>");
    memory_screen_queue_continue(c.cursor);
    queue("2+");  // lands at the cursor's index
    EXPECT_EQ(edit(""), "1+2+" + std::string(20, '1'));
    const std::string drawn = "D>1+2+" + std::string(20, '1');
    EXPECT_EQ(screen_row(c.start), drawn.substr(0, 20));
    EXPECT_EQ(screen_row(c.start + 1), padded(drawn.substr(20), 20));
    EXPECT_EQ(screen_row(c.start + 2), padded("", 20));
  }
}

}  // namespace
}  // namespace calc::editor
