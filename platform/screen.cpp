// platform/screen.cpp: the one screen behind platform/screen.h, and velmora's
// console writers of platform/output.h, on every host: the teletype model of what
// is shown (teletype.h), the key decoder (key_decoder.h), the control sequences a
// terminal is sent and answers (sequences.h), and the stream path for keys from a
// pipe, over the host's terminal (terminal.h).
//
// A live screen is the terminal or console window that standard output shows on:
// the model keeps its cells, its size is read before each key, and its cursor is
// learned at the start, after a resize and after a continue. A terminal is sent the
// cursor motion, the erasing and the cursor query as bytes, and its wrap at the
// right edge is left to it (teletype.h); a console takes calls for those and is sent
// "\r\n" to wrap. Any other screen is a virtual 80 x 25 one, whose cursor starts at
// the top-left: it follows the bytes written alone, and its output (cursor motion and
// erasing included) is the same bytes on every host, so that plainly typed lines give
// velmina's transcript.
//
// Keys come as bytes, decoded here, or as key codes (a console's key events). From
// a terminal a lone ESC is settled by a timeout and bytes read apart count apart;
// from a stream, by the next byte or the end of input. Keys typed while the screen
// waits for the terminal's answer to its query stay in the input, in order.
//
// Output collects in one buffer, written each time the program waits for input, when
// it has grown large, and at exit: one write per key at most. Its room is reserved
// once when the screen opens; text comes into it a piece at a time, each piece
// followed by a look at the size, so that it never needs more.
#include <algorithm>
#include <array>
#include <chrono>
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
constexpr int answer_wait_ms = 500;  // how long the answer to the cursor query is waited for
// An answer that has not come this long after its query never will: a later answer
// is then taken for the query asked last.
constexpr int answer_forgotten_ms = 2000;
constexpr std::size_t pending_limit = std::size_t{1} << 16;  // more than this is written
// A longer console write is taken a piece of this size at a time. A character adds
// at most 24 bytes for the terminal (a TAB of blanks, each wrapped on a narrow
// screen), the other writes between two looks at the size far less than a piece.
constexpr std::size_t write_piece = 1024;
constexpr std::size_t pending_room = pending_limit + 32 * write_piece;

// What a terminal was seen to do with wrapped rows when its window changed width.
enum class Shape : std::uint8_t { unknown = 0, reflows = 1, cuts = 2 };

bool opened = false;
TerminalKind kind;
Teletype tty;
// Bytes for the terminal not yet written; before the screen is open, the program's
// bytes as they are.
AppendBuffer pending;
std::array<char, 1 << 16> input;  // bytes read: input_next to input_size not yet decoded
std::size_t input_size = 0;
std::size_t input_next = 0;
std::u16string keys;  // key codes read and not yet given
std::size_t keys_next = 0;
bool input_ended = false;
KeyDecoder decoder;
bool continued = false;  // a continue after a stop, to be given before the next key
Cell line_start{};       // the line being edited, as screen_mark_line gave it
int line_length = -1;
AppendBuffer leave;  // the bytes for terminal_set_leave, made anew after each write
int unanswered = 0;  // cursor queries sent whose answers have not come
std::chrono::steady_clock::time_point last_query;
Shape shape = Shape::unknown;
LinePlace place;                  // for the editor, after key_resized
bool check_after_resize = false;  // a resize was drawn anew: ask whether the window stayed
bool keys_before_resize = false;  // the keys already read go before the next resize

// On a live screen, after each write: from the cursor to column 0 of the row below
// the line's last row (and below the cursor's), unless the cursor already stands at
// column 0 of a row below the line.
void prepare_leave() {
  bool fresh = tty.cursor.column == 0;
  int row = tty.cursor.row;
  if (line_length >= 0) {
    const int last = line_cell(line_start, std::max(line_length - 1, 0), tty.columns).row;
    if (last >= row) {
      fresh = false;
      row = std::min(last, tty.rows - 1);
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
  if (opened && kind.live_screen)
    teletype_settle(tty, pending);  // the terminal's cursor where the model's is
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

// The live screen's size, when it differs from the model's.
bool new_size(int& columns, int& rows) {
  return terminal_size(columns, rows) && (columns != tty.columns || rows != tty.rows);
}

// Room at the end of the input for more bytes: what was decoded goes.
std::size_t input_room() {
  if (input_next > 0 && input_size == input.size()) {
    std::memmove(input.data(), input.data() + input_next, input_size - input_next);
    input_size -= input_next;
    input_next = 0;
  }
  return input.size() - input_size;
}

// Takes out of the input the answers to cursor queries: those that came late, to
// queries given up on, are passed over. True with `cell` from the answer to the
// last query asked, once it has come.
bool take_answers(Cell& cell) {
  while (unanswered > 0) {
    const std::string_view rest(input.data() + input_next, input_size - input_next);
    const sequences::CursorReport report = sequences::find_cursor_report(rest);
    if (!report.found) return false;
    char* const at = input.data() + input_next + report.at;
    std::memmove(at, at + report.length, rest.size() - report.at - report.length);
    input_size -= report.length;
    if (--unanswered == 0) {
      cell = report.cell;
      return true;
    }
  }
  return false;
}

// Asks the live screen where the cursor stands, after all output so far: false
// when no answer came in time. A terminal is sent the query and answers within the
// input; whatever else comes meanwhile stays for the keys, and a continue is given
// before them.
bool ask_cursor(Cell& cell) {
  if (kind.console != nullptr) {
    write_pending();
    return kind.console->cursor(cell);
  }
  const auto now = std::chrono::steady_clock::now();
  if (unanswered > 0 && now - last_query > std::chrono::milliseconds(answer_forgotten_ms)) unanswered = 0;
  teletype_settle(tty, pending);  // asked where the model has the cursor, not a wrap before it
  pending.append(sequences::cursor_query);
  write_pending();
  ++unanswered;
  last_query = now;
  const auto deadline = now + std::chrono::milliseconds(answer_wait_ms);
  while (!take_answers(cell)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const std::size_t room = input_room();
    if (input_ended || left.count() <= 0 || room == 0) return false;
    std::size_t count = 0;
    switch (terminal_read(static_cast<int>(left.count()), input.data() + input_size, room, count, keys)) {
      case TerminalInput::bytes: input_size += count; break;
      case TerminalInput::timeout: return false;
      case TerminalInput::continued: continued = true; break;
      case TerminalInput::ended: input_ended = true; return false;
      case TerminalInput::keys:
      case TerminalInput::resized:
      case TerminalInput::interrupted: break;  // the size is read before the next key anyway
    }
  }
  if (cell.column >= tty.columns) {
    // Beyond the last column: the terminal holds a wrap it deferred (a line that a
    // resize re-wrapped to end at a row's end, or output before the program's). It
    // is taken to column 0 of the next row, where the next character would go.
    AppendBuffer none;
    teletype_move(tty, {tty.columns - 1, cell.row}, none);
    teletype_put(tty, '\r', pending);
    teletype_put(tty, '\n', pending);
    cell = tty.cursor;
  }
  return true;
}

// Asks where the cursor is and puts the model's there. Without an answer in time
// the model keeps its cursor, or with `or_column_0`, column 0 of the top row is
// assumed and made sure of: the top row is at or above the real one, where relative
// motion never runs into the top of the screen.
bool learn_cursor(bool or_column_0) {
  Cell cell;
  if (ask_cursor(cell)) {
    AppendBuffer none;  // the terminal's cursor is there already
    teletype_move(tty, cell, none);
    return true;
  }
  if (or_column_0) {
    tty.cursor = {0, 0};
    pending.push('\r');
  }
  return false;
}

// The window has the new size: the model takes it, and the place of the line being
// edited is found from the cursor's, which the terminal is asked for. A terminal
// that re-wraps the line puts the cursor at its offset from the line's first row
// taken at the new width; one that cuts the rows keeps it on its row and column (at
// most the last). The one that the cursor's place shows gives the line's first row;
// where both would put the cursor there but the line's rows differ, what an earlier
// resize showed decides.
void resolve_resize(int columns, int rows) {
  const Cell was = tty.cursor;
  const int was_columns = tty.columns;
  const int was_rows = tty.rows;
  teletype_resize(tty, columns, rows);
  place = {};
  Cell at;
  check_after_resize = ask_cursor(at);
  if (!check_after_resize) return;
  AppendBuffer none;  // the terminal's cursor is there already
  teletype_move(tty, at, none);
  if (line_length < 0) return;
  const std::int64_t offset = static_cast<std::int64_t>(was.row - line_start.row) * was_columns +
                              was.column;  // from the prompt's cell
  const Cell reflowed = line_cell({0, 0}, offset, columns);
  const int reflow_column = reflowed.column;
  const int reflow_row = at.row - reflowed.row;
  const int cut_column = std::min(was.column, columns - 1);
  const int cut_row = at.row - (was.row - line_start.row);
  bool reflows = at.column == reflow_column;
  // A terminal that cuts keeps the cursor's row too, but where a lower window took
  // the top rows away; a taller one may bring back rows from above.
  const int cut_cursor_row = was.row - std::max(was.row - (rows - 1), 0);
  bool cuts = at.column == cut_column && (rows > was_rows || at.row == cut_cursor_row);
  if (reflows && cuts && reflow_row != cut_row) {
    if (shape == Shape::unknown) {
      // Nothing tells them apart yet: the line is drawn from the lower of the two
      // rows, which holds the line's own rows either way, never earlier output.
      place = {true, std::max(reflow_row, cut_row)};
      return;
    }
    reflows = shape == Shape::reflows;
    cuts = shape == Shape::cuts;
  } else if (reflows != cuts) {
    shape = reflows ? Shape::reflows : Shape::cuts;
  }
  if (reflows || cuts) place = {true, reflows ? reflow_row : cut_row};
}

// After a resize was drawn anew: the window may have moved again meanwhile (the
// redraw was made for one size while the terminal had gone on to another). A new
// size is resolved once more; at the same size, a cursor other than the model's
// has the line drawn anew on a fresh row. True when the line is to be drawn again.
bool window_moved() {
  check_after_resize = false;
  int columns = 0;
  int rows = 0;
  if (new_size(columns, rows)) {
    resolve_resize(columns, rows);
    check_after_resize = false;
    return true;
  }
  Cell at;
  if (!ask_cursor(at) || at == tty.cursor) return false;
  AppendBuffer none;
  teletype_move(tty, at, none);
  place = {};
  return true;
}

// Events come before the keys that follow them: a continue, the look at the window
// after a resize was drawn, then a new size (the size is read anew before each key,
// so that a key is never taken at a size the line was not drawn at; but the keys
// read already go first after a resize, so that typing goes on while the window
// keeps changing).
bool next_event(std::uint16_t& key) {
  if (!kind.live_screen) return false;
  if (continued) {
    continued = false;
    int columns = 0;
    int rows = 0;
    if (new_size(columns, rows)) teletype_resize(tty, columns, rows);  // drawn anew at the new size anyway
    learn_cursor(/*or_column_0=*/true);
    key = key_continued;
    return true;
  }
  if (check_after_resize) {
    if (!window_moved()) return false;
    key = key_resized;
    return true;
  }
  if (keys_before_resize && (input_next < input_size || keys_next < keys.size())) return false;
  keys_before_resize = false;
  int columns = 0;
  int rows = 0;
  if (!new_size(columns, rows)) return false;
  resolve_resize(columns, rows);
  keys_before_resize = true;
  key = key_resized;
  return true;
}

// A key from what has been read: key codes first, then the bytes decoded.
bool next_key(std::uint16_t& key) {
  if (keys_next < keys.size()) {
    key = keys[keys_next++];
    return true;
  }
  if (unanswered > 0) {
    Cell late;
    take_answers(late);  // answers that came after their wait was given up
  }
  while (input_next < input_size) {
    const Decoded d = key_decoder_feed(decoder, static_cast<unsigned char>(input[input_next]));
    if (!d.again) ++input_next;
    if (d.has_key) {
      key = d.key;
      return true;
    }
  }
  return false;
}

// Nothing is left to give: waits for the terminal (writing the output first). A
// pending ESC is settled by the time on a terminal; a key comes back when it gives one.
bool wait_for_input(std::uint16_t& key) {
  input_size = 0;
  input_next = 0;
  keys.clear();
  keys_next = 0;
  write_pending();
  // On a terminal, bytes of one read arrived together: a LF that comes in a read of
  // its own is an Enter, even after a CR. From a stream CR LF is always one Enter.
  if (kind.keys_from_terminal) key_decoder_apart(decoder);
  const bool settle_by_time = kind.keys_from_terminal && key_decoder_pending(decoder);
  switch (terminal_read(settle_by_time ? lone_escape_ms : -1, input.data(), input.size(), input_size, keys)) {
    case TerminalInput::timeout:
      if (const Decoded d = key_decoder_settle(decoder); d.has_key) {
        key = d.key;
        return true;
      }
      break;
    case TerminalInput::continued: continued = true; break;
    case TerminalInput::ended: input_ended = true; break;
    case TerminalInput::bytes:
    case TerminalInput::keys:
    case TerminalInput::resized:
    case TerminalInput::interrupted: break;
  }
  return false;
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
  // A virtual screen has no terminal that wraps: its bytes are the program's.
  tty.wrap = !kind.live_screen         ? WrapBytes::none
             : kind.console != nullptr ? WrapBytes::line_break
                                       : WrapBytes::deferred;
  tty.utf8 = kind.utf8;
  input_size = 0;
  input_next = 0;
  keys.clear();
  keys_next = 0;
  input_ended = false;
  decoder = {};
  decoder.utf8 = kind.utf8;
  continued = false;
  unanswered = 0;
  shape = Shape::unknown;
  place = {};
  check_after_resize = false;
  keys_before_resize = false;
  if (kind.live_screen) {
    int columns = 0;
    int rows = 0;
    if (new_size(columns, rows)) teletype_resize(tty, columns, rows);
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

bool screen_line_mode() { return kind.line_mode; }

int screen_type_ready_text(char* out, int max) {
  // Not past an event: a continue comes before the keys behind it.
  if (continued || decoder.state != DecoderState::ground || max <= 0) return 0;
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
    if (next_event(key) || next_key(key)) return true;
    if (input_ended) {
      const Decoded d = key_decoder_settle(decoder);
      key = d.key;
      return d.has_key;
    }
    if (wait_for_input(key)) return true;
  }
}

Cell screen_cursor() { return tty.cursor; }

void screen_set_cursor(Cell cell) {
  if (!kind.live_screen) {
    teletype_move(tty, cell, pending);
    return;
  }
  if (tty.partial_size == 0 && cell == tty.cursor) return;
  if (kind.console == nullptr) {
    teletype_move(tty, cell, pending);
    return;
  }
  const Cell from = teletype_set_cursor(tty, cell, pending);
  if (tty.cursor == from) return;
  write_pending();
  kind.console->place(tty.cursor);
}

void screen_erase_below() {
  if (kind.console == nullptr) {
    teletype_erase_below(tty, pending);
    return;
  }
  teletype_blank_below(tty, pending);
  write_pending();
  kind.console->erase_below(tty.cursor);
}

void screen_hold_wrap() { teletype_hold_wrap(tty, pending); }

void screen_mark_line(Cell start, int length) {
  line_start = start;
  line_length = length;
}

LinePlace screen_line_place() { return place; }

char screen_char(Cell cell) { return teletype_char(tty, cell); }

int screen_columns() { return tty.columns; }

int screen_rows() { return tty.rows; }

}  // namespace calc::platform
