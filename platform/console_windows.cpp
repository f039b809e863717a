// platform/console_windows.cpp: platform/screen.h on the Windows console, or on an
// 80 x 25 virtual screen whose cursor starts at the top-left when standard input
// is no console (the output then depends on the input bytes alone, as on POSIX).
//
// On the console the screen is its window: the size is the window's, rows count
// from its top, and the cursor is read from the console and placed with the
// console API. The console's own wrap at the end of a row is turned off: a
// Teletype model follows the output and sends "\r\n" after a character written
// into the last column, so the wrap (and the scroll at the bottom) happens at once
// on every console, as on the PC. Keys come from key events (console_keys.h).
// The input and output modes are restored at exit, on Ctrl-Break, on closing the
// window and on a crash.
#include "platform/console_windows.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/console_api.h"
#include "platform/console_keys.h"
#include "platform/key_decoder.h"
#include "platform/output.h"
#include "platform/screen.h"
#include "platform/teletype.h"

namespace calc::platform {
namespace {

namespace api = console_api;

bool opened = false;
bool keys_from_console = false;  // standard input is a console: key events
bool live_screen = false;        // and standard output is too: its window is the screen
bool exit_hooks = false;

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
volatile LONG modes_changed = 0;

constexpr std::size_t pending_limit = std::size_t{1} << 16;

Teletype tty;
std::string pending;  // console bytes not yet written

// Keys from the console: codes decoded but not yet given, and the window's size
// when the editor last learned of it.
std::u16string console_keys;
int known_columns = 0;
int known_rows = 0;
std::size_t console_next = 0;
ConsoleKeyState key_state;

// Keys from a stream.
std::string bytes;
std::size_t bytes_next = 0;
bool input_ended = false;
KeyDecoder decoder;

void restore_modes() {
  if (InterlockedExchange(&modes_changed, 0) == 0) return;
  api::set_mode(input, saved_input_mode);
  if (live_screen) api::set_mode(output, saved_output_mode);
}

BOOL WINAPI on_console_event(DWORD event) {
  // Ctrl-C is a key, which the editor ignores; a console that still signals it
  // (wine's does) does not end the program by it.
  if (event == CTRL_C_EVENT) return keys_from_console ? TRUE : FALSE;
  // These end the process once the handler returns.
  if (event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
      event == CTRL_SHUTDOWN_EVENT) {
    restore_modes();
  }
  return FALSE;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
  restore_modes();
  return EXCEPTION_CONTINUE_SEARCH;
}

void on_abort(int number) {
  restore_modes();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

// The window as the screen: its size, and the cursor counted from its top-left.
struct Window {
  SMALL_RECT rect{};
  Cell cursor{};
  int columns = 80;
  int rows = 25;
};

bool read_window(Window& w) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!api::screen_info(info)) return false;
  w.rect = info.srWindow;
  w.columns = std::max(info.srWindow.Right - info.srWindow.Left + 1, 1);
  w.rows = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
  w.cursor = {std::clamp(info.dwCursorPosition.X - info.srWindow.Left, 0, w.columns - 1),
              std::clamp(info.dwCursorPosition.Y - info.srWindow.Top, 0, w.rows - 1)};
  return true;
}

// Brings the model to the console's size and cursor.
void sync_model() {
  if (!live_screen) return;
  Window w;
  if (!read_window(w)) return;
  teletype_resize(tty, w.columns, w.rows);
  tty.cursor = w.cursor;
}

void place_cursor(const Window& w, Cell cell) {
  api::set_cursor({static_cast<SHORT>(w.rect.Left + cell.column),
                   static_cast<SHORT>(w.rect.Top + cell.row)});
}

// Writes what is pending; on the console, then makes sure the cursor stands where
// the model has it: a console whose line feed also returns the carriage, or whose
// window did not follow the cursor down, is brought in line.
void write_pending() {
  if (pending.empty()) return;
  api::write(pending.data(), static_cast<DWORD>(pending.size()));
  pending.clear();
  if (!live_screen) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!api::screen_info(info)) return;
  SMALL_RECT window = info.srWindow;
  const SHORT height = static_cast<SHORT>(window.Bottom - window.Top);
  if (info.dwCursorPosition.Y > window.Bottom || info.dwCursorPosition.Y < window.Top) {
    window.Top = static_cast<SHORT>(std::max(info.dwCursorPosition.Y - height, 0));
    window.Bottom = static_cast<SHORT>(window.Top + height);
    api::set_window(window);
  }
  const COORD want{static_cast<SHORT>(window.Left + tty.cursor.column),
                   static_cast<SHORT>(window.Top + tty.cursor.row)};
  if (want.X != info.dwCursorPosition.X || want.Y != info.dwCursorPosition.Y) api::set_cursor(want);
}

void sink(const char* data, std::size_t size) {
  sync_model();
  for (std::size_t i = 0; i < size; ++i) teletype_put(tty, data[i], pending);
  // The console shows each flush at once, for the cursor is read from it; a virtual
  // screen's bytes wait for the next read of input, as long as they are not many.
  if (live_screen || pending.size() > pending_limit) write_pending();
}

void at_exit() { console_close(); }

// A resize gives key_resized before the keys that follow it: when the console
// reports that its buffer changed, or when the window is found to have a new size
// as keys come (a window resized within its buffer sends no event of its own).
void note_resize() {
  Window w;
  if (!read_window(w) || (w.columns == known_columns && w.rows == known_rows)) return;
  known_columns = w.columns;
  known_rows = w.rows;
  console_keys += static_cast<char16_t>(key_resized);
}

// Waits for console key events until at least one key code is queued. False when
// the console gives no more events.
bool read_console_keys() {
  console_keys.clear();
  console_next = 0;
  std::array<INPUT_RECORD, 64> records;
  while (console_keys.empty()) {
    const DWORD n = api::read_events(records.data(), static_cast<DWORD>(records.size()));
    if (n == 0) return false;
    const UINT code_page = api::input_code_page();
    for (DWORD i = 0; i < n; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT && live_screen) note_resize();
      if (records[i].EventType != KEY_EVENT) continue;
      std::u16string keys;
      console_key_codes(key_state, records[i].Event.KeyEvent, code_page, keys);
      if (keys.empty()) continue;
      if (live_screen) note_resize();
      console_keys += keys;
    }
  }
  return true;
}

bool read_stream_key(std::uint16_t& key) {
  for (;;) {
    while (bytes_next < bytes.size()) {
      const Decoded d = key_decoder_feed(decoder, static_cast<unsigned char>(bytes[bytes_next]));
      if (!d.again) ++bytes_next;
      if (d.has_key) {
        key = d.key;
        return true;
      }
    }
    if (input_ended) {
      const Decoded d = key_decoder_settle(decoder);
      key = d.key;
      return d.has_key;
    }
    // Output reaches the screen before the wait, and only then: a pipe's keys are
    // decoded a block at a time, with one write for the block's output.
    output_flush();
    write_pending();
    bytes.resize(1 << 16);
    const DWORD n = api::read(bytes.data(), static_cast<DWORD>(bytes.size()));
    bytes.resize(n);
    bytes_next = 0;
    if (n == 0) input_ended = true;
  }
}

}  // namespace

void console_close() {
  if (!opened) return;
  output_flush();
  write_pending();
  restore_modes();
  set_output_sink(nullptr);
  opened = false;
}

void screen_open() {
  if (opened) return;
  opened = true;
  output_flush();
  input = api::input_handle();
  output = api::output_handle();
  teletype_reset(tty, 80, 25, {0, 0}, /*keep_cells=*/false);
  pending.clear();
  console_keys.clear();
  console_next = 0;
  key_state = {};
  bytes.clear();
  bytes_next = 0;
  input_ended = false;
  decoder = {};

  keys_from_console = api::get_mode(input, saved_input_mode);
  live_screen = keys_from_console && api::get_mode(output, saved_output_mode);
  // Keys from a stream: plainly typed lines give the same transcript as velmina's.
  tty.send_wrap = live_screen;
  // A console on a single-byte code page shows each byte in a cell of its own.
  tty.utf8 = !live_screen || api::output_code_page() == CP_UTF8;
  if (!exit_hooks) {
    exit_hooks = true;
    std::atexit(at_exit);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    set_write_failure_cleanup(restore_modes);  // exit handlers do not run then
    std::signal(SIGABRT, on_abort);
  }
  if (keys_from_console) {
    // Key events, no line editing or echo by the console, Ctrl-C as a key; the
    // console's own editing preferences (quick edit, insert) are kept.
    const DWORD raw = (saved_input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                               ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT |
                                                               ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                      ENABLE_WINDOW_INPUT;
    modes_changed = 1;
    api::set_mode(input, raw);
  }
  if (live_screen) {
    // Characters shown as they are (no escape sequences), the line feed and the
    // carriage return obeyed, no wrap by the console itself.
    const DWORD shown = (saved_output_mode | ENABLE_PROCESSED_OUTPUT) &
                        ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    api::set_mode(output, shown);
    sync_model();
    known_columns = tty.columns;
    known_rows = tty.rows;
  }
  set_output_sink(sink);
}

bool screen_read_key(std::uint16_t& key) {
  if (!keys_from_console) return read_stream_key(key);
  if (console_next >= console_keys.size()) {
    output_flush();
    write_pending();
    if (!read_console_keys()) return false;
  }
  key = static_cast<std::uint16_t>(console_keys[console_next++]);
  return true;
}

Cell screen_cursor() {
  output_flush();
  sync_model();
  return tty.cursor;
}

void screen_set_cursor(Cell cell) {
  output_flush();
  sync_model();
  if (!live_screen) {
    teletype_move(tty, cell, pending);  // the same bytes as a virtual screen on POSIX
    return;
  }
  std::string motion;  // the console is placed directly, not sent motion bytes
  const Cell before = tty.cursor;
  teletype_move(tty, cell, motion);
  if (tty.cursor != before) {
    Window w;
    if (read_window(w)) place_cursor(w, tty.cursor);
  }
}

bool screen_keys_from_terminal() { return keys_from_console; }

// Key events come one at a time here.
int screen_take_text(char*, int) { return 0; }

void screen_erase_below() {
  output_flush();
  if (!live_screen) {
    teletype_erase_below(tty, pending);  // the same bytes as a virtual screen on POSIX
    return;
  }
  write_pending();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!api::screen_info(info)) return;
  const SMALL_RECT& window = info.srWindow;
  for (SHORT row = info.dwCursorPosition.Y; row <= window.Bottom; ++row) {
    const SHORT from = row == info.dwCursorPosition.Y ? info.dwCursorPosition.X : window.Left;
    if (from > window.Right) continue;
    api::fill_blank({from, row}, static_cast<DWORD>(window.Right - from + 1), info.wAttributes);
  }
}

char screen_char(Cell cell) {
  output_flush();
  if (!live_screen) return teletype_char(tty, cell);
  Window w;
  char c = ' ';
  if (!read_window(w) || cell.column < 0 || cell.row < 0 || cell.column >= w.columns ||
      cell.row >= w.rows) {
    return ' ';
  }
  if (!api::read_char({static_cast<SHORT>(w.rect.Left + cell.column),
                       static_cast<SHORT>(w.rect.Top + cell.row)},
                      c)) {
    return ' ';
  }
  return c;
}

int screen_columns() {
  sync_model();
  return tty.columns;
}

int screen_rows() {
  sync_model();
  return tty.rows;
}

}  // namespace calc::platform
