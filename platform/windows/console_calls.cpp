// platform/windows/console_calls.cpp: the console calls of
// platform/windows/system_calls.h over Win32 (the transfers are system_calls.cpp's).
#include "platform/windows/system_calls.h"

namespace calc::platform::system_calls {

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

}  // namespace calc::platform::system_calls
