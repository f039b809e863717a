// platform/sequences.cpp: the control sequences of sequences.h.
#include "platform/sequences.h"

#include <array>

namespace calc::platform::sequences {

// Only the differences count: from column 5, row 3 to column 0, row 1 gives ESC[2A, then "\r".
void append_motion(Cell from, Cell to, AppendBuffer& out) {
  // At most two sequences of ESC [, up to ten digits and the final byte.
  std::array<char, 32> text;
  char* p = text.data();
  // ESC [ n and the final byte, n left out when 1.
  const auto csi = [&p](int n, char final_byte) {
    *p++ = '\x1b';
    *p++ = '[';
    if (n != 1) {
      // Digits come out lowest first, so 120 is held as 0, 2, 1 and copied backwards; ten places
      // hold any positive int.
      std::array<char, 10> digits;
      int count = 0;
      for (; n > 0; n /= 10) digits[static_cast<std::size_t>(count++)] = static_cast<char>('0' + n % 10);
      while (count > 0) *p++ = digits[static_cast<std::size_t>(--count)];
    }
    *p++ = final_byte;
  };
  const int down = to.row - from.row;
  if (down < 0) csi(-down, 'A');
  if (down > 0) csi(down, 'B');
  const int right = to.column - from.column;
  if (right != 0 && to.column == 0) {
    *p++ = '\r';
  } else if (right == -1) {
    *p++ = '\b';
  } else if (right < 0) {
    csi(-right, 'D');
  } else if (right > 0) {
    csi(right, 'C');
  }
  out.append(text.data(), static_cast<std::size_t>(p - text.data()));
}

CursorReport find_cursor_report(std::string_view bytes) {
  // A failed match resumes at the next ESC, so a key sequence ahead of the report is passed over.
  for (std::size_t at = bytes.find('\x1b'); at != std::string_view::npos; at = bytes.find('\x1b', at + 1)) {
    std::size_t i = at + 1;
    if (i >= bytes.size() || bytes[i] != '[') continue;
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      // Steps over '[' the first time and ';' the second.
      const std::size_t first = ++i;
      // A sixth digit is left unread and fails the separator test below, which also keeps the
      // number within int.
      while (i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9' && i - first < 5) {
        numbers[k] = numbers[k] * 10 + (bytes[i] - '0');
        ++i;
      }
      ok = i > first && i < bytes.size() && bytes[i] == (k == 0 ? ';' : 'R') && numbers[k] > 0;
    }
    // The report gives the row first: ESC[12;40R becomes column 39, row 11.
    if (ok) return {true, at, i + 1 - at, {numbers[1] - 1, numbers[0] - 1}};
  }
  return {};
}

}  // namespace calc::platform::sequences
