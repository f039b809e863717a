// platform/windows/console.cpp: platform/terminal.h on the Windows console, through
// system_calls.h, or on standard input as a byte stream when it is no console.
//
// On the console the screen is its window: the size is the window's, rows count
// from its top, the cursor is read from the console and placed, and the screen
// erased, with the console API (the ConsoleCalls of terminal.h). The console's own
// wrap at the end of a row is turned off: the screen sends "\r\n" after a character
// written into the last column, so the wrap (and the scroll at the bottom) happens
// at once on every console, as on the PC. Keys come from key events
// (console_keys.h), already decoded. The input and output modes are restored at
// exit, on Ctrl-Break, on closing the window and on a crash; Ctrl-Break and closing
// the window end the program with exit code 0xC000013A.
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>

#include "platform/output.h"
#include "platform/terminal.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/system_calls.h"

namespace calc::platform {
namespace {

bool keys_from_console = false;  // standard input is a console: key events
bool live_screen = false;        // and standard output is too: its window is the screen
bool exit_hooks = false;

HANDLE input = INVALID_HANDLE_VALUE;
HANDLE output = INVALID_HANDLE_VALUE;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
// Set while the console is in the screen's modes. The first of the ways out (the
// close, a control event on a thread of its own, a crash, a failure, an abort)
// clears it, and it alone gives the modes back.
std::atomic<bool> modes_changed = false;

ConsoleKeyState key_state;

void restore_modes() {
  if (!modes_changed.exchange(false)) return;
  system_calls::set_console_mode(input, saved_input_mode);
  if (live_screen) system_calls::set_console_mode(output, saved_output_mode);
}

// Runs on a thread of its own while the main thread waits for a key; the screen
// has written everything before that wait.
BOOL WINAPI on_console_event(DWORD event) {
  // Ctrl-C is a key, which the editor ignores; a console that still signals it
  // (wine's does) does not end the program by it.
  if (event == CTRL_C_EVENT && keys_from_console) return TRUE;
  // Ctrl-Break, Ctrl-C with keys from a pipe, the window closed, the session
  // ending: the console restored, the program ends with STATUS_CONTROL_C_EXIT
  // (0xC000013A), which tells the caller it did not finish. That is the code of
  // Windows' own default handler, set here so that every console gives it (wine's
  // default handler ends the program with 0).
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT ||
      event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    restore_modes();
    system_calls::exit_process(STATUS_CONTROL_C_EXIT);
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
  if (system_calls::get_screen_buffer_info(output, &info) == 0) return false;
  w.rect = info.srWindow;
  w.columns = std::max(info.srWindow.Right - info.srWindow.Left + 1, 1);
  w.rows = std::max(info.srWindow.Bottom - info.srWindow.Top + 1, 1);
  w.cursor = {std::clamp(info.dwCursorPosition.X - info.srWindow.Left, 0, w.columns - 1),
              std::clamp(info.dwCursorPosition.Y - info.srWindow.Top, 0, w.rows - 1)};
  return true;
}

bool console_cursor(Cell& cell) {
  Window w;
  if (!read_window(w)) return false;
  cell = w.cursor;
  return true;
}

void console_place(Cell to) {
  Window w;
  if (!read_window(w)) return;
  system_calls::set_cursor_position(
      output, {static_cast<SHORT>(w.rect.Left + to.column), static_cast<SHORT>(w.rect.Top + to.row)});
}

// Blanks in the attributes of characters written, `length` cells from `start` on.
void fill_blank(COORD start, DWORD length, WORD attributes) {
  DWORD done = 0;
  if (system_calls::fill_output_character(output, ' ', length, start, &done) != 0) {
    system_calls::fill_output_attribute(output, attributes, length, start, &done);
  }
}

void console_erase_below(Cell at) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (system_calls::get_screen_buffer_info(output, &info) == 0) return;
  const SMALL_RECT& window = info.srWindow;
  for (int row = window.Top + at.row; row <= window.Bottom; ++row) {
    const int from = row == window.Top + at.row ? window.Left + at.column : window.Left;
    if (from > window.Right) continue;
    fill_blank({static_cast<SHORT>(from), static_cast<SHORT>(row)},
               static_cast<DWORD>(window.Right - from + 1), info.wAttributes);
  }
}

constexpr ConsoleCalls console_calls = {console_cursor, console_place, console_erase_below};

}  // namespace

TerminalKind terminal_open() {
  input = system_calls::standard_handle(STD_INPUT_HANDLE);
  output = system_calls::standard_handle(STD_OUTPUT_HANDLE);
  key_state = {};
  keys_from_console = system_calls::get_console_mode(input, &saved_input_mode) != 0;
  live_screen = keys_from_console && system_calls::get_console_mode(output, &saved_output_mode) != 0;
  TerminalKind kind;
  kind.keys_from_terminal = keys_from_console;
  kind.live_screen = live_screen;
  // A console on a single-byte code page shows each byte in a cell of its own.
  kind.utf8 = !live_screen || system_calls::output_code_page() == CP_UTF8;
  if (live_screen) kind.console = &console_calls;
  if (!exit_hooks) {
    exit_hooks = true;
    system_calls::add_control_handler(on_console_event);
    system_calls::set_exception_filter(on_crash);
    set_failure_cleanup(restore_modes);  // exit handlers do not run then
    std::signal(SIGABRT, on_abort);
  }
  if (keys_from_console) {
    // Key events, no line editing or echo by the console, Ctrl-C as a key; the
    // console's own editing preferences (quick edit, insert) are kept.
    const DWORD raw = (saved_input_mode &
                       ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                                           ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
                      ENABLE_WINDOW_INPUT;
    modes_changed = true;
    system_calls::set_console_mode(input, raw);
  }
  if (live_screen) {
    // Characters shown as they are (no escape sequences), the line feed and the
    // carriage return obeyed, no wrap by the console itself.
    const DWORD shown = (saved_output_mode | ENABLE_PROCESSED_OUTPUT) &
                        ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    system_calls::set_console_mode(output, shown);
  }
  return kind;
}

void terminal_close() { restore_modes(); }

// Key events come decoded, so no key waits on time: the timeout is not needed here.
TerminalInput terminal_read(int, char* bytes, std::size_t room, std::size_t& count, std::u16string& keys) {
  if (!keys_from_console) {
    count = read_stdin(bytes, std::min<std::size_t>(room, 1 << 16));
    return count == 0 ? TerminalInput::ended : TerminalInput::bytes;
  }
  std::array<INPUT_RECORD, 64> records;
  const std::size_t kept = keys.size();
  for (;;) {
    DWORD n = 0;
    const auto size = static_cast<DWORD>(records.size());
    if (system_calls::read_console_input(input, records.data(), size, &n) == 0) {
      read_failed(EIO);
    }
    if (n == 0) return TerminalInput::ended;
    const UINT code_page = system_calls::input_code_page();
    bool size_event = false;
    for (DWORD i = 0; i < n; ++i) {
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) size_event = true;
      if (records[i].EventType == KEY_EVENT) {
        console_key_codes(key_state, records[i].Event.KeyEvent, code_page, keys);
      }
    }
    if (keys.size() > kept) return TerminalInput::keys;
    // The buffer changed: the screen looks at the window's size. A window resized
    // within its buffer sends no event, but the size is looked at before each key.
    if (size_event && live_screen) return TerminalInput::interrupted;
  }
}

bool terminal_size(int& columns, int& rows) {
  Window w;
  if (!read_window(w)) return false;
  columns = w.columns;
  rows = w.rows;
  return true;
}

// On the console, the cursor is then made sure to stand where the model has it: a
// console whose line feed also returns the carriage, or whose window did not follow
// the cursor down, is brought in line.
void terminal_write(const char* data, std::size_t size, Cell cursor) {
  write_stdout(data, size);  // a failed write ends the program there, as all output's does
  if (!live_screen) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (system_calls::get_screen_buffer_info(output, &info) == 0) return;
  SMALL_RECT window = info.srWindow;
  const SHORT height = static_cast<SHORT>(window.Bottom - window.Top);
  if (info.dwCursorPosition.Y > window.Bottom || info.dwCursorPosition.Y < window.Top) {
    window.Top = static_cast<SHORT>(std::max(info.dwCursorPosition.Y - height, 0));
    window.Bottom = static_cast<SHORT>(window.Top + height);
    system_calls::set_window_info(output, &window);
  }
  const COORD want{static_cast<SHORT>(window.Left + cursor.column),
                   static_cast<SHORT>(window.Top + cursor.row)};
  if (want.X != info.dwCursorPosition.X || want.Y != info.dwCursorPosition.Y) {
    system_calls::set_cursor_position(output, want);
  }
}

// No stop and no signal ends the program with the console's cursor inside the line.
void terminal_set_leave(const char*, std::size_t) {}

}  // namespace calc::platform
