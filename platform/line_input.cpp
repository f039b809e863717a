// platform/line_input.cpp: line input for the plain program. A terminal in canonical
// mode echoes and edits the line itself; from a pipe the reader echoes it, so the
// transcript shows what was typed.
#include "platform/line_input.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/echo.h"
#include "platform/host.h"
#include "platform/output.h"
#include "platform/sequences.h"

namespace calc::platform {
namespace {

std::array<char, 1 << 16> input;
std::size_t input_position = 0;
std::size_t input_length = 0;
bool input_ended = false;

struct Session {
  host::InputKind kind;
  host::Charset charset = host::Charset::ascii;  // of the echo
};

Session open_session() {
  Session session;
  session.kind = host::input_kind();
  // Ctrl-C ends the run with exit code 1; on the terminal that shows the line, the
  // row it ended with "^C" is left first.
  host::exit_on_interrupt(session.kind.same_terminal);
  if (!session.kind.terminal) session.charset = host::charset();
  return session;
}

// Makes sure unread input is buffered: false at the end of input. Flushes output
// before it waits; a read that fails ends the program there.
bool fill_input() {
  if (input_position < input_length) return true;
  if (input_ended) return false;
  output_flush();
  const std::size_t n = read_stdin(input.data(), input.size());
  if (n == 0) {
    input_ended = true;
    return false;
  }
  input_position = 0;
  input_length = n;
  return true;
}

void echo(const char* text, std::size_t length, host::Charset charset) {
  std::array<char, LineBuffer::size * echo_expansion> shown;
  console_write({shown.data(), echo_form(text, length, charset, shown.data())});
}

}  // namespace

void restart_plain_input() {
  input_position = 0;
  input_length = 0;
  input_ended = false;
}

bool read_plain_line(LineBuffer& line) {
  static const Session session = open_session();
  const std::size_t limit = line.capacity() > 0 ? line.capacity() - 1u : 0u;
  char* text = line.text();
  // One byte beyond the limit is kept, so that a carriage return right before the
  // line feed can be told from a character that was cut off.
  std::size_t kept = 0;
  std::size_t total = 0;
  bool line_feed = false;
  for (;;) {
    if (!fill_input()) {
      if (total == 0) return false;
      break;  // a last line without a line feed is still a line
    }
    const char* start = input.data() + input_position;
    const std::size_t available = input_length - input_position;
    const auto* end = static_cast<const char*>(std::memchr(start, '\n', available));
    const std::size_t n = end != nullptr ? static_cast<std::size_t>(end - start) : available;
    const std::size_t taken = std::min(n, limit + 1 - kept);
    std::memcpy(text + kept, start, taken);
    kept += taken;
    total += n;
    input_position += n;
    if (end != nullptr) {
      ++input_position;
      line_feed = true;
      break;
    }
  }
  if (line_feed && kept == total && kept > 0 && text[kept - 1] == '\r') --kept;
  // More characters than fit: the line is not to be evaluated in its cut form.
  line.overflowed = kept > limit;
  if (kept > limit) kept = limit;
  text[kept] = '\0';
  line.bytes[1] = static_cast<std::uint8_t>(kept);

  if (!session.kind.terminal) {
    echo(text, kept, session.charset);
  } else if (session.kind.same_terminal && line_feed) {
    // Enter moved the terminal to the next row: back up to the one the line ended on.
    if (host::back_to_input_row() == host::RowBack::bytes) console_write(sequences::cursor_up);
  }
  console_put('\r');
  return true;
}

}  // namespace calc::platform
