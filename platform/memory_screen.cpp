// platform/memory_screen.cpp: platform/screen.h over a Teletype and a key queue.
#include "platform/memory_screen.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <map>

#include "platform/output.h"
#include "platform/teletype.h"

namespace calc::platform {
namespace {

// A key, or an event with what it does to the screen.
struct Entry {
  std::uint16_t key = 0;
  Cell size_or_cursor{};  // the new size of key_resized, the cursor of key_continued
};

Teletype tty;
std::deque<Entry> keys;
bool input_ends = false;
std::map<std::uint16_t, std::uint16_t> data_words;
std::string pending;  // terminal bytes since the last wait for a key
std::vector<std::string> writes;

void sink(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) teletype_put(tty, data[i], pending);
}

void write_pending() {
  output_flush();
  if (pending.empty()) return;
  writes.push_back(pending);
  pending.clear();
}

}  // namespace

void memory_screen_reset(int columns, int rows, Cell cursor) {
  set_output_sink(sink);
  teletype_reset(tty, columns, rows, cursor, /*keep_cells=*/true);
  keys.clear();
  input_ends = false;
  data_words = {{0x80, 0x001E}, {0x82, 0x003E}};
  pending.clear();
  writes.clear();
}

void memory_screen_release() {
  output_flush();
  std::vector<char>().swap(tty.cells);
  tty.keep_cells = false;
  std::deque<Entry>().swap(keys);
  std::map<std::uint16_t, std::uint16_t>().swap(data_words);
  std::string().swap(pending);
  std::vector<std::string>().swap(writes);
}

void memory_screen_type(std::string_view text) {
  for (const char c : text) keys.push_back({static_cast<unsigned char>(c), {}});
}

void memory_screen_keys(std::initializer_list<std::uint16_t> list) {
  for (const std::uint16_t key : list) keys.push_back({key, {}});
}

void memory_screen_queue_resize(int columns, int rows) { keys.push_back({key_resized, {columns, rows}}); }

void memory_screen_queue_continue(Cell cursor) { keys.push_back({key_continued, cursor}); }

void memory_screen_end_input() { input_ends = true; }

void memory_screen_set_word(std::uint16_t offset, std::uint16_t value) { data_words[offset] = value; }

std::string screen_row(int row) {
  output_flush();
  std::string text;
  for (int column = 0; column < tty.columns; ++column) text += teletype_char(tty, {column, row});
  return text;
}

const std::vector<std::string>& memory_screen_writes() {
  write_pending();
  return writes;
}

void screen_open() {}

bool screen_keys_from_terminal() { return false; }  // queued keys, as from a stream

// Keys come one at a time, so that each is seen with what it wrote.
int screen_take_text(char*, int) { return 0; }

bool screen_read_key(std::uint16_t& key) {
  write_pending();
  if (keys.empty()) {
    if (!input_ends) ADD_FAILURE() << "a key was read past the end of the queued keys";
    return false;
  }
  const Entry entry = keys.front();
  keys.pop_front();
  if (entry.key == key_resized) teletype_resize(tty, entry.size_or_cursor.column, entry.size_or_cursor.row);
  if (entry.key == key_continued) {
    std::string moved;  // written by some other program: not part of the record
    teletype_move(tty, entry.size_or_cursor, moved);
  }
  key = entry.key;
  return true;
}

Cell screen_cursor() {
  output_flush();
  return tty.cursor;
}

void screen_set_cursor(Cell cell) {
  output_flush();
  teletype_move(tty, cell, pending);
}

void screen_erase_below() {
  output_flush();
  teletype_erase_below(tty, pending);
}

char screen_char(Cell cell) {
  output_flush();
  return teletype_char(tty, cell);
}

int screen_columns() { return tty.columns; }
int screen_rows() { return tty.rows; }

std::uint16_t bios_data_word(std::uint16_t offset) {
  const auto found = data_words.find(offset);
  return found != data_words.end() ? found->second : 0;
}

}  // namespace calc::platform
