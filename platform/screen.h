// platform/screen.h: the keyboard and text screen that velmora's editor works on,
// implemented once, in screen.cpp, over the host's terminal (platform/terminal.h):
// a terminal or console window, or an 80 x 25 virtual screen when the keys come
// from a pipe. Characters are written with the console writers of platform/output.h,
// which screen.cpp provides in velmora: the screen sees every byte written.
#pragma once
#include <cstdint>

#include "platform/screen_basics.h"

namespace calc::platform {

/// Takes over the screen: on a terminal, raw mode (restored on every way out) and
/// the size and cursor position learned from it. Call once, before anything is
/// written that the screen must follow; what was written before goes out as it is.
void screen_open();

/// Writes what is pending, gives the terminal back and frees what the screen holds.
/// Runs at exit; tests call it to open the screen anew on another terminal.
void screen_close();

/// True when the keys come from a terminal that someone types on, false when they
/// come from a byte stream (or a test's queue of keys).
bool screen_keys_from_terminal();

/// True when the keys come from a terminal without cursor motion (TERM dumb or
/// unset), left in its own line mode: lines are to be read as the plain program
/// reads them (platform/line_input.h), and the screen is a virtual one that writes
/// the program's bytes as they are.
bool screen_line_mode();

/// Waits for the next key; false at end of input (and on every call after it).
/// Output written so far reaches the screen before the wait.
bool screen_read_key(std::uint16_t& key);

/// Types the keys that stand ready: takes, without waiting, up to `max` keys that
/// stand ready in the input and are plain printable characters (0x20 to 0x7E, no
/// key sequence under way), writes them at the cursor as console_write would, and
/// gives their count and their characters in `out`. Pasted or piped text can so be
/// taken in runs; whatever it does not take is read key by key.
int screen_type_ready_text(char* out, int max);

/// The cell where the next character will be written, after all output so far.
Cell screen_cursor();

/// Moves the cursor; a cell outside the screen is taken to the nearest cell on it.
/// Writes nothing when the cursor already stands there.
void screen_set_cursor(Cell cell);

/// Blanks the screen from the cursor to its end; the cursor stays.
void screen_erase_below();

/// Right after a character written into the last column of a row: the cursor goes
/// to column 0 of that row instead of the next, and a scroll that the character
/// made at the bottom of the screen is taken back, on the model as on the terminal.
/// So the bottom-right cell can be written and the screen not scroll. Nothing when
/// the last character written did not end a row.
void screen_hold_wrap();

/// The line being edited: the cell after its prompt (the prompt stands before it
/// from column 0 of its row) and the number of characters after it (-1: no line is
/// being edited). When the program stops or is ended by a signal, the cursor goes
/// to a fresh row below its last row first; after a resize the screen finds where
/// the terminal has put it (screen_line_place).
void screen_mark_line(Cell start, int length);

/// Where the marked line stands after the resize that key_resized gave. The screen
/// asked the terminal where its cursor is and compared that with where a terminal
/// that re-wraps the line at the new width, and one that cuts its rows, would have
/// it. `found`: `row` is the row that the line's first row (its prompt's) now
/// starts at, above the top (negative) when those rows have gone off the screen.
/// Not found (no answer, or one that neither explains): the line is to be drawn
/// anew on a fresh row below the cursor, and the rows above, which may hold earlier
/// output, left as they are.
struct LinePlace {
  bool found = false;
  int row = 0;
};
LinePlace screen_line_place();

/// How much of the screen screen_char knows: the first this many columns of a row
/// (the editor's prompt and line, and more), and this many rows (those the program
/// wrote last), whatever the size of the window.
inline constexpr int screen_kept_columns = 512;
inline constexpr int screen_kept_rows = 256;

/// The character the program last wrote at a cell of a live screen (a blank where
/// nothing was written, outside the part of the screen that is kept, and on a
/// virtual screen, which keeps no cells).
char screen_char(Cell cell);

/// The screen's size (at least 1). A live screen's is read anew before each key: a
/// change comes as key_resized, and counts from then on.
int screen_columns();
int screen_rows();

}  // namespace calc::platform
