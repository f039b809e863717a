// editor/console.cpp: the console operations over platform/screen.h and the one
// output buffer of platform/output.h.
#include "editor/console.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "platform/output.h"

namespace calc::editor {

void console_open() { platform::screen_open(); }

bool keys_from_terminal() { return platform::screen_keys_from_terminal(); }

int take_ready_text(char* out, int max) { return platform::screen_take_text(out, max); }

std::uint16_t read_key() {
  std::uint16_t key = 0;
  return platform::screen_read_key(key) ? key : key_end_of_input;
}

std::uint8_t key_char(std::uint16_t key) { return static_cast<std::uint8_t>(key & 0xFF); }

void set_cursor(int column, int row) { platform::screen_set_cursor({column, row}); }

Cell get_cursor() { return platform::screen_cursor(); }

void erase_below() { platform::screen_erase_below(); }

char char_at(int column, int row) { return platform::screen_char({column, row}); }

int screen_columns() { return platform::screen_columns(); }

int screen_rows() { return platform::screen_rows(); }

void put_char(char c) { platform::console_put(c); }

void put_string(const char* text) { platform::console_write(text); }

void put_text(const char* text, int length) {
  platform::console_write_printable({text, static_cast<std::size_t>(length)});
}

void put_format(const char* format, ...) {
  // Every text formatted here is short: a position readout, a blank run of at most
  // one line's length, a history entry with its number.
  std::array<char, 512> text;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  if (n <= 0) return;
  const auto size = static_cast<std::size_t>(n) < text.size() ? static_cast<std::size_t>(n)
                                                              : text.size() - 1;
  platform::console_write(std::string_view(text.data(), size));
}

int check_machine() {
  if (platform::bios_data_word(0x80) != 0x001E) return 0;
  if (platform::bios_data_word(0x82) != 0x003E) return 0;
  return machine_compatible;
}

}  // namespace calc::editor
