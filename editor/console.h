// editor/console.h: the keyboard, the text screen and the machine check, as the
// line editor sees them. Nothing is cached: size and cursor are asked for anew.
#pragma once
#include <cstdint>

#include "platform/screen.h"

namespace calc::editor {

using platform::Cell;

using platform::key_backspace;
using platform::key_delete;
using platform::key_down;
using platform::key_end;
using platform::key_enter;
using platform::key_escape;
using platform::key_home;
using platform::key_insert;
using platform::key_left;
using platform::key_page_down;
using platform::key_page_up;
using platform::key_right;
using platform::key_tab;
using platform::key_up;
using platform::key_continued;
using platform::key_resized;

/// What read_key gives once input has ended. No key has this code: characters have
/// a high byte of 0 and extended keys a low byte of 0.
inline constexpr std::uint16_t key_end_of_input = 0xFFFF;

/// The value check_machine gives on a PC-AT/XT compatible machine.
inline constexpr int machine_compatible = 73;

/// Takes over the screen (raw mode on a terminal). Once, before "READY" is written.
void console_open();

/// True when the keys are typed on a terminal, false when they come from a stream.
bool keys_from_terminal();

/// Takes up to `max` printable characters that stand ready as keys, without
/// waiting; gives their count.
int take_ready_text(char* out, int max);

/// Waits for a key and gives its code; key_end_of_input once input has ended.
std::uint16_t read_key();

/// The character part of a key code: its low 8 bits (0 for an extended key).
std::uint8_t key_char(std::uint16_t key);

/// Places the cursor; a cell off the screen is taken to the nearest one on it.
void set_cursor(int column, int row);

/// The cell where the next character written will appear.
Cell get_cursor();

/// Blanks the screen from the cursor to its end; the cursor stays.
void erase_below();

/// The character the program last wrote at a cell (a blank when unknown).
char char_at(int column, int row);

/// The screen's size in columns and rows.
int screen_columns();
int screen_rows();

/// Console output, with no translation: one character, a NUL-terminated string,
/// `length` characters of printable ASCII only, and printf-style formatted text.
void put_char(char c);
void put_string(const char* text);
void put_text(const char* text, int length);
[[gnu::format(printf, 1, 2)]] void put_format(const char* format, ...);

/// 73 when the BIOS data area keeps the keyboard buffer where PC-AT and XT machines
/// do (words 0x001E at 0040:0080 and 0x003E at 0040:0082), else 0.
int check_machine();

}  // namespace calc::editor
