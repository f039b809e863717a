// Teletype: the console's rules on the screen model, and the bytes that bring a
// real terminal, which defers the wrap at the right edge, to the same screen.
#include "platform/teletype.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace calc::platform {
namespace {

std::string row_of(const Teletype& tty, int row) {
  std::string text;
  for (int column = 0; column < tty.columns; ++column) text += teletype_char(tty, {column, row});
  return text;
}

// Puts the bytes, then settles a pending wrap as the screen does before it writes.
std::string put_all(Teletype& tty, std::string_view bytes) {
  AppendBuffer out;
  for (const char c : bytes) teletype_put(tty, c, out);
  teletype_settle(tty, out);
  return std::string(out.view());
}

TEST(Teletype, WritesOnTheModelAndWhatTheTerminalIsSent) {
  struct Case {
    Cell from;
    std::string_view written;
    std::string_view sent;
    Cell cursor;
    std::vector<std::string> rows;
  };
  // A 6 x 3 screen whose rows start as "000000", "111111", "222222" where a case
  // needs them (the rows below show the result). The terminal wraps by itself at
  // the character after the last column; where none comes, it is sent the one the
  // model has in the next row's first cell, and "\r" back.
  // clang-format off
  const Case cases[] = {
      {{0, 0}, "ab", "ab", {2, 0}, {"ab0000", "111111", "222222"}},
      {{2, 0}, "wxyz", "wxyz1\r", {0, 1}, {"00wxyz", "111111", "222222"}},
      {{4, 2}, "ab", "ab \r", {0, 2}, {"111111", "2222ab", "      "}},  // bottom right
      {{4, 2}, "abc", "abc", {1, 2}, {"111111", "2222ab", "c     "}},
      {{4, 1}, "ab\r", "ab2\r", {0, 2}, {"000000", "1111ab", "222222"}},  // the CR brings it back
      {{4, 1}, "ab\n", "ab2\r\n", {0, 2}, {"1111ab", "222222", "      "}},
      {{3, 1}, "\r", "\r", {0, 1}, {"000000", "111111", "222222"}},
      {{3, 1}, "\n", "\n", {3, 2}, {"000000", "111111", "222222"}},
      {{3, 2}, "\n", "\n", {3, 2}, {"111111", "222222", "      "}},
      {{3, 0}, "\b\bq", "\b\bq", {2, 0}, {"0q0000", "111111", "222222"}},
      {{0, 0}, "\b", "", {0, 0}, {"000000", "111111", "222222"}},
      {{0, 0}, "a\tb", "a     b", {1, 1}, {"a     ", "b11111", "222222"}},
      {{0, 0}, "\a", "\a", {0, 0}, {"000000", "111111", "222222"}},
      // No other control reaches the terminal, so no escape sequence is ever sent.
      {{0, 0}, "\x1b[2J\x01\x7f", "[2J", {3, 0}, {"[2J000", "111111", "222222"}},
      // UTF-8: a wide character takes two cells, also when it must go to the next row.
      {{0, 0}, "\xef\xbd\x9e!", "\xef\xbd\x9e!", {3, 0}, {"\xef !000", "111111", "222222"}},
      {{5, 0}, "\xef\xbd\x9e", " \xef\xbd\x9e", {2, 1}, {"00000 ", "\xef 1111", "222222"}},
      {{0, 0}, "\xc3\xa9", "\xc3\xa9", {1, 0}, {"\xc3" "00000", "111111", "222222"}},
      // Bytes that make no character take a cell each.
      {{0, 0}, "\x81\x60", "\x81\x60", {2, 0}, {"\x81`0000", "111111", "222222"}},
      {{0, 0}, "\xe3\x81x", "\xe3\x81x", {3, 0}, {"\xe3\x81x000", "111111", "222222"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.written)));
    // The rows written on a screen one row taller, then its bottom row cut off.
    Teletype tty;
    teletype_reset(tty, 6, 4, {0, 0}, /*keep_cells=*/true);
    put_all(tty, "000000111111222222");
    AppendBuffer ignored;
    teletype_move(tty, {0, 0}, ignored);
    teletype_resize(tty, 6, 3);
    teletype_move(tty, c.from, ignored);
    EXPECT_EQ(put_all(tty, c.written), c.sent);
    EXPECT_EQ(tty.cursor, c.cursor);
    for (int r = 0; r < 3; ++r) EXPECT_EQ(row_of(tty, r), c.rows[static_cast<std::size_t>(r)]);
  }
}

TEST(Teletype, AConsoleThatDoesNotWrapIsSentTheLineBreak) {
  struct Case {
    Cell from;
    std::string_view written;
    std::string_view sent;
    Cell cursor;
  };
  // clang-format off
  const Case cases[] = {
      {{2, 0}, "wxyz", "wxyz\r\n", {0, 1}},
      {{4, 2}, "abc", "ab\r\nc", {1, 2}},
      {{4, 1}, "ab\r", "ab\r\n\r", {0, 2}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.written)));
    Teletype tty;
    teletype_reset(tty, 6, 3, c.from, /*keep_cells=*/true);
    tty.wrap = WrapBytes::line_break;
    EXPECT_EQ(put_all(tty, c.written), c.sent);
    EXPECT_EQ(tty.cursor, c.cursor);
  }
}

TEST(Teletype, AHeldWrapLeavesTheCharacterLastOnItsRow) {
  // The bottom-right cell written and the wrap held: no scroll, the cursor at
  // column 0 of the bottom row; elsewhere the cursor stays on the character's row.
  for (const WrapBytes wrap : {WrapBytes::deferred, WrapBytes::line_break}) {
    Teletype tty;
    teletype_reset(tty, 4, 2, {0, 0}, /*keep_cells=*/true);
    tty.wrap = wrap;
    AppendBuffer out;
    teletype_write(tty, "abcdefgh", 8, out);
    teletype_hold_wrap(tty, out);
    EXPECT_EQ(out.view(), wrap == WrapBytes::deferred ? "abcdefgh\r" : "abcd\r\nefgh\r");
    EXPECT_EQ(tty.cursor, (Cell{0, 1}));
    EXPECT_EQ(row_of(tty, 0), "abcd");
    EXPECT_EQ(row_of(tty, 1), "efgh");
    out.clear();
    teletype_move(tty, {0, 0}, out);
    teletype_write(tty, "wxyz", 4, out);
    teletype_hold_wrap(tty, out);
    EXPECT_EQ(tty.cursor, (Cell{0, 0}));
    EXPECT_EQ(out.view(), "\x1b[Awxyz\r");
    out.clear();
    teletype_hold_wrap(tty, out);  // no wrap pending: nothing
    EXPECT_EQ(out.view(), "");
  }
}

TEST(Teletype, CursorMotionIsRelativeAndWritesNothingInPlace) {
  struct Case {
    Cell from, to;
    std::string_view sent;
    Cell cursor;
  };
  // clang-format off
  const Case cases[] = {
      {{5, 3}, {5, 3}, "", {5, 3}},
      {{5, 3}, {4, 3}, "\b", {4, 3}},
      {{5, 3}, {0, 3}, "\r", {0, 3}},
      {{5, 3}, {1, 3}, "\x1b[4D", {1, 3}},
      {{5, 3}, {6, 3}, "\x1b[C", {6, 3}},
      {{5, 3}, {17, 3}, "\x1b[12C", {17, 3}},
      {{5, 3}, {5, 2}, "\x1b[A", {5, 2}},
      {{5, 3}, {5, 0}, "\x1b[3A", {5, 0}},
      {{5, 3}, {8, 4}, "\x1b[B\x1b[3C", {8, 4}},
      {{5, 3}, {0, 1}, "\x1b[2A\r", {0, 1}},
      {{5, 3}, {19, 2}, "\x1b[A\x1b[14C", {19, 2}},
      {{5, 3}, {-4, -9}, "\x1b[3A\r", {0, 0}},   // taken onto the screen
      {{5, 3}, {25, 30}, "\x1b[B\x1b[14C", {19, 4}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.column << "," << c.to.row);
    Teletype tty;
    teletype_reset(tty, 20, 5, c.from, false);
    AppendBuffer out;
    teletype_move(tty, c.to, out);
    EXPECT_EQ(out.view(), c.sent);
    EXPECT_EQ(tty.cursor, c.cursor);
  }
}

TEST(Teletype, ResizeKeepsCellsAndTakesTheCursorOntoTheScreen) {
  Teletype tty;
  teletype_reset(tty, 4, 2, {0, 0}, true);
  put_all(tty, "abcdef");
  teletype_resize(tty, 3, 3);
  EXPECT_EQ(row_of(tty, 0), "abc");
  EXPECT_EQ(row_of(tty, 1), "ef ");
  EXPECT_EQ(tty.cursor, (Cell{2, 1}));
  teletype_resize(tty, 0, 0);  // a terminal that tells no size still has one cell
  EXPECT_EQ(tty.columns, 1);
  EXPECT_EQ(tty.cursor, (Cell{0, 0}));
}

TEST(Teletype, LowerScreenTakesTheTopRowsAwayToKeepTheCursorRow) {
  Teletype tty;
  teletype_reset(tty, 3, 4, {0, 0}, true);
  put_all(tty, "a\r\nb\r\nc\r\nd");
  teletype_resize(tty, 3, 2);
  EXPECT_EQ(row_of(tty, 0), "c  ");
  EXPECT_EQ(row_of(tty, 1), "d  ");
  EXPECT_EQ(tty.cursor, (Cell{1, 1}));
  // With the cursor high enough, the bottom rows go instead.
  teletype_reset(tty, 3, 4, {0, 0}, true);
  put_all(tty, "a\r\nb");
  teletype_resize(tty, 3, 2);
  EXPECT_EQ(row_of(tty, 0), "a  ");
  EXPECT_EQ(tty.cursor, (Cell{1, 1}));
}

TEST(Teletype, AHugeScreenKeepsTheRowsWrittenLastInFixedRoom) {
  Teletype tty;
  teletype_reset(tty, 65535, 65535, {0, 65000}, true);
  const std::size_t room = static_cast<std::size_t>(screen_kept_rows) * screen_kept_columns;
  EXPECT_LE(tty.cells.size(), room);
  AppendBuffer out;
  put_all(tty, "D>1+2");
  EXPECT_EQ(teletype_char(tty, {0, 65000}), 'D');
  EXPECT_EQ(teletype_char(tty, {4, 65000}), '2');
  // The bottom row's line feed scrolls: what was written moves up with the rows.
  teletype_move(tty, {0, 65534}, out);
  put_all(tty, "last\r\n");
  EXPECT_EQ(teletype_char(tty, {0, 64999}), 'D');
  EXPECT_EQ(teletype_char(tty, {0, 65533}), 'l');
  EXPECT_EQ(teletype_char(tty, {0, 65534}), ' ');
  // A row written into once more than the slots hold forgets the earliest of them;
  // a column beyond the kept ones is never kept, but the cursor passes it as usual.
  for (int row = 0; row <= screen_kept_rows; ++row) {
    teletype_move(tty, {0, row}, out);
    teletype_put(tty, static_cast<char>('a' + row % 26), out);
  }
  EXPECT_EQ(teletype_char(tty, {0, 0}), ' ');
  EXPECT_EQ(teletype_char(tty, {0, 1}), 'b');
  EXPECT_EQ(teletype_char(tty, {0, screen_kept_rows}), static_cast<char>('a' + screen_kept_rows % 26));
  teletype_move(tty, {screen_kept_columns, 1}, out);
  put_all(tty, "xy");
  EXPECT_EQ(teletype_char(tty, {screen_kept_columns, 1}), ' ');
  EXPECT_EQ(tty.cursor, (Cell{screen_kept_columns + 2, 1}));
  // Resized to another huge size: still in the same room, the cursor's row kept.
  teletype_resize(tty, 65534, 65535);
  EXPECT_LE(tty.cells.size(), room);
  EXPECT_EQ(teletype_char(tty, {0, 1}), 'b');
}

TEST(Teletype, EraseBelowBlanksFromTheCursorOn) {
  Teletype tty;
  teletype_reset(tty, 3, 3, {0, 0}, true);
  put_all(tty, "abcdefgh");
  AppendBuffer out;
  teletype_move(tty, {1, 1}, out);
  out.clear();
  teletype_erase_below(tty, out);
  EXPECT_EQ(out.view(), "\x1b[J");
  EXPECT_EQ(row_of(tty, 0), "abc");
  EXPECT_EQ(row_of(tty, 1), "d  ");
  EXPECT_EQ(row_of(tty, 2), "   ");
  EXPECT_EQ(tty.cursor, (Cell{1, 1}));
}

// A terminal as xterm behaves: a character in the last column leaves the cursor
// there with the wrap pending, the next character wraps first; CR, BS and cursor
// motion clear the pending wrap.
struct Terminal {
  int columns, rows;
  std::vector<std::string> cells;
  std::vector<bool> joined;  // the terminal's own wrap took the row on to the next
  Cell cursor{};
  bool wrap_pending = false;

  Terminal(int c, int r, Cell at)
      : columns(c),
        rows(r),
        cells(static_cast<std::size_t>(r), std::string(static_cast<std::size_t>(c), ' ')),
        joined(static_cast<std::size_t>(r), false),
        cursor(at) {}

  void line_feed() {
    if (cursor.row < rows - 1) {
      ++cursor.row;
    } else {
      cells.erase(cells.begin());
      cells.emplace_back(static_cast<std::size_t>(columns), ' ');
      joined.erase(joined.begin());
      joined.push_back(false);
    }
  }
  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\x1b') {
        ASSERT_EQ(bytes[++i], '[');
        int n = 0;
        bool any = false;
        while (bytes[++i] >= '0' && bytes[i] <= '9') {
          n = n * 10 + (bytes[i] - '0');
          any = true;
        }
        if (!any) n = 1;
        switch (bytes[i]) {
          case 'A': cursor.row = std::max(0, cursor.row - n); break;
          case 'B': cursor.row = std::min(rows - 1, cursor.row + n); break;
          case 'C': cursor.column = std::min(columns - 1, cursor.column + n); break;
          case 'D': cursor.column = std::max(0, cursor.column - n); break;
          default: FAIL() << "unexpected sequence end " << bytes[i];
        }
        wrap_pending = false;
      } else if (c == '\r') {
        cursor.column = 0;
        wrap_pending = false;
      } else if (c == '\n') {
        line_feed();
      } else if (c == '\b') {
        if (cursor.column > 0) --cursor.column;
        wrap_pending = false;
      } else {
        if (wrap_pending) {
          joined[static_cast<std::size_t>(cursor.row)] = true;
          cursor.column = 0;
          line_feed();
          wrap_pending = false;
        }
        cells[static_cast<std::size_t>(cursor.row)][static_cast<std::size_t>(cursor.column)] = c;
        if (cursor.column == columns - 1) {
          wrap_pending = true;
        } else {
          ++cursor.column;
        }
      }
    }
  }
};

int pick(std::mt19937& random, int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

TEST(Teletype, ATerminalThatDefersTheWrapShowsTheSameScreen) {
  std::mt19937 random(42);
  for (int run = 0; run < 200; ++run) {
    SCOPED_TRACE(run);
    const int columns = 1 + pick(random, 12);
    const int rows = 1 + pick(random, 5);
    const Cell start{pick(random, columns), pick(random, rows)};
    Teletype tty;
    teletype_reset(tty, columns, rows, start, true);
    Terminal terminal(columns, rows, start);
    for (int step = 0; step < 60; ++step) {
      AppendBuffer out;
      const int what = pick(random, 11);
      if (what < 6) {
        teletype_put(tty, static_cast<char>('a' + pick(random, 26)), out);
        if (pick(random, 4) == 0) teletype_hold_wrap(tty, out);
      } else if (what == 10) {
        teletype_settle(tty, out);  // as before a wait for input
      } else if (what == 6) {
        teletype_put(tty, '\r', out);
      } else if (what == 7) {
        teletype_put(tty, '\n', out);
      } else {
        teletype_move(tty, {pick(random, 14) - 1, pick(random, 7) - 1}, out);
      }
      terminal.feed(out.view());
      // The model may be a wrap ahead of the terminal, until it needs it.
      if (tty.pending == PendingWrap::none) {
        ASSERT_EQ(terminal.cursor, tty.cursor) << "step " << step;
        ASSERT_FALSE(terminal.wrap_pending);
      } else {
        ASSERT_TRUE(terminal.wrap_pending);
        ASSERT_EQ(terminal.cursor.column, columns - 1);
      }
    }
    AppendBuffer out;
    teletype_settle(tty, out);
    terminal.feed(out.view());
    EXPECT_EQ(terminal.cursor, tty.cursor);
    for (int r = 0; r < rows; ++r) EXPECT_EQ(terminal.cells[static_cast<std::size_t>(r)], row_of(tty, r));
  }
}

TEST(Teletype, ALongLineStaysOneWrappedLineOnTheTerminal) {
  // The rows of a line are joined by the terminal's own wrap, also where the line
  // ends in a last column and the model needs the wrap at once: no line break
  // inside it, so a terminal that re-wraps lines on a resize takes it as one.
  for (const int length : {9, 10, 11, 20}) {
    SCOPED_TRACE(length);
    Teletype tty;
    teletype_reset(tty, 10, 4, {0, 0}, /*keep_cells=*/true);
    Terminal terminal(10, 4, {0, 0});
    AppendBuffer out;
    teletype_write(tty, std::string(static_cast<std::size_t>(length), 'x').data(),
                   static_cast<std::size_t>(length), out);
    teletype_move(tty, {3, 0}, out);  // cursor motion needs the wrap settled first
    terminal.feed(out.view());
    EXPECT_EQ(out.view().find('\n'), std::string_view::npos);
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(terminal.joined[static_cast<std::size_t>(r)], length >= 10 * (r + 1)) << "row " << r;
    }
    EXPECT_EQ(terminal.cursor, (Cell{3, 0}));
  }
}

}  // namespace
}  // namespace calc::platform
