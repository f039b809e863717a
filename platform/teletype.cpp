// platform/teletype.cpp: the console's teletype rules and the terminal bytes for them.
//
// Bytes sent to the terminal besides the characters themselves:
//   "\r\n"      after a character in the last column: the wrap (and the scroll at the
//               bottom) happens at once, as on the PC, where a terminal would defer it;
//               not sent to a virtual screen, which has no terminal to defer it
//   ESC[nA/B    cursor up / down n rows (n omitted when 1)
//   ESC[nC/D    cursor right / left n columns (n omitted when 1)
//   "\r", "\b"  cursor to column 0, one column left
//   ESC[J       erase from the cursor to the end of the screen (a line drawn anew)
// Motion is always relative, so it stays right even if the screen scrolled in ways
// the model did not see; the terminal never holds a deferred wrap.
#include "platform/teletype.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace calc::platform {
namespace {

std::size_t cell_index(const Teletype& tty, int column, int row) {
  return static_cast<std::size_t>(row) * static_cast<std::size_t>(tty.columns) +
         static_cast<std::size_t>(column);
}

Cell clamp_to_screen(const Teletype& tty, Cell cell) {
  return {std::clamp(cell.column, 0, tty.columns - 1), std::clamp(cell.row, 0, tty.rows - 1)};
}

void line_feed(Teletype& tty) {
  if (tty.cursor.row < tty.rows - 1) {
    ++tty.cursor.row;
    return;
  }
  if (tty.keep_cells) {
    const auto width = static_cast<std::ptrdiff_t>(tty.columns);
    std::move(tty.cells.begin() + width, tty.cells.end(), tty.cells.begin());
    std::fill(tty.cells.end() - width, tty.cells.end(), ' ');
  }
}

// Shows one character of `width` cells whose bytes are `bytes`.
void show(Teletype& tty, const char* bytes, int size, int width, std::string& out) {
  if (width > tty.columns) width = 1;
  if (width == 2 && tty.cursor.column == tty.columns - 1) {
    // A wide character does not fit in the last column: it goes to the next row.
    show(tty, " ", 1, 1, out);
  }
  if (tty.keep_cells) {
    for (int i = 0; i < width; ++i) {
      tty.cells[cell_index(tty, tty.cursor.column + i, tty.cursor.row)] = i == 0 ? bytes[0] : ' ';
    }
  }
  out.append(bytes, static_cast<std::size_t>(size));
  tty.cursor.column += width;
  if (tty.cursor.column >= tty.columns) {
    tty.cursor.column = 0;
    if (tty.send_wrap) out += "\r\n";
    line_feed(tty);
  }
}

// East Asian wide characters: two cells on a terminal.
bool is_wide(std::uint32_t cp) {
  struct Range {
    std::uint32_t first, last;
  };
  static constexpr Range wide[] = {
      {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
      {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
  };
  for (const Range& r : wide) {
    if (cp >= r.first && cp <= r.last) return true;
  }
  return false;
}

// An unfinished UTF-8 character interrupted by another byte: each of its bytes
// takes a cell of its own, as a terminal shows each as a replacement character.
void drop_partial(Teletype& tty, std::string& out) {
  const int size = tty.partial_size;
  tty.partial_size = 0;
  tty.partial_need = 0;
  for (int i = 0; i < size; ++i) show(tty, &tty.partial[static_cast<std::size_t>(i)], 1, 1, out);
}

void put_high_byte(Teletype& tty, unsigned char b, std::string& out) {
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

void teletype_reset(Teletype& tty, int columns, int rows, Cell cursor, bool keep_cells) {
  tty.columns = std::max(columns, 1);
  tty.rows = std::max(rows, 1);
  tty.keep_cells = keep_cells;
  tty.cells.assign(keep_cells ? cell_index(tty, 0, tty.rows) : 0, ' ');
  tty.cursor = clamp_to_screen(tty, cursor);
  tty.partial_size = 0;
  tty.partial_need = 0;
}

void teletype_resize(Teletype& tty, int columns, int rows) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  if (columns == tty.columns && rows == tty.rows) return;
  const int up = std::max(tty.cursor.row - (rows - 1), 0);
  if (tty.keep_cells) {
    std::vector<char> cells(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), ' ');
    for (int r = 0; r < std::min(rows, tty.rows - up); ++r) {
      for (int c = 0; c < std::min(columns, tty.columns); ++c) {
        cells[static_cast<std::size_t>(r) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(c)] =
            tty.cells[cell_index(tty, c, r + up)];
      }
    }
    tty.cells = std::move(cells);
  }
  tty.columns = columns;
  tty.rows = rows;
  tty.cursor.row -= up;
  tty.cursor = clamp_to_screen(tty, tty.cursor);
}

void teletype_erase_below(Teletype& tty, std::string& out) {
  drop_partial(tty, out);
  out += "\x1b[J";
  if (tty.keep_cells) {
    std::fill(tty.cells.begin() + static_cast<std::ptrdiff_t>(cell_index(tty, tty.cursor.column, tty.cursor.row)),
              tty.cells.end(), ' ');
  }
}

void teletype_put(Teletype& tty, char c, std::string& out) {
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
  switch (b) {
    case '\r':
      tty.cursor.column = 0;
      out += '\r';
      break;
    case '\n':
      line_feed(tty);
      out += '\n';
      break;
    case '\b':
      if (tty.cursor.column > 0) {
        --tty.cursor.column;
        out += '\b';
      }
      break;
    case '\t':
      do {
        show(tty, " ", 1, 1, out);
      } while (tty.cursor.column % 8 != 0);
      break;
    case '\a':
      out += '\a';
      break;
    default:
      break;  // nothing else may reach the terminal as a control
  }
}

void teletype_write(Teletype& tty, const char* data, std::size_t size, std::string& out) {
  // Printable ASCII, CR and LF go out as they are: bytes from `from` on are appended
  // at once, while the cursor follows them here (in `column`, stored back before
  // anything else looks at it); any other byte takes the general rules of
  // teletype_put. Runs of printable characters are taken eight at a time while they
  // stay on the cursor's row, or a row at a time into kept cells.
  std::size_t from = 0;
  std::size_t i = 0;
  const int columns = tty.columns;
  int column = tty.cursor.column;
  while (i < size) {
    if (tty.partial_size == 0) {
      const char c = data[i];
      if (static_cast<unsigned char>(c - 0x20) < 0x5F) {
        const std::size_t n =
            printable_run(data + i, std::min(static_cast<std::size_t>(columns - column), size - i));
        if (tty.keep_cells) {
          std::copy(data + i, data + i + n,
                    tty.cells.begin() + static_cast<std::ptrdiff_t>(cell_index(tty, column, tty.cursor.row)));
        }
        i += n;
        column += static_cast<int>(n);
        if (column == columns) {
          column = 0;
          if (tty.send_wrap) {
            out.append(data + from, i - from);
            out += "\r\n";
            from = i;
          }
          line_feed(tty);
        }
        continue;
      }
      if (c == '\r') {
        column = 0;
        ++i;
        continue;
      }
      if (c == '\n') {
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

void teletype_write_plain(Teletype& tty, const char* data, std::size_t size, PlainTail tail,
                          std::string& out) {
  if (tty.keep_cells || tty.send_wrap || tty.partial_size != 0 || tty.cursor.row != tty.rows - 1) {
    teletype_write(tty, data, size, out);
    return;
  }
  // The cells filled since the last CR (or since the cursor's column), modulo the
  // width: each wrap at the bottom keeps the row.
  const std::size_t before = tail.after_cr ? 0 : static_cast<std::size_t>(tty.cursor.column);
  const std::size_t filled = before + tail.filled;
  tty.cursor.column = static_cast<int>(filled % static_cast<std::size_t>(tty.columns));
  out.append(data, size);
}

void teletype_move(Teletype& tty, Cell to, std::string& out) {
  // The common case: already there (the cursor is always on the screen, so such a
  // target needs no clamping).
  if (tty.partial_size == 0 && to == tty.cursor) return;
  drop_partial(tty, out);
  to = clamp_to_screen(tty, to);
  if (to == tty.cursor) return;
  const auto csi = [&out](int n, char final_byte) {
    out += "\x1b[";
    if (n != 1) out += std::to_string(n);
    out += final_byte;
  };
  const int down = to.row - tty.cursor.row;
  if (down < 0) csi(-down, 'A');
  if (down > 0) csi(down, 'B');
  const int right = to.column - tty.cursor.column;
  if (right != 0 && to.column == 0) {
    out += '\r';
  } else if (right == -1) {
    out += '\b';
  } else if (right < 0) {
    csi(-right, 'D');
  } else if (right > 0) {
    csi(right, 'C');
  }
  tty.cursor = to;
}

char teletype_char(const Teletype& tty, Cell cell) {
  if (!tty.keep_cells || clamp_to_screen(tty, cell) != cell) return ' ';
  return tty.cells[cell_index(tty, cell.column, cell.row)];
}

}  // namespace calc::platform
