// tests/unit/platform/windows/fake_console.h: a simulated Windows console behind
// platform/windows/system_calls.h, for the console layer's and the host's tests.
// It behaves as the classic console does: a screen buffer with a window on it,
// processed output whose line feed also returns the carriage, a wrap at the
// buffer's right edge only while ENABLE_WRAP_AT_EOL_OUTPUT is set, a scroll at the
// buffer's bottom, a window that never moves by itself, a queue of input records
// and one of lines for the line input; calls on a handle that is no console fail.
// The process's end reports the console's modes and what was written to standard
// error, on the real standard error, for death tests.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calc::testing_console {

struct FakeSetup {
  int window_columns = 40;
  int window_rows = 8;
  int buffer_columns = 40;  ///< at least window_columns
  int buffer_rows = 8;      ///< at least window_rows
  int window_top = 0;       ///< the buffer row at the window's top
  COORD cursor{0, 0};       ///< in buffer coordinates
  bool input_console = true;
  bool output_console = true;
  DWORD input_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_INSERT_MODE |
                     ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS;
  DWORD output_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  UINT code_page = 437;  ///< for input and output
};

/// A new console (blank buffer, empty queue); the screen is closed first, so that
/// the next screen_open starts on this console.
void fake_reset(const FakeSetup& setup);

/// Queues a key press and its release; `control` is dwControlKeyState.
void fake_key(WORD virtual_key, wchar_t character, DWORD control = 0, WORD repeat = 1);
/// Queues one press per character of text (ASCII), as typed.
void fake_type(std::string_view text);
/// Queues the keys of the editor's extended codes by their virtual keys.
void fake_virtual(WORD virtual_key);
/// Queues a resize: when it is read, window and buffer take the new size (the
/// buffer's cells stay where they are) and a WINDOW_BUFFER_SIZE_EVENT comes.
void fake_resize(int columns, int rows);
/// Queues a look at the window: when the program asks for the record after it, it
/// has handled every key before it and waits; the window's rows (trailing blanks
/// dropped) and the cursor are kept for fake_snapshots.
void fake_snapshot();
struct Snapshot {
  std::vector<std::string> rows;
  COORD cursor;
};
const std::vector<Snapshot>& fake_snapshots();

/// After the queued records a read of the input records gives none (the end of
/// input) instead of failing the test.
void fake_end_input();

/// Standard input as a byte stream instead of a console; each read gives at most
/// `read_size` bytes (0: as many as asked for).
void fake_stream(std::string_view bytes, DWORD read_size = 0);
/// For each read of the stream so far, how many bytes had been written before it.
const std::vector<std::size_t>& fake_written_at_reads();

/// Queues what one read of the console's line input gives (UTF-16, as typed).
void fake_line(std::wstring_view line);

/// From now on every write to standard output fails with this Win32 error.
void fake_write_error(DWORD error);
/// Every byte written to standard error so far.
const std::string& fake_errors();

/// One row of the window, all its columns.
std::string fake_row(int row);
/// The cursor, counted from the window's top-left.
COORD fake_cursor();
/// The current modes.
DWORD fake_input_mode();
DWORD fake_output_mode();
/// Every byte written to standard output so far.
const std::string& fake_written();

/// Calls the control handler the program added (system_calls::add_control_handler)
/// with `event` (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT...) on a thread of
/// its own, as the console does, and waits for it; gives the handler's answer, TRUE
/// when it ended the process. Fails the test when no handler was added.
BOOL fake_control_event(DWORD event);
/// The exit code a control handler ended the process with (system_calls::
/// exit_process on the handler's thread, which ends only that thread) since the last
/// fake_reset; none while the program runs on. Anywhere else exit_process ends the
/// test's process, for death tests.
std::optional<UINT> fake_exit_code();

}  // namespace calc::testing_console
