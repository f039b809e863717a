// editor/line_editor.cpp: the key table of velmora's line editor and its screen
// arithmetic. Text index i stands at linear cell start_column + i of the screen,
// counted from start_row; start_row goes down by one each time the line makes the
// screen scroll, and may go above the top on a screen too small for the line.
// After a resize or a stop the terminal is asked where the cursor is, and the
// prompt and the line are drawn anew from there.
#include "editor/line_editor.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "editor/console.h"
#include "editor/history.h"

namespace calc::editor {
namespace {

/// What Up and Down do.
enum class Recall : std::int8_t { edited = 0, fresh = 1, browsing = 2 };

// The editor serves one line at a time; its state lasts from entry to Enter.
char* text = nullptr;
int edit_length = 0;
int edit_limit = 0;
int edit_cursor = 0;
int start_column = 0;
int start_row = 0;
Recall recall_state = Recall::fresh;
int recall_index = 1;
int drawn_columns = 80;  // the screen width the line was laid out at
std::string prompt;      // what stood on the start row before the line: the prompt
bool key_refused = false;  // a printable key found the line full

// The buffer has room for 253 characters and the NUL after its two header bytes.
constexpr int buffer_limit = static_cast<int>(LineBuffer::size) - 3;

Cell cell_of(int index) {
  const int width = screen_columns();
  const int p = start_column + index;
  return {p % width, start_row + p / width};
}

void goto_offset(int index) {
  const Cell cell = cell_of(index);
  set_cursor(cell.column, cell.row);
}

void put_cursor_back(Cell cell) { set_cursor(cell.column, cell.row); }

void cursor_left() {
  const Cell at = get_cursor();
  if (at.column > 0) {
    set_cursor(at.column - 1, at.row);
  } else {
    set_cursor(screen_columns() - 1, at.row - 1);
  }
}

// The first index whose cell is on the screen: 0 unless the start has scrolled off
// the top. Its cell is then column 0 of row 0.
int first_visible() {
  if (start_row >= 0) return 0;
  return std::clamp(-start_row * screen_columns() - start_column, 0, edit_length);
}

void redraw_line() {
  const Cell saved = get_cursor();
  text[edit_length] = '\0';
  const int from = first_visible();
  goto_offset(from);
  put_string(text + from);
  put_cursor_back(saved);
}

// Blanks the line on the screen and puts the cursor on its first cell; the text in
// the buffer stays. A start above the top moves to the top-left cell, where the
// blanked line is written anew.
void clear_line() {
  const int from = first_visible();
  goto_offset(from);
  put_format("%*s", edit_length - from, "");
  if (start_row < 0) {
    start_column = 0;
    start_row = 0;
  }
  set_cursor(start_column, start_row);
}

// After an insertion with n characters in the line: when the cell after the last
// character lies below the screen, the screen has scrolled. Shows the readout of the
// cursor and leaves the cursor at the cell of the insertion point.
bool check_scroll(int n) {
  const int rows = screen_rows();
  // The row of cell start_column + n is below the last one: tested without a
  // division, as this runs for every key typed.
  if (start_column + n < (rows - start_row) * screen_columns()) return false;
  --start_row;
  const Cell at = get_cursor();
  set_cursor(1, 2);
  put_format("(%02d,%02d) %d", at.column, at.row, rows);
  // The cursor belongs at the insertion point's cell by the new start_row, wherever
  // the scroll left the cell that redraw_tail put it back on.
  goto_offset(edit_cursor);
  return true;
}

void insert_char(char ch) {
  if (edit_length >= edit_limit) return;  // refused: no echo, no sound
  put_char(ch);
  if (edit_cursor < edit_length) {
    // The old tail lands one cell to the right of where it stood.
    const Cell saved = get_cursor();
    put_string(text + edit_cursor);
    put_cursor_back(saved);
    std::memmove(text + edit_cursor + 1, text + edit_cursor,
                 static_cast<std::size_t>(edit_length - edit_cursor));
  }
  text[edit_cursor] = ch;
  ++edit_cursor;
  ++edit_length;
  text[edit_length] = '\0';
  if (check_scroll(edit_length)) redraw_line();
}

// After a printable key at the end of the line, the printable keys that stand ready
// behind it (pasted, or from a pipe) go in as one run: the same characters reach the
// screen as key by key. The run stops where the line is full and before the cell
// that would scroll the screen; from there on keys go one by one again.
void insert_ready_text() {
  if (edit_cursor != edit_length) return;
  const int line_room = edit_limit - edit_length;
  const int screen_room =
      (screen_rows() - start_row) * screen_columns() - start_column - 1 - edit_length;
  const int n = take_ready_text(text + edit_length, std::min(line_room, screen_room));
  if (n <= 0) return;
  edit_length += n;
  text[edit_length] = '\0';
  put_text(text + edit_cursor, n);
  edit_cursor = edit_length;
}

void insert_text(const char* s) {
  for (; *s != '\0'; ++s) insert_char(*s);
}

// The character at edit_cursor goes; the blank wipes the former last cell.
void delete_char() {
  std::memmove(text + edit_cursor, text + edit_cursor + 1,
               static_cast<std::size_t>(edit_length - edit_cursor - 1));
  --edit_length;
  text[edit_length] = '\0';
  const Cell saved = get_cursor();
  put_string(text + edit_cursor);
  put_char(' ');
  put_cursor_back(saved);
}

void after_delete() { recall_state = edit_length > 0 ? Recall::edited : Recall::fresh; }

void recall(bool older) {
  switch (recall_state) {
    case Recall::edited:
      return;
    case Recall::fresh:
      recall_index = 1;
      recall_state = Recall::browsing;
      break;
    case Recall::browsing:
      if (older && history_count() > recall_index) {
        ++recall_index;
      } else if (!older && recall_index > 1) {
        --recall_index;
      } else {
        return;  // at the oldest or the newest entry already
      }
      break;
  }
  const char* entry = history_get(recall_index);
  if (entry == nullptr) return;
  clear_line();
  edit_cursor = 0;
  edit_length = 0;
  text[0] = '\0';
  insert_text(entry);
}

// Draws the prompt and the whole line from column 0 of `row`, after blanking the
// screen from there on, and puts the cursor at its index.
void draw_from(int row) {
  set_cursor(0, row);
  erase_below();
  put_string(prompt.c_str());
  const Cell start = get_cursor();
  text[edit_length] = '\0';
  put_string(text);
  const Cell end = get_cursor();
  const int width = screen_columns();
  start_column = start.column;
  start_row = end.row - (start.column + edit_length) / width;  // less if it scrolled
  drawn_columns = width;
  goto_offset(edit_cursor);
}

// The window was resized: where the cursor stands now has been learned from the
// terminal. The line is drawn anew from the row that held its start if the rows did
// not move relative to the cursor; a terminal that reflowed the rows may leave
// pieces of the earlier rendering above that, but none in the rows drawn now.
void after_resize() {
  const Cell at = get_cursor();
  const int rows_above = (start_column + edit_cursor) / drawn_columns;
  draw_from(std::max(at.row - rows_above, 0));
}

// The program was continued after a stop: the prompt and the line go on a fresh row
// below whatever was written meanwhile, or below the line itself if nothing was.
void after_continue() {
  const Cell at = get_cursor();
  const int p = start_column + edit_cursor;
  if (at == Cell{p % drawn_columns, start_row + p / drawn_columns}) {
    const int end = start_column + edit_length;
    set_cursor(end % drawn_columns, start_row + end / drawn_columns);
    put_string("\r\n");
  } else if (at.column != 0) {
    put_string("\r\n");
  }
  draw_from(get_cursor().row);
}

const char* finish_line(LineBuffer& line) {
  goto_offset(edit_length);
  put_char('\r');  // CR only: the main loop writes the line feed
  line.bytes[1] = static_cast<std::uint8_t>(edit_length);
  // On a terminal the refusal was there to see; from a stream the line that is
  // handed on lacks what was sent, so it is an error, never evaluated cut.
  if (key_refused && !keys_from_terminal()) line.overflowed = true;
  history_add(text);
  return text;
}

}  // namespace

const char* read_line(LineBuffer& line) {
  if (line.capacity() == 0) return nullptr;
  const Cell start = get_cursor();
  start_column = start.column;
  start_row = start.row;
  drawn_columns = screen_columns();
  prompt.clear();
  for (int column = 0; column < start.column; ++column) prompt += char_at(column, start.row);
  text = line.text();
  edit_limit = std::min(line.capacity() - 1, buffer_limit);
  edit_length = 0;
  edit_cursor = 0;
  text[0] = '\0';
  recall_state = Recall::fresh;
  recall_index = 1;
  key_refused = false;
  // From a stream, the printable keys that stand ready at the start go in as one
  // run, as insert_ready_text takes those after a first key.
  if (!keys_from_terminal()) {
    insert_ready_text();
    if (edit_length > 0) recall_state = Recall::edited;
  }

  for (;;) {
    std::uint16_t key = read_key();
    if (key == key_end_of_input) {
      if (edit_length == 0) return nullptr;
      key = key_enter;  // a last line without its Enter is still a line
    }
    switch (key) {
      case key_enter:
        return finish_line(line);
      case key_resized:
        after_resize();
        break;
      case key_continued:
        after_continue();
        break;
      case key_left:
        if (edit_cursor > 0) {
          cursor_left();
          --edit_cursor;
        }
        break;
      case key_right:
        if (edit_cursor < edit_length) {
          put_char(text[edit_cursor]);  // the console moves the cursor on, wrapping
          ++edit_cursor;
        }
        break;
      case key_home:
        if (edit_cursor > 0) {
          set_cursor(start_column, start_row);
          edit_cursor = 0;
        }
        break;
      case key_end:
        if (edit_cursor < edit_length) {
          goto_offset(edit_length);
          edit_cursor = edit_length;
        }
        break;
      case key_backspace:
        if (edit_cursor > 0) {
          --edit_cursor;
          cursor_left();
          delete_char();
          after_delete();
        }
        break;
      case key_delete:
        if (edit_cursor != edit_length) {
          delete_char();
          after_delete();
        }
        break;
      case key_escape:
        if (edit_length > 0) {
          clear_line();
          edit_cursor = 0;
          edit_length = 0;
          text[0] = '\0';
          recall_state = Recall::fresh;
        }
        break;
      case key_tab:
        insert_text("ANS");
        break;
      case key_up:
      case key_down:
        recall(key == key_up);
        break;
      case key_insert:
      case key_page_up:
      case key_page_down:
        break;  // no overwrite mode, no paging
      default:
        if (key >= 0x20 && key <= 0x7E) {
          if (edit_length >= edit_limit) key_refused = true;
          insert_char(static_cast<char>(key_char(key)));
          insert_ready_text();
          recall_state = Recall::edited;  // also when the line was full
        }
        break;  // every other key and character does nothing
    }
  }
}

}  // namespace calc::editor
