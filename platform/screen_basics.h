// platform/screen_basics.h: what the screen, the host's terminals and the editor all
// speak of: screen cells, where the characters of a line stand, the key codes, and
// the stand-in BIOS data words. Below screen.h and terminal.h; no code of its own
// but the arithmetic of line_cell.
#pragma once
#include <cstdint>

namespace calc::platform {

/// A screen cell: column and row, both counted from 0 at the top-left.
struct Cell {
  int column = 0;
  int row = 0;
  friend bool operator==(Cell, Cell) = default;
};

/// The cell of a line's character `index` on a screen `columns` wide, for a line
/// whose character 0 stands at `start`: the linear cell start.column + index, taken
/// row by row from start.row (a start above the top gives rows above it too). The
/// one place that says where a line wraps; 64-bit inside, as a window may be
/// 65535 x 65535.
inline Cell line_cell(Cell start, std::int64_t index, int columns) {
  const std::int64_t p = start.column + index;
  return {static_cast<int>(p % columns), static_cast<int>(start.row + p / columns)};
}

/// Key codes. An ordinary key is its character (high byte 0); an extended key is
/// its PC scan code times 256 (low byte 0).
inline constexpr std::uint16_t key_backspace = 0x08;
inline constexpr std::uint16_t key_tab = 0x09;
inline constexpr std::uint16_t key_enter = 0x0D;
inline constexpr std::uint16_t key_escape = 0x1B;
inline constexpr std::uint16_t key_home = 0x4700;
inline constexpr std::uint16_t key_up = 0x4800;
inline constexpr std::uint16_t key_page_up = 0x4900;
inline constexpr std::uint16_t key_left = 0x4B00;
inline constexpr std::uint16_t key_right = 0x4D00;
inline constexpr std::uint16_t key_end = 0x4F00;
inline constexpr std::uint16_t key_down = 0x5000;
inline constexpr std::uint16_t key_page_down = 0x5100;
inline constexpr std::uint16_t key_insert = 0x5200;
inline constexpr std::uint16_t key_delete = 0x5300;

/// Events that screen_read_key gives in the place of a key, before any key that
/// follows them. No keyboard sends these codes.
/// The window was resized: the size is the new one, and screen_line_place says
/// where the line being edited now stands (or that it could not be told).
inline constexpr std::uint16_t key_resized = 0xFE00;
/// The program was stopped and has been continued: the terminal is in the mode the
/// screen needs again, and screen_cursor is where the cursor stands now, which may
/// be anywhere after what other programs wrote meanwhile.
inline constexpr std::uint16_t key_continued = 0xFD00;
// Extended keys and events have a low byte of 0, characters a high byte of 0: no
// code is both, so the editor takes a code below 0x100 for a character.
static_assert(((key_home | key_up | key_page_up | key_left | key_right | key_end | key_down | key_page_down |
                key_insert | key_delete | key_resized | key_continued) &
               0xFF) == 0);

/// A 16-bit word of the stand-in BIOS data area (segment 0040h). Offsets 0x80 and
/// 0x82 are the keyboard buffer's start and end (0x001E and 0x003E on a PC-AT);
/// every other offset reads 0. From bios_data.cpp on the real hosts; the tests'
/// memory terminal has its own, whose words they set.
std::uint16_t bios_data_word(std::uint16_t offset);

}  // namespace calc::platform
