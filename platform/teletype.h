// platform/teletype.h: the PC console's teletype rules on a model of the screen,
// and the bytes that make a real terminal (which defers the wrap at the right edge)
// end up in the same state. Pure: no I/O; the one screen (screen.cpp) keeps its
// model with these.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/append_buffer.h"
#include "platform/screen.h"

namespace calc::platform {

/// The screen model: its size, the cursor, and (when kept) the characters shown.
struct Teletype {
  int columns = 80;
  int rows = 25;
  Cell cursor{};
  bool keep_cells = false;
  /// A terminal defers the wrap at the right edge, so it is sent "\r\n" to wrap at
  /// once. A virtual screen with no terminal behind it wraps in the model alone, and
  /// its output is then exactly what the program wrote.
  bool send_wrap = true;
  /// The screen shows UTF-8: a multi-byte character takes one cell (two if wide).
  /// Otherwise (a console on a single-byte code page) every byte is a cell of its own.
  bool utf8 = true;
  /// When keep_cells, the characters of the rows written last, whatever the size of
  /// the window: at most screen_kept_rows rows of at most screen_kept_columns
  /// characters each (kept_rows and kept_columns), in as many slots. A row is
  /// counted from the top of the screen plus the rows scrolled off it so far
  /// (`scrolled`), and that count, taken modulo kept_rows, is its slot; row_tags
  /// says which count a slot holds. A row in no slot is blank.
  std::vector<char> cells;
  std::vector<std::int64_t> row_tags;
  int kept_columns = 0;
  int kept_rows = 0;
  std::int64_t scrolled = 0;

  /// The bytes of a UTF-8 character not yet complete; they take their cells (one,
  /// or two for a wide character) once the last byte has come.
  std::array<char, 4> partial{};
  int partial_size = 0;
  int partial_need = 0;
};

/// A blank screen of the given size (each at least 1) with the cursor at `cursor`.
/// Sizes up to 65535 x 65535 take no more memory than smaller ones.
void teletype_reset(Teletype& tty, int columns, int rows, Cell cursor, bool keep_cells);

/// A new size, as a terminal that does not reflow takes it: kept cells stay where
/// they are as far as they fit, except that rows go up (the top ones are lost) when
/// the cursor's row would be below the new bottom; the cursor stays on its row and
/// is taken to the nearest cell on the new screen.
void teletype_resize(Teletype& tty, int columns, int rows);

/// Blanks the model from the cursor to the end of the screen; the cursor stays. A
/// partial UTF-8 character is shown first, its bytes appended to `out`.
void teletype_blank_below(Teletype& tty, AppendBuffer& out);

/// teletype_blank_below, and the erasing sequence appended for a terminal.
void teletype_erase_below(Teletype& tty, AppendBuffer& out);

/// Applies one character written to the console and appends to `out` the bytes for
/// a terminal. Printable characters are shown at the cursor, which moves on; one
/// written into the last column moves the cursor to column 0 of the next row at
/// once (a terminal is sent "\r\n" to match, see send_wrap), scrolling at the bottom. CR goes to
/// column 0, LF one row down (scrolling at the bottom), BS one column left, TAB to the
/// next multiple of 8, BEL sounds. Other control bytes and 0x7F are dropped.
void teletype_put(Teletype& tty, char c, AppendBuffer& out);

/// teletype_put for each of `size` characters; runs of printable ASCII are taken a
/// row at a time.
void teletype_write(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out);

/// teletype_write for text that the screen has found to be printable ASCII alone:
/// no byte is looked at again.
void teletype_write_printable(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out);

/// Puts the model's cursor at `to`, taken onto the screen first, and returns where
/// it stood. A partial UTF-8 character is shown first, its bytes appended to `out`.
Cell teletype_set_cursor(Teletype& tty, Cell to, AppendBuffer& out);

/// teletype_set_cursor and then the relative motion of sequences.h: the cursor moved on the model and
/// on a terminal; appends nothing when the cursor already stands there.
void teletype_move(Teletype& tty, Cell to, AppendBuffer& out);

/// The character shown at a cell (a blank outside the screen or when cells are not kept).
char teletype_char(const Teletype& tty, Cell cell);

}  // namespace calc::platform
