// tests/support/memory_terminal.cpp: platform/terminal.h over a queue, a record and,
// on a live memory screen, an emulated terminal.
#include "tests/support/memory_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "platform/output.h"
#include "platform/terminal.h"

namespace calc::platform {
namespace {

// One queued piece of input.
struct Entry {
  TerminalInput what = TerminalInput::keys;
  std::uint16_t key = 0;  // keys: the key
  std::string bytes;      // bytes: what the read gives
  Cell size_or_cursor{};  // resized: the new size; continued: the cursor
};

// A terminal as the screen's bytes drive it: it wraps at its next character after
// the last column, and remembers which rows it joined that way; rows scrolled off
// the top are kept above the screen, as a terminal's history.
struct Emulator {
  struct Row {
    std::string cells;
    bool wrapped = false;  // the terminal's own wrap joins it to the row below
  };
  int columns = 80;
  int rows = 25;
  Resizing resizing = Resizing::cuts;
  std::vector<Row> history;
  std::vector<Row> screen;
  Cell cursor{};
  bool wrap_pending = false;  // a character went into the last column
  enum class Parse : std::uint8_t { ground, escape, control } parse = Parse::ground;
  std::string parameters;

  Row blank() const { return {std::string(static_cast<std::size_t>(columns), ' '), false}; }

  void reset(int new_columns, int new_rows, Cell at, Resizing how) {
    columns = new_columns;
    rows = new_rows;
    resizing = how;
    history.clear();
    screen.assign(static_cast<std::size_t>(rows), blank());
    cursor = at;
    wrap_pending = false;
    parse = Parse::ground;
  }

  Row& row_at(int r) { return screen[static_cast<std::size_t>(r)]; }

  void line_feed() {
    if (cursor.row < rows - 1) {
      ++cursor.row;
      return;
    }
    history.push_back(screen.front());
    screen.erase(screen.begin());
    screen.push_back(blank());
  }

  void put(char c) {
    if (wrap_pending) {
      row_at(cursor.row).wrapped = true;
      cursor.column = 0;
      line_feed();
      wrap_pending = false;
    }
    row_at(cursor.row).cells[static_cast<std::size_t>(cursor.column)] = c;
    if (cursor.column == columns - 1) {
      wrap_pending = true;
    } else {
      ++cursor.column;
    }
  }

  void erase_below() {
    Row& row = row_at(cursor.row);
    std::fill(row.cells.begin() + cursor.column, row.cells.end(), ' ');
    row.wrapped = false;
    for (int r = cursor.row + 1; r < rows; ++r) row_at(r) = blank();
  }

  // A control sequence has ended with `final_byte`. Gives the answer to the
  // cursor query, if it was one.
  bool control(char final_byte) {
    const int n = parameters.empty() ? 1 : std::stoi(parameters);
    if (final_byte == 'n') return parameters == "6";  // the cursor stays, a pending wrap too
    wrap_pending = false;
    switch (final_byte) {
      case 'A': cursor.row = std::max(cursor.row - n, 0); break;
      case 'B': cursor.row = std::min(cursor.row + n, rows - 1); break;
      case 'C': cursor.column = std::min(cursor.column + n, columns - 1); break;
      case 'D': cursor.column = std::max(cursor.column - n, 0); break;
      case 'J': erase_below(); break;
      default: ADD_FAILURE() << "a control sequence the terminal does not know: " << parameters << final_byte;
    }
    return false;
  }

  // Takes the bytes; the number of cursor queries among them.
  int write(std::string_view bytes) {
    int queries = 0;
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      switch (parse) {
        case Parse::ground:
          if (b == 0x1B) {
            parse = Parse::escape;
          } else if (b == '\r') {
            cursor.column = 0;
            wrap_pending = false;
          } else if (b == '\n') {
            line_feed();
            wrap_pending = false;
          } else if (b == '\b') {
            wrap_pending = false;
            cursor.column = std::max(cursor.column - 1, 0);
          } else if (b >= 0x20 && b != 0x7F && (b & 0xC0) != 0x80) {
            put(b < 0x80 ? c : '?');  // a UTF-8 character takes one cell, at its first byte
          } else if (b < 0x20 && b != '\a') {
            ADD_FAILURE() << "the terminal was sent the control byte " << static_cast<int>(b);
          }
          break;
        case Parse::escape:
          if (b != '[') ADD_FAILURE() << "the terminal was sent ESC " << c;
          parse = b == '[' ? Parse::control : Parse::ground;
          parameters.clear();
          break;
        case Parse::control:
          if (b >= 0x30 && b <= 0x3F) {
            parameters += c;
          } else {
            parse = Parse::ground;
            if (control(c)) ++queries;
          }
          break;
      }
    }
    return queries;
  }

  void resize(int new_columns, int new_rows) {
    if (resizing == Resizing::reflows && new_columns != columns) {
      reflow(new_columns, new_rows);
      return;
    }
    for (Row& row : screen) {
      row.cells.resize(static_cast<std::size_t>(new_columns), ' ');
      if (new_columns != columns) row.wrapped = false;
    }
    columns = new_columns;
    // The rows go up when the cursor's row would be below the new bottom.
    const int up = std::max(cursor.row - (new_rows - 1), 0);
    history.insert(history.end(), screen.begin(), screen.begin() + up);
    screen.erase(screen.begin(), screen.begin() + up);
    cursor.row -= up;
    rows = new_rows;
    screen.resize(static_cast<std::size_t>(rows), blank());
    cursor.column = std::min(cursor.column, columns - 1);
    wrap_pending = false;
  }

  // The history and the screen as lines, each wrapped row joined to the next, are
  // wrapped anew at the new width; the cursor keeps its place in its line.
  void reflow(int new_columns, int new_rows) {
    std::vector<Row> all = history;
    all.insert(all.end(), screen.begin(), screen.end());
    const std::size_t cursor_index = history.size() + static_cast<std::size_t>(cursor.row);
    std::vector<Row> rewrapped;
    std::size_t new_cursor = 0;
    bool pending_after = false;
    for (std::size_t first = 0; first < all.size();) {
      std::size_t last = first;
      while (last + 1 < all.size() && all[last].wrapped) ++last;
      std::string text;
      for (std::size_t r = first; r <= last; ++r) text += all[r].cells;
      text.erase(text.find_last_not_of(' ') + 1);
      std::size_t needed = std::max<std::size_t>(
          (text.size() + static_cast<std::size_t>(new_columns) - 1) / static_cast<std::size_t>(new_columns),
          1);
      const auto width = static_cast<std::size_t>(new_columns);
      std::size_t offset = 0;
      const bool has_cursor = cursor_index >= first && cursor_index <= last;
      // A cursor just after the line's last character, at a row's end, stays there
      // with the wrap pending (as tmux keeps it), not at the start of a row below.
      bool at_row_end = false;
      if (has_cursor) {
        offset = (cursor_index - first) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(cursor.column);
        at_row_end = offset > 0 && offset % width == 0 && offset >= text.size();
        needed = std::max(needed, at_row_end ? offset / width : offset / width + 1);
        new_cursor = rewrapped.size() + offset / width - (at_row_end ? 1 : 0);
      }
      text.resize(needed * width, ' ');
      for (std::size_t k = 0; k < needed; ++k)
        rewrapped.push_back({text.substr(k * width, width), k + 1 < needed});
      if (has_cursor) {
        cursor.column = at_row_end ? new_columns - 1 : static_cast<int>(offset % width);
        pending_after = at_row_end;
      }
      first = last + 1;
    }
    // The cursor keeps its row where the rows above it allow (as tmux does).
    const std::size_t row = std::min<std::size_t>(
        {static_cast<std::size_t>(cursor.row), new_cursor, static_cast<std::size_t>(new_rows - 1)});
    const std::size_t top = new_cursor - row;
    columns = new_columns;
    rows = new_rows;
    history.assign(rewrapped.begin(), rewrapped.begin() + static_cast<std::ptrdiff_t>(top));
    screen.assign(rewrapped.begin() + static_cast<std::ptrdiff_t>(top),
                  rewrapped.begin() + static_cast<std::ptrdiff_t>(
                                          std::min(rewrapped.size(), top + static_cast<std::size_t>(rows))));
    screen.resize(static_cast<std::size_t>(rows), blank());
    cursor.row = static_cast<int>(new_cursor - top);
    wrap_pending = pending_after;
  }

  // The cursor as its position report gives it (from 1): a terminal that re-wraps
  // tells a pending wrap as the column past the last one (as tmux does).
  std::string report() const {
    const int column = cursor.column + 1 + (wrap_pending && resizing == Resizing::reflows ? 1 : 0);
    return "\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(column) + "R";
  }
};

TerminalKind kind;
Emulator terminal;
bool answers = true;
int unanswered = 0;  // queries the terminal does not answer: the waits time out
std::deque<Entry> queue;
bool input_ends = false;
std::map<std::uint16_t, std::uint16_t> data_words;
std::vector<std::string> writes;
std::vector<TerminalShot> shots;
std::string leave;          // the last bytes of terminal_set_leave
std::string leave_at_read;  // those in force at the last read

void open(TerminalKind new_kind, int columns, int rows, Cell cursor, Resizing resizing) {
  screen_close();
  kind = new_kind;
  terminal.reset(columns, rows, cursor, resizing);
  answers = true;
  unanswered = 0;
  queue.clear();
  input_ends = false;
  data_words = {{0x80, 0x001E}, {0x82, 0x003E}};
  writes.clear();
  shots.clear();
  leave.clear();
  leave_at_read.clear();
  screen_open();
  writes.clear();  // the cursor query of the start: the tests look at what follows it
}

}  // namespace

void memory_screen_reset(int columns, int rows, Cell cursor, Resizing resizing) {
  open({/*keys_from_terminal=*/false, /*live_screen=*/true, /*utf8=*/true}, columns, rows, cursor, resizing);
}

void memory_stream_reset(bool keys_from_terminal) {
  open({keys_from_terminal, /*live_screen=*/false, /*utf8=*/true}, 80, 25, {0, 0}, Resizing::cuts);
}

void memory_screen_release() {
  screen_close();
  std::deque<Entry>().swap(queue);
  std::map<std::uint16_t, std::uint16_t>().swap(data_words);
  std::vector<std::string>().swap(writes);
  std::vector<TerminalShot>().swap(shots);
  std::string().swap(leave);
  std::string().swap(leave_at_read);
  terminal.history.clear();
  terminal.history.shrink_to_fit();
  terminal.screen.clear();
  terminal.screen.shrink_to_fit();
}

void memory_screen_type(std::string_view text) {
  for (const char c : text) queue.push_back({TerminalInput::keys, static_cast<unsigned char>(c), {}, {}});
}

void memory_screen_keys(std::initializer_list<std::uint16_t> keys) {
  for (const std::uint16_t key : keys) queue.push_back({TerminalInput::keys, key, {}, {}});
}

void memory_screen_bytes(std::string_view bytes) {
  queue.push_back({TerminalInput::bytes, 0, std::string(bytes), {}});
}

void memory_screen_timeout() { queue.push_back({TerminalInput::timeout, 0, {}, {}}); }

void memory_screen_queue_resize(int columns, int rows) {
  queue.push_back({TerminalInput::resized, 0, {}, {columns, rows}});
}

void memory_screen_queue_continue(Cell cursor) { queue.push_back({TerminalInput::continued, 0, {}, cursor}); }

void memory_screen_answers(bool answer) { answers = answer; }

void memory_screen_end_input() { input_ends = true; }

void memory_screen_set_word(std::uint16_t offset, std::uint16_t value) { data_words[offset] = value; }

std::string screen_row(int row) {
  std::string text;
  for (int column = 0; column < screen_columns(); ++column) text += screen_char({column, row});
  return text;
}

std::string terminal_row(int row) {
  output_flush();
  return terminal.row_at(row).cells;
}

Cell terminal_cursor() {
  output_flush();
  return terminal.cursor;
}

const std::vector<std::string>& memory_screen_writes() {
  output_flush();
  return writes;
}

const std::string& memory_screen_leave() { return leave_at_read; }

const std::vector<TerminalShot>& terminal_shots() { return shots; }

TerminalKind terminal_open() { return kind; }

void terminal_close() {}

TerminalInput terminal_read(int timeout_ms, char* bytes, std::size_t room, std::size_t& count,
                            std::u16string& keys) {
  leave_at_read = leave;
  if (unanswered > 0 && timeout_ms >= 0) {
    --unanswered;
    return TerminalInput::timeout;
  }
  if (queue.empty()) {
    if (!input_ends) ADD_FAILURE() << "a key was read past the end of the queued input";
    return TerminalInput::ended;
  }
  Entry& next = queue.front();
  if (next.what == TerminalInput::keys && kind.live_screen) {
    TerminalShot shot;
    for (const Emulator::Row& row : terminal.screen) shot.rows.push_back(row.cells);
    shot.cursor = terminal.cursor;
    shots.push_back(std::move(shot));
  }
  if (next.what == TerminalInput::bytes && next.bytes.size() > room) {
    // A read takes what fits; the rest is the next read.
    count = room;
    std::memcpy(bytes, next.bytes.data(), room);
    next.bytes.erase(0, room);
    return TerminalInput::bytes;
  }
  const Entry entry = std::move(next);
  queue.pop_front();
  switch (entry.what) {
    case TerminalInput::keys: keys += static_cast<char16_t>(entry.key); break;
    case TerminalInput::bytes:
      count = entry.bytes.size();
      std::memcpy(bytes, entry.bytes.data(), count);
      break;
    case TerminalInput::timeout:
      // Only a wait with a time limit can time out: a stream's read has none.
      EXPECT_GE(timeout_ms, 0) << "a wait without a time limit timed out";
      break;
    case TerminalInput::resized:
      terminal.resize(entry.size_or_cursor.column, entry.size_or_cursor.row);
      break;
    case TerminalInput::continued:
      terminal.cursor = entry.size_or_cursor;
      terminal.wrap_pending = false;
      break;
    case TerminalInput::interrupted:
    case TerminalInput::ended: break;
  }
  return entry.what;
}

bool terminal_size(int& columns_out, int& rows_out) {
  columns_out = terminal.columns;
  rows_out = terminal.rows;
  return true;
}

void terminal_write(const char* data, std::size_t size, Cell) {
  writes.emplace_back(data, size);
  if (!kind.live_screen) return;
  for (int queries = terminal.write({data, size}); queries > 0; --queries) {
    if (!answers) {
      ++unanswered;
      continue;
    }
    // The answer comes before any input queued after the query.
    queue.push_front({TerminalInput::bytes, 0, terminal.report(), {}});
  }
}

void terminal_set_leave(const char* bytes, std::size_t size) { leave.assign(bytes, size); }

std::uint16_t bios_data_word(std::uint16_t offset) {
  const auto found = data_words.find(offset);
  return found != data_words.end() ? found->second : 0;
}

}  // namespace calc::platform
