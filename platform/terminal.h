// platform/terminal.h: what the one screen (screen.cpp) asks of the host's terminal,
// and nothing more: raw mode, a timed read, the size, writing bytes, and the bytes
// to write when the program is stopped or ended by a signal. One implementation per
// host, chosen at link time: posix/terminal.cpp (a POSIX terminal, or whatever else
// standard input is) and windows/console.cpp (the Windows console, or a pipe); the
// tests link a memory terminal in their place. A terminal moves bytes: the cursor
// motion, the erasing and the cursor query it is sent, and the report it answers
// with, are the screen's (sequences.h), the same for every terminal. A console that
// places its own cursor says so in TerminalKind and takes calls for those instead.
// The model of what is shown, the key decoding and the virtual screen for keys from
// a pipe are the screen's too.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/screen_basics.h"

namespace calc::platform {

/// The calls of a console that places its own cursor, reads its place and erases
/// (the Windows console), in the place of the bytes a terminal is sent. The output
/// written before each call has been written.
struct ConsoleCalls {
  /// Where the cursor stands, counted from the top-left of the window; false when it
  /// cannot be read.
  bool (*cursor)(Cell& cell);
  /// Moves the cursor to a cell of the window.
  void (*place)(Cell to);
  /// Blanks the window from `at` (where the cursor stands) to its end.
  void (*erase_below)(Cell at);
};

/// What standard input and standard output turned out to be.
struct TerminalKind {
  /// Someone types the keys: a lone ESC is settled by a timeout, and bytes read
  /// apart arrived apart. Otherwise they come from a byte stream (a pipe, a file).
  bool keys_from_terminal = false;
  /// Standard output shows on that same terminal, which has cursor motion: its size
  /// and cursor count, and the screen places the cursor and erases on it. Otherwise
  /// the screen is a virtual one, followed from the bytes alone.
  bool live_screen = false;
  /// The screen shows UTF-8; else each byte takes a cell of its own.
  bool utf8 = true;
  /// The keys come from a terminal without cursor motion (TERM dumb or unset): it is
  /// left in its own mode, with its echo and line editing, and is sent no escape
  /// sequence; lines are read as the plain program reads them.
  bool line_mode = false;
  /// A live console that places its own cursor, reads it and erases through these
  /// calls, and does not wrap at the right edge by itself (it is sent "\r\n"); null
  /// for a terminal, which defers its wrap and takes all of that as bytes.
  const ConsoleCalls* console = nullptr;
};

/// Takes the terminal: with keys from a terminal that has cursor motion, raw mode
/// (no echo, no line editing, no signals from keys), restored on every way out, with
/// the handlers for that in place before the mode changes. Called once by
/// screen_open.
TerminalKind terminal_open();

/// Gives the terminal back in the mode it had before terminal_open. Safe to call
/// again, and from the exit handlers.
void terminal_close();

/// What one wait for input gave.
enum class TerminalInput : std::uint8_t {
  bytes = 0,        ///< bytes were read into `bytes`, to be decoded into keys
  keys = 1,         ///< key codes were appended to `keys` (a console's key events)
  timeout = 2,      ///< nothing came in the time given
  resized = 3,      ///< the window may have been resized: its size is to be read anew
  continued = 4,    ///< the program was stopped and has been continued, in raw mode again
  interrupted = 5,  ///< the wait ended without input; the window may have a new size
  ended = 6,        ///< the input has ended (or failed): nothing more will come
};

/// Waits up to `timeout_ms` milliseconds (-1: without limit) for input and takes
/// what has come: bytes into `bytes`, at most `room` of them, their number in
/// `count`; or key codes, appended to `keys`. A byte stream is read in large blocks.
TerminalInput terminal_read(int timeout_ms, char* bytes, std::size_t room, std::size_t& count,
                            std::u16string& keys);

/// The live screen's size in columns and rows; false when it cannot be read.
bool terminal_size(int& columns, int& rows);

/// Writes bytes to the screen. `cursor` is where the screen's model has the cursor
/// after them: a console that moved its own elsewhere is brought there.
void terminal_write(const char* data, std::size_t size, Cell cursor);

/// The most bytes terminal_set_leave keeps.
inline constexpr std::size_t leave_bytes_max = 64;

/// The bytes that take the live screen's cursor from where the output written so
/// far left it to a fresh row below the line being edited (none: size 0). A
/// terminal writes them when the program stops or is ended by a signal, before it
/// gives the terminal back, so that the shell's message stands on a row of its own.
void terminal_set_leave(const char* bytes, std::size_t size);

}  // namespace calc::platform
