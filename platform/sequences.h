// platform/sequences.h: every control sequence the programs send to a terminal, and
// the one they read back, in one place for every POSIX terminal (a console that
// places its own cursor takes calls instead; see terminal.h):
//   ESC[nA/B    cursor up / down n rows (n left out when 1)
//   ESC[nC/D    cursor right / left n columns (n left out when 1)
//   "\r", "\b"  cursor to column 0, one column left
//   ESC[J       erase from the cursor to the end of the screen
//   ESC[6n      the cursor position query, answered ESC[row;columnR (from 1)
// Motion is always relative, so it stays right even where the screen scrolled in
// ways the program did not see.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/append_buffer.h"
#include "platform/screen_basics.h"

namespace calc::platform::sequences {

/// Blanks from the cursor to the end of the screen; the cursor stays.
inline constexpr std::string_view erase_below = "\x1b[J";

/// Asks the terminal where its cursor stands.
inline constexpr std::string_view cursor_query = "\x1b[6n";

/// One row up, the column kept: velmina's way back to the row its input ended on.
inline constexpr std::string_view cursor_up = "\x1b[A";

/// Appends the relative motion from one cell to another (nothing when they are the
/// same cell): rows first, then "\r" to column 0, "\b" one to the left, or ESC[nC/D.
void append_motion(Cell from, Cell to, AppendBuffer& out);

/// A cursor position report found in bytes read from a terminal.
struct CursorReport {
  bool found = false;
  std::size_t at = 0;      ///< where its ESC stands
  std::size_t length = 0;  ///< its bytes, from ESC to R
  Cell cell{};             ///< the cell it gives, counted from 0
};

/// Finds the first ESC [ row ; column R in `bytes` (row and column of 1 to 5 digits,
/// from 1). Anything around it is left for the key decoder.
CursorReport find_cursor_report(std::string_view bytes);

}  // namespace calc::platform::sequences
