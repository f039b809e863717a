// tests/unit/platform/windows/fake_console.cpp: the simulated console.
#include "fake_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/screen.h"
#include "platform/windows/system_calls.h"

namespace calc::testing_console {
namespace {

// Answers the console layer's system calls from one in-memory `console` object. The fake_
// functions prepare and inspect it, and the functions in system_calls read and change it while the
// program runs. Output goes from write_file through show into the cells. Input comes from one of
// three sources: queued records, queued lines or a byte stream. fake_reset has to come first,
// because until then there are no cells to write to. The handle values are only markers that the
// calls below compare against.
HANDLE const input_id = reinterpret_cast<HANDLE>(0x11);
HANDLE const output_id = reinterpret_cast<HANDLE>(0x22);
HANDLE const error_id = reinterpret_cast<HANDLE>(0x33);

// Holds what belongs to a single test. fake_reset assigns a fresh value, so a new field with a
// default initializer is reset along with the rest. Cursor and window are in buffer coordinates,
// and the window's edges are inclusive: 40 columns from 0 give Right = 39.
struct Console {
  FakeSetup setup;
  std::vector<char> cells;  // buffer_rows * buffer_columns
  SMALL_RECT window{};
  COORD cursor{};
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  // An entry is either a record to hand out, perhaps with a resize to apply first, or a snapshot
  // marker. The marker's record stays blank and is never handed out; read_console_input consumes
  // it on the way to the next real record.
  struct Pending {
    INPUT_RECORD record;
    int resize_columns;  // > 0: a resize applied when the record is read
    int resize_rows;
    bool snapshot;
  };
  std::vector<Snapshot> snapshots;
  std::deque<Pending> records;
  bool ended = false;
  std::string stream;
  // Never passes stream.size(), so the unsigned subtraction in read_file cannot wrap.
  std::size_t stream_next = 0;
  std::string written;
  std::optional<UINT> exit_code;
  std::string errors;                         // written to standard error
  DWORD write_error = 0;                      // nonzero: every write to standard output fails so
  DWORD stream_read_size = 0;                 // nonzero: the most bytes a read of the stream gives
  std::vector<std::size_t> written_at_reads;  // bytes written before each read of the stream
  std::deque<std::wstring> lines;             // what the console's line input gives, one read each
};
Console console;
// Added once by the program, so kept over fake_reset.
PHANDLER_ROUTINE control_handler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER exception_filter = nullptr;
// True on the thread that fake_control_event runs the handler on.
thread_local bool on_control_thread = false;

int columns() { return console.setup.buffer_columns; }
int rows() { return console.setup.buffer_rows; }
// Row-major and without a range check, so callers must stay inside the buffer. With 40 columns,
// cell(3, 2) is index 83.
char& cell(int x, int y) {
  return console
      .cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns()) + static_cast<std::size_t>(x)];
}

// On the last row the cursor's row stays and the text moves instead: every row goes up by one and
// the top row is lost.
void new_line() {
  console.cursor.X = 0;
  if (console.cursor.Y < rows() - 1) {
    ++console.cursor.Y;
    return;
  }
  // Source and destination overlap, which std::move allows here because the destination begins
  // first. In a 40 by 8 buffer, 280 cells move from index 40 to 0, then the last 40 are blanked.
  std::move(console.cells.begin() + columns(), console.cells.end(), console.cells.begin());
  std::fill(console.cells.end() - columns(), console.cells.end(), ' ');
}

// Control characters act only under ENABLE_PROCESSED_OUTPUT; without it they are stored as cells
// like other bytes. The wrap happens at once, not at the next character: with 40 columns, a
// character put at X = 39 leaves the cursor at column 0 of the next row.
void show(char c) {
  const bool processed = (console.output_mode & ENABLE_PROCESSED_OUTPUT) != 0;
  if (processed && c == '\r') {
    console.cursor.X = 0;
  } else if (processed && c == '\n') {
    new_line();
  } else if (processed && c == '\b') {
    // Moves without erasing and stops at column 0 instead of going back to the row above.
    if (console.cursor.X > 0) --console.cursor.X;
  } else if (processed && c == '\a') {
  } else {
    cell(console.cursor.X, console.cursor.Y) = c;
    if (console.cursor.X < columns() - 1) {
      ++console.cursor.X;
    } else if ((console.output_mode & ENABLE_WRAP_AT_EOL_OUTPUT) != 0) {
      new_line();
    }  // else the cursor stays in the last column
  }
}

// Copies the part that old and new size share, keeping each cell's column and row although its
// index changes: going from 40 to 20 columns, cell (5, 2) moves from index 85 to 45.
void apply_resize(int new_columns, int new_rows) {
  std::vector<char> cells(static_cast<std::size_t>(new_columns) * static_cast<std::size_t>(new_rows), ' ');
  for (int y = 0; y < std::min(rows(), new_rows); ++y) {
    for (int x = 0; x < std::min(columns(), new_columns); ++x) {
      cells[static_cast<std::size_t>(y * new_columns + x)] = cell(x, y);
    }
  }
  console.cells = std::move(cells);
  // Must follow the copy, since cell() computes its index from these columns and would read the
  // old cells with the new width.
  console.setup.buffer_columns = console.setup.window_columns = new_columns;
  console.setup.buffer_rows = console.setup.window_rows = new_rows;
  console.window = {0, 0, static_cast<SHORT>(new_columns - 1), static_cast<SHORT>(new_rows - 1)};
  // Pulls the cursor back inside a smaller buffer, because show writes at the cursor unchecked.
  console.cursor.X = static_cast<SHORT>(std::min<int>(console.cursor.X, new_columns - 1));
  console.cursor.Y = static_cast<SHORT>(std::min<int>(console.cursor.Y, new_rows - 1));
}

void queue(const INPUT_RECORD& record) { console.records.push_back({record, 0, 0, false}); }

}  // namespace

void fake_reset(const FakeSetup& setup) {
  // Runs while the old state is still in place, so mode changes it makes through system_calls
  // cannot reach the new console.
  platform::screen_close();
  console = Console{};
  console.setup = setup;
  console.cells.assign(
      static_cast<std::size_t>(setup.buffer_columns) * static_cast<std::size_t>(setup.buffer_rows), ' ');
  // Right and Bottom are inclusive, hence the - 1: a window_top of 2 with 8 rows gives Bottom = 9.
  console.window = {0, static_cast<SHORT>(setup.window_top), static_cast<SHORT>(setup.window_columns - 1),
                    static_cast<SHORT>(setup.window_top + setup.window_rows - 1)};
  console.cursor = setup.cursor;
  console.input_mode = setup.input_mode;
  console.output_mode = setup.output_mode;
}

void fake_key(WORD virtual_key, wchar_t character, DWORD control, WORD repeat) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  KEY_EVENT_RECORD& key = record.Event.KeyEvent;
  key.bKeyDown = TRUE;
  key.wRepeatCount = repeat;
  key.wVirtualKeyCode = virtual_key;
  key.uChar.UnicodeChar = character;
  key.dwControlKeyState = control;
  queue(record);
  // `key` refers into `record`, and queue stored a copy, so the press already queued is not
  // altered. The release counts once whatever `repeat` was.
  key.bKeyDown = FALSE;
  key.wRepeatCount = 1;
  queue(record);
}

void fake_type(std::string_view text) {
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    // Virtual key codes of letters are those of the capitals, so 'a' (97) becomes 65. Other
    // characters pass their own value.
    const WORD vk = u >= 'a' && u <= 'z' ? static_cast<WORD>(u - 'a' + 'A') : u == '\r' ? VK_RETURN : u;
    fake_key(vk, static_cast<wchar_t>(u));
  }
}

void fake_virtual(WORD virtual_key) { fake_key(virtual_key, 0); }

void fake_resize(int new_columns, int new_rows) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {static_cast<SHORT>(new_columns), static_cast<SHORT>(new_rows)};
  // The size travels twice: in the record for the program to read, and beside it for apply_resize.
  // Only a column count above 0 marks the entry as a resize.
  console.records.push_back({record, new_columns, new_rows, false});
}

// Taken only inside a later read, so a snapshot queued last needs one more read, and
// fake_end_input if that read finds nothing else.
void fake_snapshot() { console.records.push_back({INPUT_RECORD{}, 0, 0, true}); }

const std::vector<Snapshot>& fake_snapshots() { return console.snapshots; }

void fake_end_input() { console.ended = true; }

void fake_stream(std::string_view bytes, DWORD read_size) {
  // From here on mode and record calls on the input handle fail, as for redirected input. Call
  // this after fake_reset, which would undo it.
  console.setup.input_console = false;
  console.stream = bytes;
  console.stream_next = 0;
  console.stream_read_size = read_size;
}

const std::vector<std::size_t>& fake_written_at_reads() { return console.written_at_reads; }

void fake_line(std::wstring_view line) { console.lines.emplace_back(line); }

void fake_write_error(DWORD error) { console.write_error = error; }

const std::string& fake_errors() { return console.errors; }

std::string fake_row(int row) {
  std::string text;
  // `row` counts from the window's top: with Top = 3, row 1 reads buffer row 4.
  for (int x = console.window.Left; x <= console.window.Right; ++x) text += cell(x, console.window.Top + row);
  return text;
}

COORD fake_cursor() {
  // Can be negative when the cursor is outside the window: buffer row 1 under a window starting at
  // row 3 gives Y = -2.
  return {static_cast<SHORT>(console.cursor.X - console.window.Left),
          static_cast<SHORT>(console.cursor.Y - console.window.Top)};
}

DWORD fake_input_mode() { return console.input_mode; }
DWORD fake_output_mode() { return console.output_mode; }
const std::string& fake_written() { return console.written; }

BOOL fake_control_event(DWORD event) {
  if (control_handler == nullptr) {
    ADD_FAILURE() << "no control handler was added";
    return FALSE;
  }
  // As the console does, on a thread of its own; the handler's answer is the
  // thread's exit code.
  struct Run {
    static DWORD WINAPI handler(void* event) {
      // Set before the handler runs, so that an exit_process call inside it ends this thread and
      // not the test program. The flag disappears with the thread.
      on_control_thread = true;
      return static_cast<DWORD>(control_handler(*static_cast<DWORD*>(event)));
    }
  };
  const HANDLE thread = CreateThread(nullptr, 0, Run::handler, &event, 0, nullptr);
  if (thread == nullptr) {
    ADD_FAILURE() << "no thread for the control handler: " << GetLastError();
    return FALSE;
  }
  // The thread holds the address of `event`, a parameter of this function, so returning earlier
  // would leave it dangling.
  WaitForSingleObject(thread, INFINITE);
  DWORD answer = FALSE;
  // Both ways out arrive here: the handler's return value, or the TRUE that exit_process passes to
  // ExitThread.
  GetExitCodeThread(thread, &answer);
  CloseHandle(thread);
  return answer != 0 ? TRUE : FALSE;
}

std::optional<UINT> fake_exit_code() { return console.exit_code; }

}  // namespace calc::testing_console

namespace calc::platform::system_calls {

using testing_console::columns;
using testing_console::console;
using testing_console::error_id;
using testing_console::input_id;
using testing_console::output_id;
using testing_console::rows;

namespace {

// A call on a handle that is no console fails, as it does on Windows.
BOOL no_console(DWORD* done = nullptr) {
  if (done != nullptr) *done = 0;
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}

// The handle value is the same for a redirected stream; the setup flag decides whether it counts
// as a console.
bool is_input_console(HANDLE handle) { return handle == input_id && console.setup.input_console; }
bool is_output_console(HANDLE handle) { return handle == output_id && console.setup.output_console; }

}  // namespace

HANDLE standard_handle(DWORD which) {
  return which == STD_INPUT_HANDLE ? input_id : which == STD_OUTPUT_HANDLE ? output_id : error_id;
}

// A handle other than output_id is taken as standard error and is untouched by write_error.
// `written` keeps the raw bytes, control characters included, while the cells show their effect.
BOOL write_file(HANDLE handle, const void* data, DWORD size, DWORD* done) {
  const auto* bytes = static_cast<const char*>(data);
  *done = 0;
  if (handle != output_id) {
    console.errors.append(bytes, size);
  } else if (console.write_error != 0) {
    SetLastError(console.write_error);
    return FALSE;
  } else {
    console.written.append(bytes, size);
    if (console.setup.output_console) {
      for (DWORD i = 0; i < size; ++i) testing_console::show(bytes[i]);
    }
  }
  *done = size;
  return TRUE;
}

BOOL read_file(HANDLE, void* data, DWORD size, DWORD* done) {
  // Noted before the read, so a test can tell that a prompt was written before its answer was
  // asked for. The read that finds the end is noted too.
  console.written_at_reads.push_back(console.written.size());
  if (console.stream_read_size != 0) size = std::min<DWORD>(size, console.stream_read_size);
  // At the end this is 0, and TRUE with no bytes is how ReadFile reports end of file. Ten bytes
  // with a read size of 4 come as 4, 4, 2, then 0.
  const std::size_t n = std::min<std::size_t>(size, console.stream.size() - console.stream_next);
  std::copy_n(console.stream.data() + console.stream_next, n, static_cast<char*>(data));
  console.stream_next += n;
  *done = static_cast<DWORD>(n);
  return TRUE;
}

BOOL read_console(HANDLE handle, wchar_t* data, DWORD size, DWORD* done) {
  if (!is_input_console(handle)) return no_console(done);
  *done = 0;
  if (console.lines.empty()) {
    // ADD_FAILURE does not stop the test, so the caller still gets an ordinary error to act on.
    ADD_FAILURE() << "the console's line input was read past the queued lines";
    SetLastError(ERROR_INVALID_FUNCTION);
    return FALSE;
  }
  const std::wstring line = console.lines.front();
  console.lines.pop_front();
  *done = static_cast<DWORD>(std::min<std::size_t>(line.size(), size));
  std::copy_n(line.data(), *done, data);
  return TRUE;
}

BOOL read_console_input(HANDLE handle, INPUT_RECORD* records, DWORD size, DWORD* done) {
  if (!is_input_console(handle)) return no_console(done);
  *done = 0;
  // Markers go first: the program asking for more input means that it has finished with the
  // records before them.
  while (!console.records.empty() && console.records.front().snapshot) {
    console.records.pop_front();
    testing_console::Snapshot shot{{}, testing_console::fake_cursor()};
    for (int r = 0; r <= console.window.Bottom - console.window.Top; ++r) {
      std::string row = testing_console::fake_row(r);
      // A blank row gives npos, and npos + 1 is 0, so the whole row is erased. "ab" followed by
      // blanks is cut from index 2.
      row.erase(row.find_last_not_of(' ') + 1);
      shot.rows.push_back(row);
    }
    console.snapshots.push_back(shot);
  }
  if (console.records.empty()) {
    if (!console.ended) ADD_FAILURE() << "the console was read past the queued input";
    return TRUE;
  }
  // One record at a time, so that a resize takes effect when it is read.
  static_cast<void>(size);
  const auto next = console.records.front();
  console.records.pop_front();
  // Applied before the record is returned, so a program that asks for the buffer's size on this
  // event already sees the new one.
  if (next.resize_columns > 0) testing_console::apply_resize(next.resize_columns, next.resize_rows);
  records[0] = next.record;
  *done = 1;
  return TRUE;
}

BOOL get_console_mode(HANDLE handle, DWORD* mode) {
  if (is_input_console(handle)) {
    *mode = console.input_mode;
  } else if (is_output_console(handle)) {
    *mode = console.output_mode;
  } else {
    return no_console();
  }
  return TRUE;
}

BOOL set_console_mode(HANDLE handle, DWORD mode) {
  if (is_input_console(handle)) {
    console.input_mode = mode;
  } else if (is_output_console(handle)) {
    console.output_mode = mode;
  } else {
    return no_console();
  }
  return TRUE;
}

BOOL get_screen_buffer_info(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (!is_output_console(handle)) return no_console();
  *info = {};
  // The whole buffer's size; the visible part has to be worked out from srWindow.
  info->dwSize = {static_cast<SHORT>(columns()), static_cast<SHORT>(rows())};
  info->dwCursorPosition = console.cursor;
  info->srWindow = console.window;
  info->wAttributes = 7;
  return TRUE;
}

BOOL set_cursor_position(HANDLE handle, COORD position) {
  if (!is_output_console(handle)) return no_console();
  // show trusts the cursor to index the cells, so a position outside is refused and the old one
  // kept.
  if (position.X < 0 || position.Y < 0 || position.X >= columns() || position.Y >= rows()) {
    ADD_FAILURE() << "cursor placed off the buffer: " << position.X << "," << position.Y;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  console.cursor = position;
  return TRUE;
}

BOOL set_window_info(HANDLE handle, const SMALL_RECT* window) {
  if (!is_output_console(handle)) return no_console();
  // Bottom is inclusive: in a buffer of 8 rows, 7 is the last one accepted.
  if (window->Top < 0 || window->Bottom >= rows()) {
    ADD_FAILURE() << "window placed off the buffer";
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  console.window = *window;
  return TRUE;
}

// The cells from `start` on, row after row, `length` of them but at most to the
// buffer's end: their first index and their number.
std::pair<std::size_t, DWORD> cells_from(COORD start, DWORD length) {
  // Clamped so that the subtraction below cannot wrap. In a 40 by 8 buffer, start {30, 7} with
  // length 40 gives index 310 and 10 cells.
  const std::size_t at = std::min(static_cast<std::size_t>(start.Y) * static_cast<std::size_t>(columns()) +
                                      static_cast<std::size_t>(start.X),
                                  console.cells.size());
  return {at, static_cast<DWORD>(std::min<std::size_t>(length, console.cells.size() - at))};
}

BOOL fill_output_character(HANDLE handle, char character, DWORD length, COORD start, DWORD* done) {
  if (!is_output_console(handle)) return no_console(done);
  const auto [at, count] = cells_from(start, length);
  std::fill_n(console.cells.begin() + static_cast<std::ptrdiff_t>(at), count, character);
  *done = count;
  return TRUE;
}

// The simulated console keeps no attributes: the cells they would go to are counted.
BOOL fill_output_attribute(HANDLE handle, WORD, DWORD length, COORD start, DWORD* done) {
  if (!is_output_console(handle)) return no_console(done);
  *done = cells_from(start, length).second;
  return TRUE;
}

UINT input_code_page() { return console.setup.code_page; }
UINT output_code_page() { return console.setup.code_page; }

// The conversion is Windows' own, in the console's code page.
int wide_to_multibyte(UINT code_page, const wchar_t* wide, int wide_size, char* bytes, int room) {
  // The last two arguments stay null because Windows rejects them for UTF-8; a `room` of 0 asks
  // for the size needed.
  return WideCharToMultiByte(code_page, 0, wide, wide_size, bytes, room, nullptr, nullptr);
}

BOOL add_control_handler(PHANDLER_ROUTINE handler) {
  // Only kept for fake_control_event to call; Windows is not told of it.
  testing_console::control_handler = handler;
  return TRUE;
}

// Kept, not installed: a crash in a test is the test program's to report.
LPTOP_LEVEL_EXCEPTION_FILTER set_exception_filter(LPTOP_LEVEL_EXCEPTION_FILTER filter) {
  LPTOP_LEVEL_EXCEPTION_FILTER previous = testing_console::exception_filter;
  testing_console::exception_filter = filter;
  return previous;
}

// Returns at once, so waits in the program cost a test no time.
void sleep(DWORD) {}

void exit_process(UINT code) {
  if (testing_console::on_control_thread) {
    // A control handler's end: its thread stops, with the handler's answer that it
    // handled the event, and the test looks at the console as the process ends.
    console.exit_code = code;
    // Does not return, so nothing in the handler after its exit_process call runs, just as if the
    // process had ended.
    ExitThread(TRUE);
  }
  // The end of a death test: what the console's modes are as the process ends.
  std::fprintf(stderr, "exit %u, input mode 0x%lX, output mode 0x%lX, after: %s", code,
               static_cast<unsigned long>(console.input_mode),
               static_cast<unsigned long>(console.output_mode), console.errors.c_str());
  std::fflush(stderr);
  ExitProcess(code);
}

}  // namespace calc::platform::system_calls
