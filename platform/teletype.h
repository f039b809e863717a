// platform/teletype.h: the PC console's teletype rules on a model of the screen,
// and the bytes that make a real terminal (which defers the wrap at the right edge)
// end up in the same state. Pure: no I/O; the one screen (screen.cpp) keeps its
// model with these.
//
// The model wraps at once when a character goes into the last column, as the PC
// did; a terminal holds that wrap until its next character. Where the model needs
// the wrap before one comes (a control byte, cursor motion, erasing, a wait for
// input), the terminal is sent what brings it about: a terminal that defers the
// wrap gets the character the model has at column 0 of the next row, at which it
// wraps by itself, and "\r" back to that cell; so the rows of a line stay one
// wrapped line that a reflowing terminal re-wraps as a whole. A console that does
// not wrap by itself gets "\r\n".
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

/// What the screen behind the model does at the right edge.
enum class WrapBytes : std::uint8_t {
  /// Nothing behind it (a virtual screen): the model wraps alone, and the output is
  /// exactly what the program wrote.
  none = 0,
  /// A terminal that wraps by itself, at its next character after the last column.
  deferred = 1,
  /// A console that never wraps by itself: it is sent "\r\n".
  line_break = 2,
};

/// A wrap the model has made and the terminal not yet.
enum class PendingWrap : std::uint8_t {
  none = 0,
  moved = 1,     ///< the cursor went down a row
  scrolled = 2,  ///< at the bottom: the screen scrolled up a row
};

/// The screen model: its size, the cursor, and (when kept) the characters shown.
struct Teletype {
  int columns = 80;
  int rows = 25;
  Cell cursor{};
  bool keep_cells = false;
  /// How the screen behind the model wraps (see WrapBytes).
  WrapBytes wrap = WrapBytes::deferred;
  /// The model has wrapped after the last column and the terminal not yet: it is
  /// sent the wrap before anything but a character (see the top of this file).
  PendingWrap pending = PendingWrap::none;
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
/// once (the terminal follows as the top of this file says), scrolling at the bottom. CR goes to
/// column 0, LF one row down (scrolling at the bottom), BS one column left, TAB to the
/// next multiple of 8, BEL sounds. Other control bytes and 0x7F are dropped.
void teletype_put(Teletype& tty, char c, AppendBuffer& out);

/// teletype_put for each of `size` characters; runs of printable ASCII are taken a
/// row at a time.
void teletype_write(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out);

/// teletype_write for text that the screen has found to be printable ASCII alone:
/// no byte is looked at again.
void teletype_write_printable(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out);

/// Sends the terminal a wrap the model has made (PendingWrap), so that both stand at
/// the same cell; nothing when there is none. Before the bytes are written out.
void teletype_settle(Teletype& tty, AppendBuffer& out);

/// Takes back the wrap after a character just written into the last column: the
/// cursor goes to column 0 of that character's row instead, and a scroll that the
/// character made at the bottom is undone, in the model as on the terminal, which
/// is sent "\r". So the bottom-right cell can be written without scrolling. Nothing
/// when no wrap is pending.
void teletype_hold_wrap(Teletype& tty, AppendBuffer& out);

/// Puts the model's cursor at `to`, taken onto the screen first, and returns where
/// it stood. A partial UTF-8 character is shown first, its bytes appended to `out`.
Cell teletype_set_cursor(Teletype& tty, Cell to, AppendBuffer& out);

/// teletype_set_cursor and then the relative motion of sequences.h: the cursor moved on the model and
/// on a terminal; appends nothing when the cursor already stands there.
void teletype_move(Teletype& tty, Cell to, AppendBuffer& out);

/// The character shown at a cell (a blank outside the screen or when cells are not kept).
char teletype_char(const Teletype& tty, Cell cell);

}  // namespace calc::platform
