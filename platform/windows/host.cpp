// platform/windows/host.cpp: platform/host.h on Windows. Standard output is written
// with WriteFile, so bytes reach a console or a pipe exactly as given (no text-mode
// translation). Plain input from a console uses its line input mode, with its own
// echo and editing keys; from a pipe or file the bytes are read as they are. Every
// Win32 call goes through system_calls.h.
//
// What the calls' errors mean here: a read from a pipe whose writer has gone
// (ERROR_BROKEN_PIPE) is the end of input; a cancelled transfer
// (ERROR_OPERATION_ABORTED) is made again; a pipe in non-blocking mode that has
// nothing to read (ERROR_NO_DATA) or no room (a write of 0 bytes) is waited on; a
// write to a pipe that is being closed (ERROR_NO_DATA) is a broken pipe.
#include <windows.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "platform/host.h"
#include "platform/output.h"
#include "platform/windows/system_calls.h"

namespace calc::platform::host {
namespace {

constexpr DWORD retry_wait_ms = 10;  // before a transfer that could not go on is tried again

HANDLE input_handle() { return system_calls::standard_handle(STD_INPUT_HANDLE); }
HANDLE output_handle() { return system_calls::standard_handle(STD_OUTPUT_HANDLE); }

bool input_is_console = false;
bool console_mode_changed = false;
DWORD saved_input_mode = 0;
volatile LONG interrupt_ends_row = 0;

void restore_input_mode() {
  if (console_mode_changed) system_calls::set_console_mode(input_handle(), saved_input_mode);
}

// Runs on a thread of its own: the row is ended, the console's mode restored, and
// the process ends with exit code 1 while the main thread still waits in its read.
BOOL WINAPI on_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  restore_input_mode();
  if (interrupt_ends_row != 0) write_output("\r\n", 2);
  system_calls::exit_process(1);
}

// The C library's error numbers for what strerror is to name.
int error_number(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
    case ERROR_INVALID_HANDLE: return EBADF;
    case ERROR_ACCESS_DENIED: return EACCES;
    default: return EIO;
  }
}

DWORD chunk_of(std::size_t size) { return size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size); }

// A pipe or file, read as it is.
int read_stream(char* data, std::size_t size, std::size_t& count) {
  for (;;) {
    DWORD got = 0;
    if (system_calls::read_file(input_handle(), data, chunk_of(size), &got) != 0) {
      count = got;
      return 0;
    }
    switch (const DWORD error = GetLastError()) {
      case ERROR_BROKEN_PIPE:
      case ERROR_HANDLE_EOF: return 0;
      case ERROR_OPERATION_ABORTED: break;
      case ERROR_NO_DATA: system_calls::sleep(retry_wait_ms); break;
      default: return error_number(error);
    }
  }
}

// The console's line input. It gives UTF-16; the program sees the bytes of the
// console's code page, at most 4 for each UTF-16 unit.
int read_console_line(char* data, std::size_t size, std::size_t& count) {
  std::array<wchar_t, 1024> wide;
  const DWORD room = static_cast<DWORD>(size / 4 < wide.size() ? size / 4 : wide.size());
  for (;;) {
    DWORD got = 0;
    if (system_calls::read_console(input_handle(), wide.data(), room, &got) == 0 &&
        GetLastError() != ERROR_OPERATION_ABORTED) {
      return error_number(GetLastError());
    }
    if (got == 0) {
      // Ctrl-C ends the read with nothing: the handler is about to end the process
      // with exit code 1, and this must not pass for the end of input meanwhile.
      system_calls::sleep(50);
      continue;
    }
    // Ctrl-Z alone on a line is the console's end of input.
    if (wide[0] == 0x1A && (got == 1 || wide[1] == L'\r' || wide[1] == L'\n')) return 0;
    const int n = system_calls::wide_to_multibyte(system_calls::input_code_page(), wide.data(),
                                                  static_cast<int>(got), data, static_cast<int>(size));
    if (n <= 0) return EILSEQ;
    count = static_cast<std::size_t>(n);
    return 0;
  }
}

// Writes all bytes: a cancelled write is made again, and one that moved nothing (a
// full pipe in non-blocking mode) is tried again after a wait. Returns 0, or the C
// library's error number for the write that failed.
int write_all(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    if (system_calls::write_file(handle, data, chunk_of(size), &written) == 0) {
      const DWORD error = GetLastError();
      if (error == ERROR_OPERATION_ABORTED) continue;
      return error_number(error);
    }
    if (written == 0) {
      system_calls::sleep(retry_wait_ms);
      continue;
    }
    data += written;
    size -= written;
  }
  return 0;
}

}  // namespace

int write_output(const char* data, std::size_t size) { return write_all(output_handle(), data, size); }

void write_error(std::string_view text) {
  static_cast<void>(write_all(system_calls::standard_handle(STD_ERROR_HANDLE), text.data(), text.size()));
}

void exit_now(int code) { system_calls::exit_process(static_cast<UINT>(code)); }

int read_input(char* data, std::size_t size, std::size_t& count) {
  count = 0;
  return input_is_console ? read_console_line(data, size, count) : read_stream(data, size, count);
}

InputKind input_kind() {
  InputKind kind;
  DWORD output_mode = 0;
  kind.terminal = system_calls::get_console_mode(input_handle(), &saved_input_mode) != 0;
  // A process has one console: both handles on it are the same terminal.
  kind.same_terminal = kind.terminal && system_calls::get_console_mode(output_handle(), &output_mode) != 0;
  input_is_console = kind.terminal;
  if (kind.terminal) {
    const DWORD line_mode = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    if ((saved_input_mode & line_mode) != line_mode &&
        system_calls::set_console_mode(input_handle(), saved_input_mode | line_mode) != 0) {
      console_mode_changed = true;
      std::atexit(restore_input_mode);
      set_failure_cleanup(restore_input_mode);  // exit handlers do not run then
    }
  }
  return kind;
}

bool terminal_moves_cursor() { return true; }

RowBack back_to_input_row() {
  output_flush();
  const HANDLE out = output_handle();
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (system_calls::get_screen_buffer_info(out, &info) == 0 || info.dwCursorPosition.Y == 0) {
    return RowBack::none;
  }
  system_calls::set_cursor_position(out, {0, static_cast<SHORT>(info.dwCursorPosition.Y - 1)});
  return RowBack::done;
}

void exit_on_interrupt(bool end_row) {
  // A Ctrl-C that the process inherited as ignored stays ignored: Windows then
  // calls no handler for it.
  interrupt_ends_row = end_row ? 1 : 0;
  system_calls::add_control_handler(on_interrupt);
}

std::string_view path_separators() { return "\\/"; }

std::string_view line_end() { return "\r\n"; }

Charset charset() {
  // The console's output code page. A process without a console has 0: its output
  // goes to a file or a pipe in a character set nobody stated, taken as ASCII.
  static const Charset found = [] {
    switch (system_calls::output_code_page()) {
      case CP_UTF8: return Charset::utf8;
      case 932: return Charset::shift_jis;
      case 0:
      case 20127:  // US-ASCII
        return Charset::ascii;
      default: return Charset::other;
    }
  }();
  return found;
}

}  // namespace calc::platform::host
