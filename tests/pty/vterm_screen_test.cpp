// velmora on a pseudo-terminal whose other side is a terminal emulator that does not
// reflow its rows on a resize (libvterm): the whole screen after a resize while a
// line of three rows is edited, after a height shrink at an idle prompt, and after
// stop and continue. The emulator answers the cursor position query itself.
#include <vterm.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "terminal.h"

namespace {

using namespace pty_test;

class Emulator {
 public:
  Emulator(int columns, int rows)
      : vt_(make_vterm(rows, columns, this)),
        terminal_(static_cast<unsigned short>(columns), static_cast<unsigned short>(rows), 0,
                  [this](std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }) {
    // Answers given while the program started, before the terminal could take them.
    started_ = true;
    if (!early_replies_.empty()) terminal_.send(early_replies_);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  Terminal& terminal() { return terminal_; }

  // The emulator takes the new size first, then the pseudo-terminal, which signals
  // velmora.
  void resize(int columns, int rows) {
    vterm_set_size(vt_, rows, columns);
    terminal_.resize(static_cast<unsigned short>(columns), static_cast<unsigned short>(rows));
  }

  // Each row, trailing blanks dropped, and the cursor as "column,row".
  std::vector<std::string> screen() const {
    int rows = 0;
    int columns = 0;
    vterm_get_size(vt_, &rows, &columns);
    std::vector<std::string> shown;
    for (int r = 0; r < rows; ++r) {
      std::string row;
      for (int c = 0; c < columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{r, c}, &cell);
        row += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
      }
      row.erase(row.find_last_not_of(' ') + 1);
      shown.push_back(row);
    }
    VTermPos at{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &at);
    shown.push_back(std::to_string(at.col) + "," + std::to_string(at.row));
    return shown;
  }

  // Reads velmora's output until the screen shows `expected` (its rows, then the
  // cursor), for at most 5 s.
  void expect_screen(const std::vector<std::string>& expected) {
    for (int i = 0; i < 500 && screen() != expected; ++i) terminal_.pump(10);
    EXPECT_EQ(screen(), expected);
  }

 private:
  // The emulator, ready to answer queries from the first byte the program writes.
  static VTerm* make_vterm(int rows, int columns, Emulator* self) {
    VTerm* vt = vterm_new(rows, columns);
    vterm_set_utf8(vt, 1);
    self->screen_ = vterm_obtain_screen(vt);
    vterm_screen_reset(self->screen_, 1);
    vterm_output_set_callback(vt, &Emulator::reply, self);
    return vt;
  }

  static void reply(const char* bytes, size_t size, void* self) {
    auto* e = static_cast<Emulator*>(self);
    if (e->started_) {
      e->terminal_.send(std::string_view(bytes, size));
    } else {
      e->early_replies_.append(bytes, size);
    }
  }

  VTermScreen* screen_ = nullptr;
  bool started_ = false;
  std::string early_replies_;
  VTerm* vt_;
  Terminal terminal_;
};

// Rows of `width` cells from `text`, the last one as long as what is left.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> rows;
  for (std::size_t at = 0; at < text.size(); at += width) rows.push_back(text.substr(at, width));
  return rows;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(" \r\n") + 1);
  return row;
}

std::string repeat(std::string_view text, int n) {
  std::string all;
  for (int i = 0; i < n; ++i) all += text;
  return all;
}

TEST(NonReflowingTerminal, AResizeWhileALineOfThreeRowsIsEdited) {
  // At 40 x 10, after one result, 1+ 49 times and then 10 fill three rows; Left
  // twice; the window changes; Home and 5. Enter gives the sum of what the line
  // holds: 51 + 48 + 10.
  const std::string typed = repeat("1+", 49) + "10";
  const std::string line = "D>5" + typed;
  const std::string result = trimmed(result_line(3));
  struct Case {
    int columns, rows;
    std::vector<std::string> screen;
  };
  // clang-format off
  const Case cases[] = {
      // Narrower: the rows keep their places, cut at the right edge.
      {30, 10, std::vector<std::string>{"READY", "D>1+2", result.substr(0, 30)} + wrapped(line, 30) +
                   std::vector<std::string>{"", "", "", "3,3"}},
      // Wider: the line takes two rows; nothing stays of its third.
      {60, 10, std::vector<std::string>{"READY", "D>1+2", result} + wrapped(line, 60) +
                   std::vector<std::string>{"", "", "", "", "", "3,3"}},
      // Lower: the top row goes, to keep the cursor's row on the screen.
      {40, 5, std::vector<std::string>{"D>1+2", result} + wrapped(line, 40) + std::vector<std::string>{"3,2"}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows);
    Emulator e(40, 10);
    Terminal& t = e.terminal();
    ASSERT_TRUE(t.started());
    t.wait_for("READY\r\nD>");
    t.send("1+2\r");
    t.wait_for(result_line(3) + "D>");
    t.send(typed);
    t.wait_for("10");
    t.send("\x1b[D\x1b[D");
    e.expect_screen(std::vector<std::string>{"READY", "D>1+2", result} + wrapped("D>" + typed, 40) +
                    std::vector<std::string>{"", "", "", "", "20,5"});
    e.resize(c.columns, c.rows);
    t.send("\x1b[H5");
    e.expect_screen(c.screen);
    t.send("\r");
    t.wait_for(" 109 (0x0000");  // the result line may wrap on the narrower screen
    t.send("quit\r");
    EXPECT_EQ(t.wait_exit(), 0);
  }
}

TEST(NonReflowingTerminal, AHeightShrinkWhileALongLineIsEditedLowOnTheScreen) {
  // 80 x 25 with eight results above: the line takes rows 17 and 18. At 10 rows the
  // terminal moves the rows up by nine; Home and 5 then show the line where it now
  // stands, with no position readout over the results.
  Emulator e(80, 25);
  Terminal& t = e.terminal();
  ASSERT_TRUE(t.started());
  t.wait_for("READY\r\nD>");
  std::vector<std::string> rows = {"READY"};
  for (int n = 1; n <= 8; ++n) {
    t.send(std::to_string(n) + "\r");
    rows.push_back("D>" + std::to_string(n));
    rows.push_back(trimmed(result_line(n)));
  }
  t.wait_for(result_line(8) + "D>");
  const std::string typed = repeat("1+", 49) + "10";
  t.send(typed + "\x1b[D\x1b[D");
  e.expect_screen(rows + wrapped("D>" + typed, 80) + std::vector<std::string>(6, "") +
                  std::vector<std::string>{"20,18"});
  e.resize(80, 10);
  t.send("\x1b[H5");
  e.expect_screen(std::vector<std::string>(rows.begin() + 9, rows.end()) + wrapped("D>5" + typed, 80) +
                  std::vector<std::string>{"3,8"});
  t.send("\r");
  t.wait_for(result_line(109));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(NonReflowingTerminal, AHeightShrinkAtAnIdlePromptScrollsNothing) {
  Emulator e(40, 10);
  Terminal& t = e.terminal();
  ASSERT_TRUE(t.started());
  t.wait_for("READY\r\nD>");
  for (const char* n : {"1\r", "2\r", "3\r"}) t.send(n);
  t.wait_for(result_line(3) + "D>");
  e.resize(40, 5);
  t.send("1+2");
  const std::vector<std::string> rows = {
      "READY", "D>1", trimmed(result_line(1)), "D>2", trimmed(result_line(2)), "D>3", trimmed(result_line(3)),
      "D>1+2"};
  // The bottom five rows, with no position readout among them.
  e.expect_screen(std::vector<std::string>(rows.end() - 5, rows.end()) + std::vector<std::string>{"5,4"});
  t.send("\r");
  t.wait_for(result_line(3));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(NonReflowingTerminal, StopAndContinueDrawTheLineOnAFreshRow) {
  Emulator e(40, 10);
  Terminal& t = e.terminal();
  ASSERT_TRUE(t.started());
  t.wait_for("READY\r\nD>");
  t.send(repeat("2+", 25) + "2\x1b[D");
  t.wait_for("2\b");
  ::kill(t.pid(), SIGSTOP);
  ASSERT_TRUE(t.wait_until_stopped());
  ::kill(t.pid(), SIGCONT);
  // Nothing was written meanwhile: the line is drawn again below itself, the cursor
  // at its place, and the next key lands there.
  const std::string line = "D>" + repeat("2+", 25) + "2";
  e.expect_screen(std::vector<std::string>{"READY"} + wrapped(line, 40) + wrapped(line, 40) +
                  std::vector<std::string>{"", "", "", "", "", "12,4"});
  t.send("1\r");
  t.wait_for(result_line(62));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
