// platform/windows/system_calls.h: every Win32 call that host.cpp and console.cpp
// make, each as the call itself with its result (and on a failure the error for
// GetLastError), so that tests can link their own in the place of the library's (a
// program's own object file wins): the transfers (handles, reads, writes, the wait
// and the end) are system_calls.cpp's, which the fault injection replaces; the
// console's other calls are console_calls.cpp's, which the simulated console
// replaces with the transfers. Standard output is written with write_file, through
// host::write_output and so through platform/output.h's write_stdout, which ends
// the program on a failed write.
#pragma once
#include <windows.h>

namespace calc::platform::system_calls {

/// GetStdHandle.
HANDLE standard_handle(DWORD which);

/// WriteFile, ReadFile and ReadConsoleW, synchronous.
BOOL write_file(HANDLE handle, const void* data, DWORD size, DWORD* done);
BOOL read_file(HANDLE handle, void* data, DWORD size, DWORD* done);
BOOL read_console(HANDLE handle, wchar_t* data, DWORD size, DWORD* done);

/// ReadConsoleInputW: waits for at least one input record, and gives how many
/// were read in `done`.
BOOL read_console_input(HANDLE handle, INPUT_RECORD* records, DWORD size, DWORD* done);

/// GetConsoleMode and SetConsoleMode: GetConsoleMode succeeds on console handles
/// only.
BOOL get_console_mode(HANDLE handle, DWORD* mode);
BOOL set_console_mode(HANDLE handle, DWORD mode);

/// GetConsoleScreenBufferInfo: the buffer's size, the cursor and the window, in
/// buffer coordinates, and the attributes of characters written.
BOOL get_screen_buffer_info(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info);

/// SetConsoleCursorPosition, in buffer coordinates.
BOOL set_cursor_position(HANDLE handle, COORD position);

/// SetConsoleWindowInfo with absolute coordinates: the window's place in the
/// buffer.
BOOL set_window_info(HANDLE handle, const SMALL_RECT* window);

/// FillConsoleOutputCharacterA and FillConsoleOutputAttribute: `length` cells from
/// `start` on, row after row, get the character or the attributes.
BOOL fill_output_character(HANDLE handle, char character, DWORD length, COORD start, DWORD* done);
BOOL fill_output_attribute(HANDLE handle, WORD attributes, DWORD length, COORD start, DWORD* done);

/// GetConsoleCP and GetConsoleOutputCP: the code pages of characters typed on the
/// console and of characters shown; 0 in a process without a console.
UINT input_code_page();
UINT output_code_page();

/// WideCharToMultiByte with no flags and no default character: the bytes of
/// `wide` in `code_page`, their number, or 0 on a failure.
int wide_to_multibyte(UINT code_page, const wchar_t* wide, int wide_size, char* bytes, int room);

/// SetConsoleCtrlHandler(handler, TRUE): `handler` is called, on a thread of its
/// own, for each console control event (Ctrl-C, Ctrl-Break, the window closed).
BOOL add_control_handler(PHANDLER_ROUTINE handler);

/// SetUnhandledExceptionFilter: the previous filter.
LPTOP_LEVEL_EXCEPTION_FILTER set_exception_filter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

/// Sleep: the wait before a transfer that could not go on is tried again.
void sleep(DWORD ms);

/// ExitProcess: ends the process with exit code `code`, from any thread.
[[noreturn]] void exit_process(UINT code);

}  // namespace calc::platform::system_calls
