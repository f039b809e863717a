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

/// The line being edited: the cell after its prompt and the number of characters
/// after it (-1: no line is being edited). When the program stops or is ended by a
/// signal, the cursor goes to a fresh row below its last row first.
void screen_mark_line(Cell start, int length);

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
