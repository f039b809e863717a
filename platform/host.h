// platform/host.h: the few operating-system calls behind output and plain line input.
// posix/host.cpp implements them for POSIX and windows/host.cpp for Windows, chosen
// at link time. Everything portable (buffering, line cutting, echo notation, what a
// failure means) stays in output.cpp, output_buffer.cpp and line_input.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calc::platform::host {

/// Writes all bytes to standard output: a short write goes on where it stopped, an
/// interrupted one is made again, and one that finds a non-blocking descriptor full
/// waits until it can go on. Returns 0, or the error number of the write that failed.
int write_output(const char* data, std::size_t size);

/// Writes a message to standard error as write_output writes standard output (a
/// short, interrupted or put-off write goes on), as far as it goes: there is nothing
/// left to report a failure of that to.
void write_error(std::string_view text);

/// Ends the process at once with the exit code, running no exit handlers.
[[noreturn]] void exit_now(int code);

/// Waits for input and reads at most `size` bytes of it, their number in `count` (0
/// at the end of input). An interrupted read is made again, and one that finds a
/// non-blocking descriptor empty waits until input comes. Returns 0, or the error
/// number of the read that failed.
int read_input(char* data, std::size_t size, std::size_t& count);

/// What standard input and standard output are.
struct InputKind {
  bool terminal = false;       ///< standard input is a terminal
  bool same_terminal = false;  ///< and standard output is that terminal too
};
InputKind input_kind();

/// False when the terminal has no cursor motion: TERM is "dumb", empty or unset
/// (POSIX); true on Windows.
bool terminal_moves_cursor();

/// What back_to_input_row leaves the caller to do.
enum class RowBack : std::uint8_t {
  none = 0,   ///< nothing: the terminal is to get no control sequence
  bytes = 1,  ///< write sequences::cursor_up to the console, in order with the output
  done = 2,   ///< nothing more: a console that places its own cursor has moved it
};

/// Enter on the terminal that is also standard output moved its cursor to the next
/// row: decides how it gets back up to the input's last row. None while the program
/// is not the terminal's foreground (a terminal it does not own gets no control
/// sequence; with no controlling terminal at all, as under setsid, the program
/// counts as the foreground) and on a terminal without cursor motion
/// (terminal_moves_cursor). A console that places its own cursor is moved here, what
/// is buffered written first.
RowBack back_to_input_row();

/// Ctrl-C (SIGINT) ends the program with exit code 1; with `end_row`, "\r\n" is
/// written first, so that the row the terminal ended with "^C" is left. On POSIX
/// that write never waits: on a terminal that takes no output now (held, or its
/// buffer full) it is left out. An interrupt that the program inherited as ignored stays ignored.
void exit_on_interrupt(bool end_row);

/// The characters that end a folder in a path: "/" on POSIX, "\\/" on Windows.
std::string_view path_separators();

/// The line end of the host's own text files and tools: "\n" on POSIX, "\r\n" on
/// Windows.
std::string_view line_end();

/// The character set the user's text is in, as far as the echo and the help screen
/// need to know it.
enum class Charset : std::uint8_t {
  ascii = 0,      ///< the C or POSIX locale (or one that could not be set): 7 bits
  utf8 = 1,       ///< UTF-8
  shift_jis = 2,  ///< Shift-JIS, or code page 932
  other = 3,      ///< any other (ISO 8859, KOI8, ...): bytes from 0xA0 up are characters
};

/// The character set of the user's locale on POSIX (setlocale(LC_CTYPE, ""), then
/// nl_langinfo(CODESET); a locale that cannot be set is the C locale), of the
/// console's output code page on Windows (a process without a console counts as
/// ASCII). Found once; the locale stays set.
Charset charset();

}  // namespace calc::platform::host
