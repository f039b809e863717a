// platform/memory_screen.h: the in-memory screen behind platform/screen.h for tests:
// a Teletype that keeps its cells, a queue of keys and events, settable BIOS data
// words, and a record of the bytes a terminal would have been sent, write by write.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen.h"

namespace calc::platform {

/// A blank screen of the given size with the cursor at `cursor`, an empty key
/// queue, the PC-AT keyboard buffer words, an empty record, and the output sink
/// that feeds the screen. Reading past the queued keys fails the running test.
void memory_screen_reset(int columns, int rows, Cell cursor);

/// Frees all that the screen holds (cells, queue, record); memory_screen_reset
/// makes it usable again.
void memory_screen_release();

/// Queues one key per character of text, then the given keys.
void memory_screen_type(std::string_view text);
void memory_screen_keys(std::initializer_list<std::uint16_t> keys);

/// After the keys queued so far, the window takes the new size as a terminal that
/// does not reflow does (see teletype_resize), and screen_read_key gives key_resized.
void memory_screen_queue_resize(int columns, int rows);

/// After the keys queued so far, the program is stopped and continued with the
/// cursor put at `cursor` meanwhile (as by a shell's messages), and screen_read_key
/// gives key_continued.
void memory_screen_queue_continue(Cell cursor);

/// After the queued keys, input ends (screen_read_key gives false) instead of failing.
void memory_screen_end_input();

/// Sets a word of the stand-in BIOS data area.
void memory_screen_set_word(std::uint16_t offset, std::uint16_t value);

/// One row of the screen as text, all columns included.
std::string screen_row(int row);

/// The bytes a terminal would have been sent, one string per write: the terminal
/// writes what is pending each time it waits for a key. Output written since the
/// last wait counts as one more write.
const std::vector<std::string>& memory_screen_writes();

}  // namespace calc::platform
