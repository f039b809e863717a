// tests/support/memory_terminal.h: the memory terminal, platform/terminal.h for
// tests: a queue of input (keys, bytes, timeouts and events), settable BIOS data
// words, a record of the bytes the screen wrote, write by write, and on a live
// memory screen a small emulated terminal that takes those bytes as a real one
// does (the deferred wrap at the right edge, CR, LF, BS, relative motion, erasing,
// the cursor query) and takes a resize as a terminal that cuts its rows or as one
// that re-wraps them. Linked in the place of the host's terminal file, so that the
// one screen above it (screen.cpp) is the code under test.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace calc::platform {

/// What the emulated terminal does with its rows when the window changes width.
enum class Resizing : std::uint8_t {
  cuts = 0,     ///< each row keeps its place, cut at the new width (xterm)
  reflows = 1,  ///< rows joined by the terminal's own wrap are re-wrapped as one line (tmux, VTE)
};

/// Opens the screen anew on a live memory screen of the given size with the cursor
/// at `cursor`: keys come from the queue as from a stream (no timeouts), and the
/// screen keeps its cells. The terminal answers every cursor query with its cursor
/// and takes resizes as `resizing` says. The queue and the record are empty, the
/// BIOS words those of a PC-AT. Reading past the queue fails the running test.
void memory_screen_reset(int columns, int rows, Cell cursor, Resizing resizing = Resizing::cuts);

/// Opens the screen anew on a memory terminal that is no screen: the virtual 80 x 25
/// screen's path, with the queued bytes as the keys, typed on a terminal (timeouts
/// settle an ESC, and each queued piece of bytes is one read) or from a stream.
void memory_stream_reset(bool keys_from_terminal);

/// Closes the screen and frees all that it and the terminal hold; a reset makes them
/// usable again.
void memory_screen_release();

/// Queues one key per character of text, then the given keys, each given by a read
/// of its own.
void memory_screen_type(std::string_view text);
void memory_screen_keys(std::initializer_list<std::uint16_t> keys);

/// Queues bytes that one read gives, and a wait that times out.
void memory_screen_bytes(std::string_view bytes);
void memory_screen_timeout();

/// After the input queued so far, the window takes the new size, as the terminal's
/// Resizing says.
void memory_screen_queue_resize(int columns, int rows);

/// After the input queued so far, the program is stopped and continued with the
/// cursor put at `cursor` meanwhile (as by a shell's messages).
void memory_screen_queue_continue(Cell cursor);

/// Whether the terminal answers the cursor query from now on (it does after a
/// reset). Unanswered, the screen's wait for the answer times out.
void memory_screen_answers(bool answers);

/// After the queued input, the input ends (screen_read_key gives false) instead of
/// failing the test.
void memory_screen_end_input();

/// Sets a word of the stand-in BIOS data area.
void memory_screen_set_word(std::uint16_t offset, std::uint16_t value);

/// One row of the screen's model as text, all columns included.
std::string screen_row(int row);

/// What the emulated terminal shows: one row, all columns included, and its cursor.
/// Everything written so far counts.
std::string terminal_row(int row);
Cell terminal_cursor();

/// What the emulated terminal showed each time the screen waited for a key from the
/// queue (before each queued key, in order): its rows and its cursor.
struct TerminalShot {
  std::vector<std::string> rows;
  Cell cursor{};
};
const std::vector<TerminalShot>& terminal_shots();

/// The bytes written to the terminal since the screen was opened (and had asked a
/// live one where its cursor is), one string per write: the screen writes what is
/// pending each time it waits for input. Output written since the last wait counts
/// as one more write.
const std::vector<std::string>& memory_screen_writes();

/// The bytes the screen had given terminal_set_leave when it last waited for input:
/// what a stop during that wait would have written.
const std::string& memory_screen_leave();

}  // namespace calc::platform
