// tests/faults/faulty_system_calls_windows.cpp: platform/windows/system_calls.h with
// the planned faults: the reads of standard input and the writes to standard output
// and to standard error are counted and a planned one fails, moves nothing for now
// (a non-blocking pipe) or moves one byte; every other call is Win32's.
#include <windows.h>

#include "platform/windows/system_calls.h"
#include "tests/faults/fault_plan.h"

namespace calc::platform::system_calls {
namespace {

using testing_faults::Fault;

BOOL failed(DWORD error, DWORD* done) {
  *done = 0;
  SetLastError(error);
  return FALSE;
}

}  // namespace

HANDLE standard_handle(DWORD which) { return GetStdHandle(which); }

BOOL write_file(HANDLE handle, const void* data, DWORD size, DWORD* done) {
  const bool output = handle == GetStdHandle(STD_OUTPUT_HANDLE);
  if (!output && handle != GetStdHandle(STD_ERROR_HANDLE)) {
    return WriteFile(handle, data, size, done, nullptr);
  }
  switch (testing_faults::next_fault(output ? testing_faults::Call::write : testing_faults::Call::error)) {
    case Fault::none:
      break;
    case Fault::one_byte:
      size = size > 0 ? 1 : 0;
      break;
    case Fault::io_error:
      return failed(ERROR_IO_DEVICE, done);
    case Fault::no_space:
      return failed(ERROR_DISK_FULL, done);
    case Fault::broken:
      return failed(ERROR_NO_DATA, done);  // the pipe is being closed
    case Fault::interrupted:
      return failed(ERROR_OPERATION_ABORTED, done);
    case Fault::would_block:
      *done = 0;  // a full pipe in non-blocking mode takes nothing, and says so
      return TRUE;
  }
  return WriteFile(handle, data, size, done, nullptr);
}

BOOL read_file(HANDLE handle, void* data, DWORD size, DWORD* done) {
  if (handle != GetStdHandle(STD_INPUT_HANDLE)) return ReadFile(handle, data, size, done, nullptr);
  size = static_cast<DWORD>(testing_faults::read_size(size));
  switch (testing_faults::next_fault(testing_faults::Call::read)) {
    case Fault::none:
      break;
    case Fault::one_byte:
      size = size > 0 ? 1 : 0;
      break;
    case Fault::io_error:
      return failed(ERROR_IO_DEVICE, done);
    case Fault::no_space:
      return failed(ERROR_DISK_FULL, done);
    case Fault::broken:
      return failed(ERROR_PIPE_NOT_CONNECTED, done);
    case Fault::interrupted:
      return failed(ERROR_OPERATION_ABORTED, done);
    case Fault::would_block:
      return failed(ERROR_NO_DATA, done);  // an empty pipe in non-blocking mode
  }
  return ReadFile(handle, data, size, done, nullptr);
}

BOOL read_console(HANDLE handle, wchar_t* data, DWORD size, DWORD* done) {
  return ReadConsoleW(handle, data, size, done, nullptr);
}

BOOL read_console_input(HANDLE handle, INPUT_RECORD* records, DWORD size, DWORD* done) {
  return ReadConsoleInputW(handle, records, size, done);
}

BOOL get_console_mode(HANDLE handle, DWORD* mode) { return GetConsoleMode(handle, mode); }

BOOL set_console_mode(HANDLE handle, DWORD mode) { return SetConsoleMode(handle, mode); }

BOOL get_screen_buffer_info(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  return GetConsoleScreenBufferInfo(handle, info);
}

BOOL set_cursor_position(HANDLE handle, COORD position) { return SetConsoleCursorPosition(handle, position); }

BOOL set_window_info(HANDLE handle, const SMALL_RECT* window) {
  return SetConsoleWindowInfo(handle, TRUE, window);
}

BOOL fill_output_character(HANDLE handle, char character, DWORD length, COORD start, DWORD* done) {
  return FillConsoleOutputCharacterA(handle, character, length, start, done);
}

BOOL fill_output_attribute(HANDLE handle, WORD attributes, DWORD length, COORD start, DWORD* done) {
  return FillConsoleOutputAttribute(handle, attributes, length, start, done);
}

UINT input_code_page() { return GetConsoleCP(); }

UINT output_code_page() { return GetConsoleOutputCP(); }

int wide_to_multibyte(UINT code_page, const wchar_t* wide, int wide_size, char* bytes, int room) {
  return WideCharToMultiByte(code_page, 0, wide, wide_size, bytes, room, nullptr, nullptr);
}

BOOL add_control_handler(PHANDLER_ROUTINE handler) { return SetConsoleCtrlHandler(handler, TRUE); }

LPTOP_LEVEL_EXCEPTION_FILTER set_exception_filter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  return SetUnhandledExceptionFilter(filter);
}

void sleep(DWORD ms) {
  testing_faults::trace_wait();
  Sleep(ms);
}

void exit_process(UINT code) { ExitProcess(code); }

}  // namespace calc::platform::system_calls
