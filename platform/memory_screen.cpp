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

Teletype tty;
std::deque<std::uint16_t> keys;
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

void memory_screen_type(std::string_view text) {
  for (const char c : text) keys.push_back(static_cast<unsigned char>(c));
}

void memory_screen_keys(std::initializer_list<std::uint16_t> list) {
  keys.insert(keys.end(), list.begin(), list.end());
}

void memory_screen_end_input() { input_ends = true; }

void memory_screen_resize(int columns, int rows) {
  output_flush();
  teletype_resize(tty, columns, rows);
}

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

bool screen_read_key(std::uint16_t& key) {
  write_pending();
  if (keys.empty()) {
    if (!input_ends) ADD_FAILURE() << "a key was read past the end of the queued keys";
    return false;
  }
  key = keys.front();
  keys.pop_front();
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

int screen_columns() { return tty.columns; }
int screen_rows() { return tty.rows; }

std::uint16_t bios_data_word(std::uint16_t offset) {
  const auto found = data_words.find(offset);
  return found != data_words.end() ? found->second : 0;
}

}  // namespace calc::platform
