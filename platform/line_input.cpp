// platform/line_input.cpp: line input for the plain program. A terminal in canonical
// mode echoes and edits the line itself; from a pipe the reader echoes it, so the
// transcript shows what was typed.
#include "platform/line_input.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/output.h"

namespace calc::platform {
namespace {

std::array<char, 1 << 16> input;
std::size_t input_position = 0;
std::size_t input_length = 0;
bool input_ended = false;

// Ctrl-C while a line is read ends the run with exit code 1 and no message.
void on_interrupt(int) { _exit(1); }

struct InputKind {
  bool terminal = false;        // standard input is a terminal
  bool same_terminal = false;   // and standard output is that terminal too
};

InputKind detect_input() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);

  InputKind kind;
  kind.terminal = isatty(STDIN_FILENO) == 1;
  if (kind.terminal && isatty(STDOUT_FILENO) == 1) {
    struct stat in {};
    struct stat out {};
    kind.same_terminal = fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
                         in.st_rdev == out.st_rdev;
  }
  return kind;
}

// Makes sure unread input is buffered: false at the end of input. Flushes output
// before it waits.
bool fill_input() {
  if (input_position < input_length) return true;
  if (input_ended) return false;
  output_flush();
  ssize_t n;
  do {
    n = ::read(STDIN_FILENO, input.data(), input.size());
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    input_ended = true;  // a read error ends the input like its end does
    return false;
  }
  input_position = 0;
  input_length = static_cast<std::size_t>(n);
  return true;
}

bool needs_caret(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b < 0x20 && c != '\t') || b == 0x7F;
}

// Echo so that no input byte reaches the terminal as a control: bytes below 0x20
// other than TAB, and DEL, as ^@ ... ^_ and ^?. Runs of other bytes go out whole.
void echo(const char* text, std::size_t length) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (!needs_caret(text[i])) continue;
    console_write({text + run, i - run});
    console_put('^');
    console_put(static_cast<char>(text[i] ^ 0x40));
    run = i + 1;
  }
  console_write({text + run, length - run});
}

}  // namespace

void restart_plain_input() {
  input_position = 0;
  input_length = 0;
  input_ended = false;
}

bool read_plain_line(LineBuffer& line) {
  static const InputKind kind = detect_input();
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
  if (kept > limit) kept = limit;
  text[kept] = '\0';
  line.bytes[1] = static_cast<std::uint8_t>(kept);

  if (!kind.terminal) {
    echo(text, kept);
  } else if (kind.same_terminal && line_feed) {
    console_write("\x1b[A");  // Enter moved the terminal to the next row: go back up
  }
  console_put('\r');
  return true;
}

}  // namespace calc::platform
