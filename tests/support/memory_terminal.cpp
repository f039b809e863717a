// tests/support/memory_terminal.cpp: platform/terminal.h over a queue and a record.
#include "tests/support/memory_terminal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "platform/output.h"
#include "platform/sequences.h"
#include "platform/teletype.h"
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

TerminalKind kind;
int columns = 80;
int rows = 25;
bool report = false;  // the cursor report is answered, with `reported`
Cell reported{};
std::deque<Entry> queue;
bool input_ends = false;
std::map<std::uint16_t, std::uint16_t> data_words;
std::vector<std::string> writes;
std::string leave;          // the last bytes of terminal_set_leave
std::string leave_at_read;  // those in force at the last read

void open(TerminalKind new_kind, int new_columns, int new_rows, Cell cursor) {
  screen_close();
  kind = new_kind;
  columns = new_columns;
  rows = new_rows;
  report = kind.live_screen;
  reported = cursor;
  queue.clear();
  input_ends = false;
  data_words = {{0x80, 0x001E}, {0x82, 0x003E}};
  writes.clear();
  leave.clear();
  leave_at_read.clear();
  screen_open();
}

}  // namespace

void memory_screen_reset(int new_columns, int new_rows, Cell cursor) {
  open({/*keys_from_terminal=*/false, /*live_screen=*/true, /*utf8=*/true}, new_columns, new_rows, cursor);
}

void memory_stream_reset(bool keys_from_terminal) {
  open({keys_from_terminal, /*live_screen=*/false, /*utf8=*/true}, 80, 25, {0, 0});
}

void memory_screen_release() {
  screen_close();
  std::deque<Entry>().swap(queue);
  std::map<std::uint16_t, std::uint16_t>().swap(data_words);
  std::vector<std::string>().swap(writes);
  std::string().swap(leave);
  std::string().swap(leave_at_read);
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

void memory_screen_queue_resize(int new_columns, int new_rows) {
  queue.push_back({TerminalInput::resized, 0, {}, {new_columns, new_rows}});
}

void memory_screen_queue_continue(Cell cursor) { queue.push_back({TerminalInput::continued, 0, {}, cursor}); }

void memory_screen_end_input() { input_ends = true; }

void memory_screen_set_word(std::uint16_t offset, std::uint16_t value) { data_words[offset] = value; }

std::string screen_row(int row) {
  std::string text;
  for (int column = 0; column < screen_columns(); ++column) text += screen_char({column, row});
  return text;
}

const std::vector<std::string>& memory_screen_writes() {
  output_flush();
  return writes;
}

const std::string& memory_screen_leave() { return leave_at_read; }

TerminalKind terminal_open() { return kind; }

void terminal_close() {}

TerminalInput terminal_read(int timeout_ms, char* bytes, std::size_t room, std::size_t& count,
                            std::u16string& keys) {
  leave_at_read = leave;
  if (queue.empty()) {
    if (!input_ends) ADD_FAILURE() << "a key was read past the end of the queued input";
    return TerminalInput::ended;
  }
  Entry& next = queue.front();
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
    case TerminalInput::keys:
      keys += static_cast<char16_t>(entry.key);
      break;
    case TerminalInput::bytes:
      count = entry.bytes.size();
      std::memcpy(bytes, entry.bytes.data(), count);
      break;
    case TerminalInput::timeout:
      // Only a wait with a time limit can time out: a stream's read has none.
      EXPECT_GE(timeout_ms, 0) << "a wait without a time limit timed out";
      break;
    case TerminalInput::resized:
      columns = entry.size_or_cursor.column;
      rows = entry.size_or_cursor.row;
      break;
    case TerminalInput::continued:
      report = true;
      reported = entry.size_or_cursor;
      break;
    case TerminalInput::interrupted:
    case TerminalInput::ended:
      break;
  }
  return entry.what;
}

bool terminal_size(int& columns_out, int& rows_out) {
  columns_out = columns;
  rows_out = rows;
  return true;
}

bool terminal_cursor(Cell& cell) {
  if (!report) return false;
  report = false;
  cell = reported;
  return true;
}

void terminal_write(const char* data, std::size_t size, Cell) { writes.emplace_back(data, size); }

void terminal_place(Cell from, Cell to, AppendBuffer& out) { sequences::append_motion(from, to, out); }

void terminal_erase_below(Cell, AppendBuffer& out) { out.append(sequences::erase_below); }

void terminal_set_leave(const char* bytes, std::size_t size) { leave.assign(bytes, size); }

std::uint16_t bios_data_word(std::uint16_t offset) {
  const auto found = data_words.find(offset);
  return found != data_words.end() ? found->second : 0;
}

}  // namespace calc::platform
