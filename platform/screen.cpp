// platform/screen.cpp: the one screen behind platform/screen.h, and velmora's
// console writers of platform/output.h, on every host: the teletype model of what
// is shown (teletype.h), the key decoder (key_decoder.h) and the stream path for
// keys from a pipe, over the host's terminal (terminal.h).
//
// A live screen is the terminal or console window that standard output shows on:
// the model keeps its cells, its size is read before each key and its cursor learned
// at the start, after a resize and after a continue; it is sent "\r\n" to wrap at
// once at the last column, and the terminal places the cursor and erases. Any other
// screen is a virtual 80 x 25 one, whose cursor starts at the top-left: it follows
// the bytes written alone, and its output (cursor motion and erasing included) is
// the same bytes on every host, so that plainly typed lines give velmina's transcript.
//
// Keys come as bytes, decoded here, or as key codes (a console's key events). From
// a terminal a lone ESC is settled by a timeout and bytes read apart count apart;
// from a stream, by the next byte or the end of input.
//
// Output collects in one buffer, written each time the program waits for input, when
// it has grown large, and at exit: one write per key at most. Its room is reserved
// once when the screen opens; text comes into it a piece at a time, each piece
// followed by a look at the size, so that it never needs more.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/output.h"
#include "platform/printable.h"
#include "platform/screen.h"
#include "platform/sequences.h"
#include "platform/teletype.h"
#include "platform/terminal.h"

namespace calc::platform {
namespace {

constexpr int lone_escape_ms = 100;  // no further byte within this time: the Esc key
constexpr std::size_t pending_limit = std::size_t{1} << 16;  // more than this is written
// A longer console write is taken a piece of this size at a time. A character adds
// at most 24 bytes for the terminal (a TAB of blanks, each wrapped on a narrow
// screen), the other writes between two looks at the size far less than a piece.
constexpr std::size_t write_piece = 1024;
constexpr std::size_t pending_room = pending_limit + 32 * write_piece;

// What a wait for input brought besides keys, given before the keys after it.
enum class Event : std::uint8_t { none = 0, resized = 1, continued = 2 };

bool opened = false;
TerminalKind kind;
Teletype tty;
// Bytes for the terminal not yet written; before the screen is open, the program's
// bytes as they are.
AppendBuffer pending;
std::array<char, 1 << 16> input;  // bytes read: input_next to input_size not yet decoded
std::size_t input_size = 0;
std::size_t input_next = 0;
std::u16string keys;        // key codes read and not yet given
std::size_t keys_next = 0;
bool input_ended = false;
KeyDecoder decoder;
Event event = Event::none;
Cell line_start{};     // the line being edited, as screen_mark_line gave it
int line_length = -1;
AppendBuffer leave;    // the bytes for terminal_set_leave, made anew after each write

// On a live screen, after each write: from the cursor to column 0 of the row below
// the line's last row (and below the cursor's), unless the cursor already stands at
// column 0 of a row below the line.
void prepare_leave() {
  bool fresh = tty.cursor.column == 0;
  int row = tty.cursor.row;
  if (line_length >= 0) {
    const std::int64_t cells = std::max(line_start.column + line_length - 1, 0);
    const std::int64_t last = line_start.row + cells / tty.columns;
    if (last >= row) {
      fresh = false;
      row = static_cast<int>(std::min<std::int64_t>(last, tty.rows - 1));
    }
  }
  leave.clear();
  if (!fresh) {
    sequences::append_motion(tty.cursor, {0, row}, leave);
    leave.push('\n');
  }
  terminal_set_leave(leave.data(), leave.size);
}

void write_pending() {
  if (!pending.empty()) {
    if (opened) {
      terminal_write(pending.data(), pending.size, tty.cursor);
    } else {
      write_stdout(pending.data(), pending.size);
    }
    pending.clear();
  }
  if (opened && kind.live_screen) prepare_leave();
}

// Takes the live screen's size into the model: true when it changed.
bool learn_size() {
  int columns = 0;
  int rows = 0;
  if (!terminal_size(columns, rows) || (columns == tty.columns && rows == tty.rows)) return false;
  teletype_resize(tty, columns, rows);
  return true;
}

// Asks the live screen where the cursor is. Without an answer in time the model
// keeps its cursor, or with `or_column_0`, column 0 of the top row is assumed and
// made sure of: the top row is at or above the real one, where relative motion
// never runs into the top of the screen.
void learn_cursor(bool or_column_0) {
  write_pending();
  Cell cell;
  if (terminal_cursor(cell)) {
    AppendBuffer none;  // the terminal's cursor is there already
    teletype_move(tty, cell, none);
  } else if (or_column_0) {
    tty.cursor = {0, 0};
    pending.push('\r');
  }
}

}  // namespace

void console_put(char c) {
  if (opened) {
    teletype_put(tty, c, pending);
  } else {
    pending.push(c);
  }
  if (pending.size > pending_limit) write_pending();
}

namespace {

[[gnu::noinline]] void write_in_pieces(std::string_view text) {
  while (!text.empty()) {
    const std::string_view piece = text.substr(0, write_piece);
    console_write(piece);
    text.remove_prefix(piece.size());
  }
}

}  // namespace

void console_write(std::string_view text) {
  if (text.size() > write_piece) [[unlikely]] {
    write_in_pieces(text);
    return;
  }
  if (opened) {
    teletype_write(tty, text.data(), text.size(), pending);
  } else {
    pending.append(text);
  }
  if (pending.size > pending_limit) write_pending();
}

void output_flush() { write_pending(); }

void screen_open() {
  if (opened) return;
  write_pending();
  static bool exit_hook = false;
  if (!exit_hook) {
    exit_hook = true;
    std::atexit(screen_close);
  }
  pending.reserve(pending_room);
  leave.reserve(leave_bytes_max);
  line_length = -1;
  kind = terminal_open();
  opened = true;
  // A live screen keeps what the program wrote, so that a line can be drawn again.
  teletype_reset(tty, 80, 25, {0, 0}, /*keep_cells=*/kind.live_screen);
  // A virtual screen has no terminal that defers the wrap: its bytes are the program's.
  tty.send_wrap = kind.live_screen;
  tty.utf8 = kind.utf8;
  input_size = 0;
  input_next = 0;
  keys.clear();
  keys_next = 0;
  input_ended = false;
  decoder = {};
  event = Event::none;
  if (kind.live_screen) {
    learn_size();
    learn_cursor(/*or_column_0=*/true);
  }
}

void screen_close() {
  if (!opened) return;
  write_pending();
  terminal_close();
  opened = false;
  pending.release();
  leave.release();
  std::u16string().swap(keys);
  std::vector<char>().swap(tty.cells);
  std::vector<std::int64_t>().swap(tty.row_tags);
  tty.keep_cells = false;
}

bool screen_keys_from_terminal() { return kind.keys_from_terminal; }

int screen_type_ready_text(char* out, int max) {
  // Not past an event: a resize or a continue comes before the keys behind it.
  if (event != Event::none || decoder.state != DecoderState::ground || max <= 0) return 0;
  // The LF of a CR LF read together is no key: passed over, as the decoder would.
  if (decoder.after_cr && input_next < input_size && input[input_next] == '\n') {
    ++input_next;
    decoder.after_cr = false;
  }
  const std::size_t left = std::min(input_size - input_next, static_cast<std::size_t>(max));
  const std::size_t n = printable_run(input.data() + input_next, left);
  if (n == 0) return 0;
  std::memcpy(out, input.data() + input_next, n);
  input_next += n;
  decoder.after_cr = false;  // as each of them would have done
  teletype_write_printable(tty, out, n, pending);
  return static_cast<int>(n);
}

bool screen_read_key(std::uint16_t& key) {
  for (;;) {
    // Events come before the keys that follow them; each asks the terminal where
    // the cursor stands (keys typed ahead of its answer are kept).
    if (event == Event::continued) {
      event = Event::none;
      if (kind.live_screen) {
        learn_size();  // drawn anew at the new size anyway
        learn_cursor(/*or_column_0=*/true);
        key = key_continued;
        return true;
      }
    }
    // The size is read anew before each key: a key is never taken at a size the
    // line was not drawn at.
    if (kind.live_screen && learn_size()) event = Event::resized;
    if (event == Event::resized) {
      event = Event::none;
      if (kind.live_screen) {
        learn_cursor(/*or_column_0=*/false);
        key = key_resized;
        return true;
      }
    }
    if (keys_next < keys.size()) {
      key = keys[keys_next++];
      return true;
    }
    while (input_next < input_size) {
      const Decoded d = key_decoder_feed(decoder, static_cast<unsigned char>(input[input_next]));
      if (!d.again) ++input_next;
      if (d.has_key) {
        key = d.key;
        return true;
      }
    }
    input_size = 0;
    input_next = 0;
    keys.clear();
    keys_next = 0;
    write_pending();
    if (input_ended) {
      const Decoded d = key_decoder_settle(decoder);
      key = d.key;
      return d.has_key;
    }
    // On a terminal, bytes of one read arrived together: a LF that comes in a read of
    // its own is an Enter, even after a CR. From a stream CR LF is always one Enter.
    if (kind.keys_from_terminal) key_decoder_apart(decoder);
    const bool settle_by_time = kind.keys_from_terminal && key_decoder_pending(decoder);
    const int timeout_ms = settle_by_time ? lone_escape_ms : -1;
    switch (terminal_read(timeout_ms, input.data(), input.size(), input_size, keys)) {
      case TerminalInput::bytes:
      case TerminalInput::keys:
      case TerminalInput::interrupted:
        break;
      case TerminalInput::timeout:
        if (const Decoded d = key_decoder_settle(decoder); d.has_key) {
          key = d.key;
          return true;
        }
        break;
      case TerminalInput::resized:
        event = Event::resized;
        break;
      case TerminalInput::continued:
        event = Event::continued;
        break;
      case TerminalInput::ended:
        input_ended = true;
        break;
    }
  }
}

Cell screen_cursor() { return tty.cursor; }

void screen_set_cursor(Cell cell) {
  if (!kind.live_screen) {
    teletype_move(tty, cell, pending);
    return;
  }
  if (tty.partial_size == 0 && cell == tty.cursor) return;
  const Cell from = teletype_set_cursor(tty, cell, pending);
  if (tty.cursor != from) terminal_place(from, tty.cursor, pending);
}

void screen_erase_below() {
  if (!kind.live_screen) {
    teletype_erase_below(tty, pending);
    return;
  }
  teletype_blank_below(tty, pending);
  terminal_erase_below(tty.cursor, pending);
}

void screen_mark_line(Cell start, int length) {
  line_start = start;
  line_length = length;
}

char screen_char(Cell cell) { return teletype_char(tty, cell); }

int screen_columns() { return tty.columns; }

int screen_rows() { return tty.rows; }

}  // namespace calc::platform
