// platform/teletype.cpp: the console's teletype rules and the terminal bytes for
// them (the sequences themselves are sequences.h's). Bytes sent to the terminal
// besides the characters: a wrap the model made and the terminal not yet, as
// teletype.h says; CR, LF and BS as written; relative motion and erasing. The
// terminal never holds a deferred wrap once the model needs the cursor elsewhere.
#include "platform/teletype.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/printable.h"
#include "platform/sequences.h"

namespace calc::platform {
namespace {

Cell clamp_to_screen(const Teletype& tty, Cell cell) {
  return {std::clamp(cell.column, 0, tty.columns - 1), std::clamp(cell.row, 0, tty.rows - 1)};
}

// The slot of a screen row, and what its tag must be for the slot to hold it.
std::int64_t row_count(const Teletype& tty, int row) { return tty.scrolled + row; }
std::size_t slot_of(const Teletype& tty, std::int64_t count) {
  return static_cast<std::size_t>(count % tty.kept_rows) * static_cast<std::size_t>(tty.kept_columns);
}

// The kept characters of a screen row, or nullptr when the row is blank.
const char* kept_row(const Teletype& tty, int row) {
  const std::int64_t count = row_count(tty, row);
  const std::size_t slot = slot_of(tty, count);
  return tty.row_tags[slot / static_cast<std::size_t>(tty.kept_columns)] == count ? tty.cells.data() + slot
                                                                                  : nullptr;
}

// The kept characters of a screen row, to be written: a slot that held another row
// is blanked first and given to this one.
char* row_to_write(Teletype& tty, int row) {
  const std::int64_t count = row_count(tty, row);
  const std::size_t slot = slot_of(tty, count);
  char* const cells = tty.cells.data() + slot;
  std::int64_t& tag = tty.row_tags[slot / static_cast<std::size_t>(tty.kept_columns)];
  if (tag != count) {
    std::fill(cells, cells + tty.kept_columns, ' ');
    tag = count;
  }
  return cells;
}

// Keeps n characters written from a cell on, as far as the row is kept.
[[gnu::noinline]] void keep_run(Teletype& tty, Cell at, const char* data, std::size_t n) {
  if (at.column >= tty.kept_columns) return;
  const std::size_t kept = std::min(n, static_cast<std::size_t>(tty.kept_columns - at.column));
  std::memcpy(row_to_write(tty, at.row) + at.column, data, kept);
}

void line_feed(Teletype& tty) {
  if (tty.cursor.row < tty.rows - 1) {
    ++tty.cursor.row;
  } else {
    ++tty.scrolled;  // every row is counted one further on: the bottom one is new, blank
  }
}

// The cursor has passed the last column: the model wraps at once, scrolling at the
// bottom; the terminal gets the wrap when it needs it (settle_wrap, before_character).
void wrap(Teletype& tty) {
  tty.cursor.column = 0;
  if (tty.wrap != WrapBytes::none) {
    tty.pending = tty.cursor.row == tty.rows - 1 ? PendingWrap::scrolled : PendingWrap::moved;
  }
  line_feed(tty);
}

// A character comes after a wrap the terminal has not made: a terminal that defers
// it wraps at the character by itself; a console is sent the wrap first.
void before_character(Teletype& tty, AppendBuffer& out) {
  if (tty.wrap == WrapBytes::line_break) out.append("\r\n");
  tty.pending = PendingWrap::none;
}

// Something other than a character comes after a wrap the terminal has not made:
// the terminal is sent the character the model has at the cursor's cell (a blank
// where it has none it could send), at which it wraps, then "\r" back to that cell,
// unless `cr_follows`; a console is sent "\r\n".
void settle_wrap(Teletype& tty, AppendBuffer& out, bool cr_follows) {
  if (tty.pending == PendingWrap::none) return;
  tty.pending = PendingWrap::none;
  if (tty.wrap == WrapBytes::line_break) {
    out.append("\r\n");
    return;
  }
  char c = teletype_char(tty, tty.cursor);
  if (static_cast<unsigned char>(c - 0x20) >= 0x5F) {
    c = ' ';
    if (tty.keep_cells) keep_run(tty, tty.cursor, &c, 1);
  }
  out.push(c);
  if (!cr_follows) out.push('\r');
}

// Shows one character of `width` cells whose bytes are `bytes`.
void show(Teletype& tty, const char* bytes, int size, int width, AppendBuffer& out) {
  if (width > tty.columns) width = 1;
  if (width == 2 && tty.cursor.column == tty.columns - 1) {
    // A wide character does not fit in the last column: it goes to the next row.
    show(tty, " ", 1, 1, out);
  }
  if (tty.pending != PendingWrap::none) before_character(tty, out);
  if (tty.keep_cells) {
    const char shown[2] = {bytes[0], ' '};  // a wide character's second cell is blank
    keep_run(tty, tty.cursor, shown, static_cast<std::size_t>(width));
  }
  out.append(bytes, static_cast<std::size_t>(size));
  tty.cursor.column += width;
  if (tty.cursor.column >= tty.columns) wrap(tty);
}

// East Asian wide characters: two cells on a terminal.
bool is_wide(std::uint32_t cp) {
  struct Range {
    std::uint32_t first, last;
  };
  // clang-format off
  static constexpr Range wide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  // clang-format on
  for (const Range& r : wide) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

// An unfinished UTF-8 character interrupted by another byte: each of its bytes
// takes a cell of its own, as a terminal shows each as a replacement character.
void drop_partial(Teletype& tty, AppendBuffer& out) {
  const int size = tty.partial_size;
  tty.partial_size = 0;
  tty.partial_need = 0;
  for (int i = 0; i < size; ++i) show(tty, &tty.partial[static_cast<std::size_t>(i)], 1, 1, out);
}

void put_high_byte(Teletype& tty, unsigned char b, AppendBuffer& out) {
  const bool continuation = b >= 0x80 && b <= 0xBF;
  if (tty.partial_size > 0 && continuation) {
    tty.partial[static_cast<std::size_t>(tty.partial_size++)] = static_cast<char>(b);
    if (tty.partial_size < tty.partial_need) return;
    const auto byte = [&](int i) {
      return static_cast<std::uint32_t>(static_cast<unsigned char>(tty.partial[static_cast<std::size_t>(i)]));
    };
    std::uint32_t cp = byte(0) & (0xFFu >> (tty.partial_need + 1));
    for (int i = 1; i < tty.partial_need; ++i) cp = (cp << 6) | (byte(i) & 0x3Fu);
    const int size = tty.partial_size;
    tty.partial_size = 0;
    tty.partial_need = 0;
    show(tty, tty.partial.data(), size, is_wide(cp) ? 2 : 1, out);
    return;
  }
  drop_partial(tty, out);
  const int need = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
  if (need == 0) {
    const char c = static_cast<char>(b);
    show(tty, &c, 1, 1, out);
    return;
  }
  tty.partial[0] = static_cast<char>(b);
  tty.partial_size = 1;
  tty.partial_need = need;
}

}  // namespace

namespace {

// Blank slots for a screen of the given size.
void make_slots(Teletype& tty) {
  tty.kept_columns = tty.keep_cells ? std::min(tty.columns, screen_kept_columns) : 0;
  tty.kept_rows = tty.keep_cells ? std::min(tty.rows, screen_kept_rows) : 0;
  tty.cells.assign(static_cast<std::size_t>(tty.kept_rows) * static_cast<std::size_t>(tty.kept_columns), ' ');
  tty.row_tags.assign(static_cast<std::size_t>(tty.kept_rows), -1);
  tty.scrolled = 0;
}

}  // namespace

void teletype_reset(Teletype& tty, int columns, int rows, Cell cursor, bool keep_cells) {
  tty.columns = std::max(columns, 1);
  tty.rows = std::max(rows, 1);
  tty.keep_cells = keep_cells;
  make_slots(tty);
  tty.cursor = clamp_to_screen(tty, cursor);
  tty.partial_size = 0;
  tty.partial_need = 0;
  tty.pending = PendingWrap::none;
}

void teletype_resize(Teletype& tty, int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (columns == tty.columns && rows == tty.rows) return;
  const int up = std::max(tty.cursor.row - (rows - 1), 0);
  Teletype old;
  std::swap(old.cells, tty.cells);
  std::swap(old.row_tags, tty.row_tags);
  old.kept_columns = tty.kept_columns;
  old.kept_rows = tty.kept_rows;
  old.scrolled = tty.scrolled;
  const int old_rows = tty.rows;
  tty.columns = columns;
  tty.rows = rows;
  make_slots(tty);
  if (tty.keep_cells) {
    // Row r of the new screen shows row r + up of the old one, cut at the new width.
    const std::size_t width = static_cast<std::size_t>(std::min(old.kept_columns, tty.kept_columns));
    for (int r = 0; r < rows && r + up < old_rows; ++r) {
      if (const char* from = kept_row(old, r + up); from != nullptr) {
        std::memcpy(row_to_write(tty, r), from, width);
      }
    }
  }
  tty.cursor.row -= up;
  tty.cursor = clamp_to_screen(tty, tty.cursor);
}

void teletype_blank_below(Teletype& tty, AppendBuffer& out) {
  teletype_settle(tty, out);
  if (!tty.keep_cells) return;
  // The rows below the cursor's are forgotten, that is blank; its own from the cursor on.
  const std::int64_t cursor_row = row_count(tty, tty.cursor.row);
  for (std::int64_t& tag : tty.row_tags) {
    if (tag > cursor_row) tag = -1;
  }
  if (tty.cursor.column < tty.kept_columns && kept_row(tty, tty.cursor.row) != nullptr) {
    char* const row = row_to_write(tty, tty.cursor.row);
    std::fill(row + tty.cursor.column, row + tty.kept_columns, ' ');
  }
}

void teletype_erase_below(Teletype& tty, AppendBuffer& out) {
  teletype_blank_below(tty, out);
  out.append(sequences::erase_below);
}

namespace {

// teletype_put for the bytes other than the common ones: a character of its own or
// of a partial UTF-8 one, and the controls. Out of line, so that the common ones
// take a short way.
[[gnu::noinline]] void put_other(Teletype& tty, char c, AppendBuffer& out) {
  const auto b = static_cast<unsigned char>(c);
  if (b >= 0x80 && tty.utf8) {
    put_high_byte(tty, b, out);
    return;
  }
  if (b >= 0x80) {
    show(tty, &c, 1, 1, out);
    return;
  }
  drop_partial(tty, out);
  if (b >= 0x20 && b < 0x7F) {
    show(tty, &c, 1, 1, out);
    return;
  }
  if (b == '\t') {
    do {
      show(tty, " ", 1, 1, out);
    } while (tty.cursor.column % 8 != 0);
    return;
  }
  settle_wrap(tty, out, /*cr_follows=*/b == '\r');
  switch (b) {
    case '\r':
      tty.cursor.column = 0;
      out.push('\r');
      break;
    case '\n':
      line_feed(tty);
      out.push('\n');
      break;
    case '\b':
      if (tty.cursor.column > 0) {
        --tty.cursor.column;
        out.push('\b');
      }
      break;
    case '\a': out.push('\a'); break;
    default: break;  // nothing else may reach the terminal as a control
  }
}

}  // namespace

void teletype_put(Teletype& tty, char c, AppendBuffer& out) {
  // The common cases: a printable character, CR or LF, with no partial character
  // and no wrap pending before it.
  if (tty.partial_size == 0 && tty.pending == PendingWrap::none) {
    if (static_cast<unsigned char>(c - 0x20) < 0x5F) {
      if (tty.keep_cells) keep_run(tty, tty.cursor, &c, 1);
      out.push(c);
      if (++tty.cursor.column == tty.columns) wrap(tty);
      return;
    }
    if (c == '\r') {
      tty.cursor.column = 0;
      out.push('\r');
      return;
    }
    if (c == '\n') {
      line_feed(tty);
      out.push('\n');
      return;
    }
  }
  put_other(tty, c, out);
}

namespace {

// On a screen that keeps no cells and is sent no wraps, n printable characters
// written: each wrap is a line feed, so the row goes down, and stays at the bottom,
// where the screen scrolls.
void advance_virtual(Teletype& tty, std::size_t n) {
  const auto columns = static_cast<std::size_t>(tty.columns);
  const std::size_t filled = static_cast<std::size_t>(tty.cursor.column) + n;
  if (filled < columns) {
    tty.cursor.column = static_cast<int>(filled);
    return;
  }
  tty.cursor.column = static_cast<int>(filled % columns);
  const std::size_t down = filled / columns;
  const auto below = static_cast<std::size_t>(tty.rows - 1 - tty.cursor.row);
  tty.cursor.row += static_cast<int>(std::min(down, below));
}

// teletype_write on a screen that keeps no cells and is sent no wraps (a virtual
// one), from `i` on: printable ASCII, CR and LF go out as they are, and the cursor
// follows them by arithmetic over each whole run, as no cell needs to be filled.
// Any other byte takes teletype_put, and then the general way on.
std::size_t write_virtual(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out) {
  std::size_t i = 0;
  while (i < size) {
    if (data[i] == '\r') {
      tty.cursor.column = 0;
      ++i;
    } else if (data[i] == '\n') {
      line_feed(tty);
      ++i;
    } else if (const std::size_t n = printable_run(data + i, size - i); n > 0) {
      advance_virtual(tty, n);
      i += n;
    } else {
      break;
    }
  }
  out.append(data, i);
  return i;
}

}  // namespace

namespace {

// teletype_write from byte `i` on, on any screen. Out of line, so that a virtual
// screen's writes take their short way without the weight of this one.
[[gnu::noinline]] void write_general(Teletype& tty, const char* data, std::size_t size, std::size_t i,
                                     AppendBuffer& out) {
  // Printable ASCII, CR and LF go out as they are: bytes from `from` on are appended
  // at once, while the cursor follows them here (in `column`, stored back before
  // anything else looks at it); any other byte takes the general rules of
  // teletype_put. Runs of printable characters are taken eight at a time while they
  // stay on the cursor's row, or a row at a time into kept cells.
  std::size_t from = i;
  const int columns = tty.columns;
  int column = tty.cursor.column;
  while (i < size) {
    if (tty.partial_size == 0) {
      const char c = data[i];
      if (static_cast<unsigned char>(c - 0x20) < 0x5F) {
        if (tty.pending != PendingWrap::none) {
          // The terminal takes the pending wrap at this character; a console is sent
          // it first.
          out.append(data + from, i - from);
          from = i;
          before_character(tty, out);
        }
        const std::size_t n =
            printable_run(data + i, std::min(static_cast<std::size_t>(columns - column), size - i));
        if (tty.keep_cells) keep_run(tty, {column, tty.cursor.row}, data + i, n);
        i += n;
        column += static_cast<int>(n);
        if (column == columns) {
          wrap(tty);
          column = 0;
        }
        continue;
      }
      if (tty.pending == PendingWrap::none && c == '\r') {
        column = 0;
        ++i;
        continue;
      }
      if (tty.pending == PendingWrap::none && c == '\n') {
        line_feed(tty);
        ++i;
        continue;
      }
    }
    tty.cursor.column = column;
    out.append(data + from, i - from);
    teletype_put(tty, data[i++], out);
    from = i;
    column = tty.cursor.column;
  }
  tty.cursor.column = column;
  out.append(data + from, i - from);
}

}  // namespace

void teletype_write(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out) {
  std::size_t i = 0;
  if (!tty.keep_cells && tty.wrap == WrapBytes::none && tty.partial_size == 0) {
    i = write_virtual(tty, data, size, out);
    if (i == size) return;
  }
  write_general(tty, data, size, i, out);
}

void teletype_write_printable(Teletype& tty, const char* data, std::size_t size, AppendBuffer& out) {
  if (tty.keep_cells || tty.wrap != WrapBytes::none || tty.partial_size != 0) {
    teletype_write(tty, data, size, out);
    return;
  }
  advance_virtual(tty, size);
  out.append(data, size);
}

void teletype_settle(Teletype& tty, AppendBuffer& out) {
  if (tty.partial_size == 0 && tty.pending == PendingWrap::none) return;  // the common case
  drop_partial(tty, out);
  settle_wrap(tty, out, /*cr_follows=*/false);
}

void teletype_hold_wrap(Teletype& tty, AppendBuffer& out) {
  if (tty.pending == PendingWrap::none) return;
  // The terminal still has its cursor in the last column of the character's row (a
  // console too, which does not wrap by itself): "\r" takes it to column 0 there
  // and clears the deferred wrap.
  if (tty.pending == PendingWrap::scrolled) {
    --tty.scrolled;  // every row is counted as before: the rows kept come back as they were
  } else {
    --tty.cursor.row;
  }
  tty.pending = PendingWrap::none;
  tty.cursor.column = 0;
  out.push('\r');
}

Cell teletype_set_cursor(Teletype& tty, Cell to, AppendBuffer& out) {
  teletype_settle(tty, out);
  const Cell from = tty.cursor;
  tty.cursor = clamp_to_screen(tty, to);
  return from;
}

void teletype_move(Teletype& tty, Cell to, AppendBuffer& out) {
  // The common case: already there (the cursor is always on the screen, so such a
  // target needs no clamping).
  if (tty.partial_size == 0 && to == tty.cursor) return;
  const Cell from = teletype_set_cursor(tty, to, out);
  sequences::append_motion(from, tty.cursor, out);
}

char teletype_char(const Teletype& tty, Cell cell) {
  if (!tty.keep_cells || clamp_to_screen(tty, cell) != cell || cell.column >= tty.kept_columns) return ' ';
  const char* const row = kept_row(tty, cell.row);
  return row != nullptr ? row[cell.column] : ' ';
}

}  // namespace calc::platform
