// platform/windows/system_calls.cpp: the transfers of platform/windows/system_calls.h
// over Win32: the handles, reads, writes, the wait before trying again and the end.
// The console's other calls are console_calls.cpp's, so that a test can replace
// these alone (the fault injection) or both (the simulated console).
#include "platform/windows/system_calls.h"

namespace calc::platform::system_calls {

HANDLE standard_handle(DWORD which) { return GetStdHandle(which); }

BOOL write_file(HANDLE handle, const void* data, DWORD size, DWORD* done) {
  return WriteFile(handle, data, size, done, nullptr);
}

BOOL read_file(HANDLE handle, void* data, DWORD size, DWORD* done) {
  return ReadFile(handle, data, size, done, nullptr);
}

BOOL read_console(HANDLE handle, wchar_t* data, DWORD size, DWORD* done) {
  return ReadConsoleW(handle, data, size, done, nullptr);
}

void sleep(DWORD ms) { Sleep(ms); }

void exit_process(UINT code) { ExitProcess(code); }

}  // namespace calc::platform::system_calls
