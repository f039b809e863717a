// editor/line_editor.cpp: velmora's line editor on platform/screen.h. The state of
// the line being edited is one struct, LineState; edit_feed is the one switch from
// key to action, and each action is a small verb that changes the state and the
// screen. read_line is a loop of screen_read_key and edit_feed.
//
// The screen arithmetic: text index i stands at linear cell start_column + i of the
// screen, counted from start_row (platform::line_cell); start_row goes down by one
// each time the line makes the screen scroll. After a resize the screen has found
// where the line's first row stands, and the prompt and the line are drawn anew
// from there; after a stop, on a fresh row.
//
// A line taller than the screen (only on very small windows) is shown as a view of
// as many of its rows as the screen has, which follows the cursor: start_row is then
// above the top, and every change draws the view anew, with the prompt whenever the
// line's first row is in it. Nothing scrolls then, and no readout is shown.
#include "editor/line_editor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "editor/history.h"
#include "platform/output.h"
#include "platform/screen.h"

namespace calc::editor {
namespace {

using platform::Cell;
using platform::console_put;
using platform::console_write;

/// What Up and Down do.
enum class Recall : std::int8_t { edited = 0, fresh = 1, browsing = 2 };

// The line being edited, from read_line's start to Enter.
struct LineState {
  char* text = nullptr;  // the line buffer's text: `length` characters, then a NUL
  int length = 0;
  int limit = 0;         // the most characters the line takes
  int cursor = 0;        // the index the next character goes in at
  int start_column = 0;  // the cell of index 0
  int start_row = 0;
  Recall recall = Recall::fresh;
  int recall_index = 1;    // the history entry shown while browsing
  int drawn_columns = 80;  // the screen width the line was laid out at
  // The rows above the top are the terminal's own rendering of the line's first
  // rows, which a resize took there, still joined to those on the screen: what is
  // drawn from the top row goes on from them.
  bool pinned = false;
  // What stood on the start row before the line, the prompt: as much of it as the
  // screen knows (its first screen_kept_columns cells), in its first prompt_length
  // characters (the rest is never read, and left uninitialised: a line is read
  // every few microseconds from a pipe).
  std::array<char, platform::screen_kept_columns> prompt;
  int prompt_length = 0;
  bool key_refused = false;  // a printable key found the line full
};

/// What a key left the line as.
enum class Feed : std::uint8_t { more = 0, done = 1 };

// The buffer has room for 253 characters and the NUL after its two header bytes.
constexpr int buffer_limit = static_cast<int>(LineBuffer::size) - 3;

// Appends n >= 0 in decimal at `out`, with at least `digits` digits, zeros in
// front (printf's %0*d); gives the end.
char* put_number(char* out, int n, int digits = 1) {
  if (n < 10 && digits == 2) *out++ = '0';
  return std::to_chars(out, out + 11, n).ptr;
}

void write_blanks(int n) {
  static constexpr std::string_view blanks =
      "                                                                                ";
  for (; n > 0; n -= static_cast<int>(blanks.size())) {
    console_write(blanks.substr(0, std::min<std::size_t>(static_cast<std::size_t>(n), blanks.size())));
  }
}

Cell cell_of(const LineState& s, int index) {
  return platform::line_cell({s.start_column, s.start_row}, index, platform::screen_columns());
}

void goto_index(const LineState& s, int index) { platform::screen_set_cursor(cell_of(s, index)); }

// One cell left, to the last column of the row above from column 0.
void cursor_left() {
  const Cell at = platform::screen_cursor();
  if (at.column > 0) {
    platform::screen_set_cursor({at.column - 1, at.row});
  } else {
    platform::screen_set_cursor({platform::screen_columns() - 1, at.row - 1});
  }
}

// Cells of the screen from the line's first cell to the end of the screen: 64-bit,
// as a window may be 65535 x 65535.
std::int64_t cells_to_end(const LineState& s) {
  return static_cast<std::int64_t>(platform::screen_rows() - s.start_row) * platform::screen_columns() -
         s.start_column;
}

// The line's rows: from the prompt's to that of the cell after its last character.
std::int64_t line_rows(const LineState& s, int length) {
  return platform::line_cell({0, 0}, static_cast<std::int64_t>(s.prompt_length) + length,
                             platform::screen_columns())
             .row +
         1;
}

// The line needs more rows than the screen has: it is shown as a view. (Its cells
// reach the screen's area; tested without a division, as this runs for every key.)
bool is_tall(const LineState& s, int length) {
  return static_cast<std::int64_t>(platform::screen_columns()) * platform::screen_rows() <=
         static_cast<std::int64_t>(s.prompt_length) + length;
}

// The row the line's first row (the prompt's) stands at.
int first_row(const LineState& s) {
  const int width = platform::screen_columns();
  if (s.prompt_length < width) return s.start_row;
  return s.start_row - platform::line_cell({0, 0}, s.prompt_length, width).row;
}

// The line laid out anew with its first row at `row`: the cell of index 0 follows.
void lay_out_from(LineState& s, int row) {
  const Cell start = platform::line_cell({0, row}, s.prompt_length, platform::screen_columns());
  s.start_column = start.column;
  s.start_row = start.row;
}

// The text from index `from` to the end, written at the cursor.
void write_text(const LineState& s, int from) {
  console_write({s.text + from, static_cast<std::size_t>(s.length - from)});
}

// The cells [from, to) of the prompt and the text, written at the cursor.
void write_cells(const LineState& s, std::int64_t from, std::int64_t to) {
  const auto prompt_end = std::min<std::int64_t>(to, s.prompt_length);
  if (from < prompt_end) {
    console_write({s.prompt.data() + from, static_cast<std::size_t>(prompt_end - from)});
  }
  const std::int64_t text_from = std::max<std::int64_t>(from, s.prompt_length) - s.prompt_length;
  const std::int64_t text_to = to - s.prompt_length;
  if (text_from < text_to) {
    console_write({s.text + text_from, static_cast<std::size_t>(text_to - text_from)});
  }
}

// The screen scrolls up n rows: what they held goes above the top.
void scroll_up(int n) {
  platform::screen_set_cursor({0, platform::screen_rows() - 1});
  for (int k = 0; k < n; ++k) console_put('\n');
}

// A line shown as a view: a line taller than the screen, or one whose first rows
// are above the top. The screen shows as many of its rows as it has, those that
// hold the cursor, moved as little as that needs from the rows shown before; they
// are drawn anew from the top-left cell, the prompt with the first row. The
// bottom-right cell is written without making the screen scroll.
//
// Rows a resize took above the top (pinned) stay the line's first rows: the view
// goes on from them, and moves down by scrolling them on up. Where the cursor needs
// one of them, the rows of the line still on the screen are scrolled away after
// them (the terminal keeps that rendering whole above the top), and the line is
// shown anew from the top row.
void show_view(LineState& s) {
  const int width = platform::screen_columns();
  const int height = platform::screen_rows();
  if (const int above = first_row(s); above > 0) {
    // Earlier output above the line goes up off the screen first, as it would
    // have, had the line been typed there.
    scroll_up(above);
    s.start_row -= above;
  }
  const std::int64_t rows = line_rows(s, s.length);
  const std::int64_t cursor_row =
      platform::line_cell({0, 0}, static_cast<std::int64_t>(s.prompt_length) + s.cursor, width).row;
  std::int64_t top = -static_cast<std::int64_t>(first_row(s));
  if (s.pinned && cursor_row < top) {
    scroll_up(static_cast<int>(std::clamp<std::int64_t>(rows - top, 0, height)));
    s.pinned = false;
    top = 0;
  } else if (s.pinned && cursor_row >= top + height) {
    const auto up = static_cast<int>(cursor_row - height + 1 - top);
    scroll_up(up);
    top += up;
  }
  if (!s.pinned) {
    top = std::clamp<std::int64_t>(top, cursor_row - height + 1, cursor_row);
    top = std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(rows - height, 0));
  }
  lay_out_from(s, static_cast<int>(-top));
  platform::screen_set_cursor({0, 0});
  platform::screen_erase_below();
  const std::int64_t from = top * width;
  const std::int64_t end = (top + height) * width;
  const std::int64_t to = std::min<std::int64_t>(end, static_cast<std::int64_t>(s.prompt_length) + s.length);
  write_cells(s, from, to);
  if (to == end) platform::screen_hold_wrap();  // the bottom-right cell: no scroll
  goto_index(s, s.cursor);
}

// The prompt and the whole line, drawn anew with its first row at `row`, after
// blanking the screen from there on; the cursor at its index. A line taller than
// the screen is shown as a view; a line that fits but whose first row is above the
// top is drawn from the top row, the rows above being gone.
void draw_at(LineState& s, int row) {
  s.drawn_columns = platform::screen_columns();
  if (row < 0 || is_tall(s, s.length)) {
    lay_out_from(s, row);
    show_view(s);
    return;
  }
  s.pinned = false;
  platform::screen_set_cursor({0, row});
  platform::screen_erase_below();
  console_write({s.prompt.data(), static_cast<std::size_t>(s.prompt_length)});
  const Cell start = platform::screen_cursor();
  write_text(s, 0);
  const Cell end = platform::screen_cursor();
  const int width = platform::screen_columns();
  s.start_column = start.column;
  s.start_row = end.row - platform::line_cell({start.column, 0}, s.length, width).row;  // less if it scrolled
  goto_index(s, s.cursor);
}

// The line is shown as a view, or was until this change.
bool in_view(const LineState& s) { return first_row(s) < 0 || is_tall(s, s.length); }

// The cursor's index changed in a line shown as a view: the view follows it when
// its row is off the screen.
void view_follow(LineState& s) {
  const int row = cell_of(s, s.cursor).row;
  if (row < 0 || row >= platform::screen_rows()) {
    show_view(s);
  } else {
    goto_index(s, s.cursor);
  }
}

void redraw_line(const LineState& s) {
  const Cell saved = platform::screen_cursor();
  goto_index(s, 0);
  write_text(s, 0);
  platform::screen_set_cursor(saved);
}

// Blanks the line on the screen and puts the cursor on its first cell; the text in
// the buffer stays.
void clear_line(LineState& s) {
  goto_index(s, 0);
  write_blanks(s.length);
  platform::screen_set_cursor({s.start_column, s.start_row});
}

// After an insertion with n characters in the line: when the cell after the last
// character lies below the screen, the screen has scrolled. Shows the readout of the
// cursor and leaves the cursor at the cell of the insertion point.
bool check_scroll(LineState& s, int n) {
  const int rows = platform::screen_rows();
  // The row of cell start_column + n is below the last one: tested without a
  // division, as this runs for every key typed.
  if (n < cells_to_end(s)) return false;
  --s.start_row;
  const Cell at = platform::screen_cursor();
  platform::screen_set_cursor({1, 2});
  // "(%02d,%02d) %d" of the cursor and the screen's rows.
  std::array<char, 40> readout;
  char* p = readout.data();
  *p++ = '(';
  p = put_number(p, at.column, 2);
  *p++ = ',';
  p = put_number(p, at.row, 2);
  *p++ = ')';
  *p++ = ' ';
  p = put_number(p, rows);
  console_write({readout.data(), static_cast<std::size_t>(p - readout.data())});
  // The cursor belongs at the insertion point's cell by the new start_row, wherever
  // the scroll left the cell that the tail's redraw put it back on.
  goto_index(s, s.cursor);
  return true;
}

// Puts c into the buffer at the cursor, which moves on; the screen is not touched.
void insert_in_buffer(LineState& s, char c) {
  std::memmove(s.text + s.cursor + 1, s.text + s.cursor, static_cast<std::size_t>(s.length - s.cursor));
  s.text[s.cursor] = c;
  ++s.cursor;
  ++s.length;
  s.text[s.length] = '\0';
}

void edit_insert(LineState& s, char c) {
  if (s.length >= s.limit) return;  // refused: no echo, no sound
  if (in_view(s) || is_tall(s, s.length + 1)) {
    insert_in_buffer(s, c);
    show_view(s);
    return;
  }
  console_put(c);
  if (s.cursor < s.length) {
    // The old tail lands one cell to the right of where it stood.
    const Cell saved = platform::screen_cursor();
    write_text(s, s.cursor);
    platform::screen_set_cursor(saved);
  }
  insert_in_buffer(s, c);
  if (check_scroll(s, s.length)) redraw_line(s);
}

// After a printable key at the end of the line, the printable keys that stand ready
// behind it (pasted, or from a pipe) go in as one run: the same characters reach the
// screen as key by key. The run stops where the line is full and before the cell
// that would scroll the screen; from there on keys go one by one again.
void edit_insert_ready(LineState& s) {
  if (s.cursor != s.length || in_view(s)) return;
  const int line_room = s.limit - s.length;
  const std::int64_t screen_room = cells_to_end(s) - 1 - s.length;
  const int n = platform::screen_type_ready_text(
      s.text + s.length, static_cast<int>(std::min<std::int64_t>(line_room, screen_room)));
  if (n <= 0) return;
  s.length += n;
  s.text[s.length] = '\0';
  s.cursor = s.length;
}

void edit_insert_text(LineState& s, std::string_view text) {
  for (const char c : text) edit_insert(s, c);
}

// The character at the cursor goes; the blank wipes the former last cell.
void delete_at_cursor(LineState& s) {
  std::memmove(s.text + s.cursor, s.text + s.cursor + 1, static_cast<std::size_t>(s.length - s.cursor - 1));
  --s.length;
  s.text[s.length] = '\0';
  s.recall = s.length > 0 ? Recall::edited : Recall::fresh;
  if (in_view(s)) {
    show_view(s);
    return;
  }
  const Cell saved = platform::screen_cursor();
  write_text(s, s.cursor);
  console_put(' ');
  platform::screen_set_cursor(saved);
}

void edit_move_left(LineState& s) {
  if (s.cursor == 0) return;
  --s.cursor;
  if (in_view(s)) {
    view_follow(s);
  } else {
    cursor_left();
  }
}

void edit_move_right(LineState& s) {
  if (s.cursor == s.length) return;
  if (in_view(s)) {
    ++s.cursor;
    view_follow(s);
    return;
  }
  console_put(s.text[s.cursor]);  // the screen moves the cursor on, wrapping
  ++s.cursor;
}

void edit_move_home(LineState& s) {
  if (s.cursor == 0) return;
  s.cursor = 0;
  if (in_view(s)) {
    view_follow(s);
  } else {
    platform::screen_set_cursor({s.start_column, s.start_row});
  }
}

void edit_move_end(LineState& s) {
  if (s.cursor == s.length) return;
  s.cursor = s.length;
  if (in_view(s)) {
    view_follow(s);
  } else {
    goto_index(s, s.length);
  }
}

void edit_backspace(LineState& s) {
  if (s.cursor == 0) return;
  --s.cursor;
  if (!in_view(s)) cursor_left();
  delete_at_cursor(s);
}

void edit_delete(LineState& s) {
  if (s.cursor != s.length) delete_at_cursor(s);
}

// The line emptied; a view gives way to the prompt on the top row.
void empty_line(LineState& s) {
  const bool view = in_view(s);
  if (!view) clear_line(s);
  s.cursor = 0;
  s.length = 0;
  s.text[0] = '\0';
  if (view) show_view(s);
}

void edit_clear(LineState& s) {
  if (s.length == 0) return;
  empty_line(s);
  s.recall = Recall::fresh;
}

void edit_recall(LineState& s, bool older) {
  switch (s.recall) {
    case Recall::edited: return;
    case Recall::fresh:
      s.recall_index = 1;
      s.recall = Recall::browsing;
      break;
    case Recall::browsing:
      if (older && history_count() > s.recall_index) {
        ++s.recall_index;
      } else if (!older && s.recall_index > 1) {
        --s.recall_index;
      } else {
        return;  // at the oldest or the newest entry already
      }
      break;
  }
  const char* entry = history_get(s.recall_index);
  if (entry == nullptr) return;
  empty_line(s);
  const std::string_view text(entry);
  const int kept = static_cast<int>(std::min<std::size_t>(text.size(), static_cast<std::size_t>(s.limit)));
  if (is_tall(s, kept)) {
    // Taller than the screen: shown once, as a view, not a character at a time.
    for (int i = 0; i < kept; ++i) insert_in_buffer(s, text[static_cast<std::size_t>(i)]);
    show_view(s);
    return;
  }
  edit_insert_text(s, text);
}

// A printable key: inserted, and the printable keys ready behind it with it.
void edit_type(LineState& s, char c) {
  if (s.length >= s.limit) s.key_refused = true;
  edit_insert(s, c);
  edit_insert_ready(s);
  s.recall = Recall::edited;  // also when the line was full
}

// The window was resized: the screen has found where the line's first row stands
// now, and it is drawn anew from there; where it could not tell, on a fresh row
// below the cursor, leaving the rows above as they are.
void edit_resized(LineState& s) {
  const platform::LinePlace place = platform::screen_line_place();
  if (!place.found) {
    console_write("\r\n");
    draw_at(s, platform::screen_cursor().row);
    return;
  }
  if (place.row < 0) {
    // The line's first rows have gone above the top, where a terminal that re-wraps
    // keeps them joined to those still on the screen: the line goes on from them.
    lay_out_from(s, place.row);
    s.pinned = true;
    s.drawn_columns = platform::screen_columns();
    show_view(s);
    return;
  }
  draw_at(s, place.row);
}

// The program was continued after a stop: the prompt and the line go on a fresh row
// below whatever was written meanwhile, or below the line itself if nothing was.
void edit_continued(LineState& s) {
  const Cell at = platform::screen_cursor();
  const Cell start{s.start_column, s.start_row};
  if (at == platform::line_cell(start, s.cursor, s.drawn_columns)) {
    platform::screen_set_cursor(platform::line_cell(start, s.length, s.drawn_columns));
    console_write("\r\n");
  } else if (at.column != 0) {
    console_write("\r\n");
  }
  draw_at(s, platform::screen_cursor().row);
}

// A new line right after the prompt, which stands before the cursor on its row.
void edit_start(LineState& s, LineBuffer& line) {
  const Cell start = platform::screen_cursor();
  s.start_column = start.column;
  s.start_row = start.row;
  s.drawn_columns = platform::screen_columns();
  s.prompt_length = std::min(start.column, platform::screen_kept_columns);
  for (int column = 0; column < s.prompt_length; ++column) {
    s.prompt[static_cast<std::size_t>(column)] = platform::screen_char({column, start.row});
  }
  s.text = line.text();
  s.limit = std::min(line.capacity() - 1, buffer_limit);
  s.text[0] = '\0';
  // From a stream, the printable keys that stand ready at the start go in as one
  // run, as edit_insert_ready takes those after a first key.
  if (!platform::screen_keys_from_terminal()) {
    edit_insert_ready(s);
    if (s.length > 0) s.recall = Recall::edited;
  }
}

// The one switch from key to action.
Feed edit_feed(LineState& s, std::uint16_t key) {
  switch (key) {
    case platform::key_enter: return Feed::done;
    case platform::key_resized: edit_resized(s); break;
    case platform::key_continued: edit_continued(s); break;
    case platform::key_left: edit_move_left(s); break;
    case platform::key_right: edit_move_right(s); break;
    case platform::key_home: edit_move_home(s); break;
    case platform::key_end: edit_move_end(s); break;
    case platform::key_backspace: edit_backspace(s); break;
    case platform::key_delete: edit_delete(s); break;
    case platform::key_escape: edit_clear(s); break;
    case platform::key_tab: edit_insert_text(s, "ANS"); break;
    case platform::key_up:
    case platform::key_down: edit_recall(s, key == platform::key_up); break;
    case platform::key_insert:
    case platform::key_page_up:
    case platform::key_page_down: break;  // no overwrite mode, no paging
    default:
      if (key >= 0x20 && key <= 0x7E) edit_type(s, static_cast<char>(key));
      break;  // every other key and character does nothing
  }
  return Feed::more;
}

// Enter: the cursor goes to column 0 of the row where the text ends.
const char* edit_stop(LineState& s, LineBuffer& line) {
  platform::screen_mark_line({}, -1);
  s.cursor = s.length;
  if (in_view(s)) {
    view_follow(s);
  } else {
    goto_index(s, s.length);
  }
  console_put('\r');  // CR only: the main loop writes the line feed
  line.bytes[1] = static_cast<std::uint8_t>(s.length);
  // On a terminal the refusal was there to see; from a stream the line that is
  // handed on lacks what was sent, so it is an error, never evaluated cut.
  if (s.key_refused && !platform::screen_keys_from_terminal()) line.overflowed = true;
  history_add(s.text);
  return s.text;
}

}  // namespace

const char* read_line(LineBuffer& line) {
  if (line.capacity() == 0) return nullptr;
  LineState s;
  edit_start(s, line);
  for (;;) {
    // Where the line stands, for the way out of a stop or a signal during the wait.
    platform::screen_mark_line({s.start_column, s.start_row}, s.length);
    std::uint16_t key = 0;
    if (!platform::screen_read_key(key)) {
      if (s.length == 0) {
        platform::screen_mark_line({}, -1);
        return nullptr;
      }
      key = platform::key_enter;  // a last line without its Enter is still a line
    }
    if (edit_feed(s, key) == Feed::done) return edit_stop(s, line);
  }
}

}  // namespace calc::editor
