// tests/faults/faulty_system_calls_windows.cpp: platform/windows/system_calls.h with
// the planned faults: the reads of standard input and the writes to standard output
// and to standard error are counted and a planned one fails, moves nothing for now
// (a non-blocking pipe) or moves one byte. These are the transfers of
// system_calls.cpp, which this file replaces; the console's other calls stay
// console_calls.cpp's.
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
    case Fault::none: break;
    case Fault::one_byte: size = size > 0 ? 1 : 0; break;
    case Fault::io_error: return failed(ERROR_IO_DEVICE, done);
    case Fault::no_space: return failed(ERROR_DISK_FULL, done);
    case Fault::broken: return failed(ERROR_NO_DATA, done);  // the pipe is being closed
    case Fault::interrupted: return failed(ERROR_OPERATION_ABORTED, done);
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
    case Fault::none: break;
    case Fault::one_byte: size = size > 0 ? 1 : 0; break;
    case Fault::io_error: return failed(ERROR_IO_DEVICE, done);
    case Fault::no_space: return failed(ERROR_DISK_FULL, done);
    case Fault::broken: return failed(ERROR_PIPE_NOT_CONNECTED, done);
    case Fault::interrupted: return failed(ERROR_OPERATION_ABORTED, done);
    case Fault::would_block: return failed(ERROR_NO_DATA, done);  // an empty pipe in non-blocking mode
  }
  return ReadFile(handle, data, size, done, nullptr);
}

BOOL read_console(HANDLE handle, wchar_t* data, DWORD size, DWORD* done) {
  return ReadConsoleW(handle, data, size, done, nullptr);
}

void sleep(DWORD ms) {
  testing_faults::trace_wait();
  Sleep(ms);
}

void exit_process(UINT code) { ExitProcess(code); }

}  // namespace calc::platform::system_calls
