// platform/posix/host.cpp: platform/host.h on POSIX.
#include "platform/host.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/posix/system_calls.h"

namespace calc::platform::host {
namespace {

// Where the Ctrl-C handler ends the row; -1 for nowhere. A descriptor of its own on
// the terminal of standard output, opened non-blocking, so that the write is given
// up on a terminal that takes nothing now (standard output itself stays blocking:
// its flags are shared with the shell and every other process on the terminal).
// Only where the terminal cannot be opened again is it standard output, which the
// handler then asks first whether it can take bytes.
volatile sig_atomic_t row_end_descriptor = -1;
volatile sig_atomic_t row_end_asks_first = 0;

// Async-signal-safe: at most a poll and one write, then _exit. The system's own
// calls, not system_calls.h, whose test doubles keep a log and are not safe here.
void on_interrupt(int) {
  const int descriptor = static_cast<int>(row_end_descriptor);
  if (descriptor >= 0) {
    pollfd ready{descriptor, POLLOUT, 0};
    if (row_end_asks_first == 0 || (::poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0)) {
      const ssize_t ignored = ::write(descriptor, "\r\n", 2);
      static_cast<void>(ignored);
    }
  }
  ::_exit(1);
}

// A second descriptor of the terminal that standard output is on, one that never
// blocks and never becomes the controlling terminal; -1 when it cannot be opened
// (the user may not open it, as after su, or its name is not known here). The path
// in /proc reaches it on Linux even where its name in /dev does not.
int open_terminal_again() {
  constexpr int flags = O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (const char* name = ::ttyname(STDOUT_FILENO); name != nullptr) {
    const int descriptor = ::open(name, flags);
    if (descriptor >= 0) return descriptor;
  }
  return ::open("/proc/self/fd/1", flags);
}

// A non-blocking descriptor that could take or give nothing: waits until it can
// (or until poll reports an error or a hang-up, which the next call then meets).
void wait_until_ready(int descriptor, short events) {
  pollfd ready{descriptor, events, 0};
  while (system_calls::poll(&ready, 1, -1) < 0 && errno == EINTR) {
  }
}

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// The character set a codeset name (nl_langinfo's) stands for. The C libraries spell
// the same set differently ("UTF-8", "utf8"; "ANSI_X3.4-1968", "US-ASCII", "646";
// "SHIFT_JIS", "SJIS"), so case, "-" and "_" are left out of the comparison.
Charset charset_named(const char* codeset) {
  if (codeset == nullptr) return Charset::ascii;
  char name[24] = {};
  std::size_t length = 0;
  for (const char* c = codeset; *c != '\0'; ++c) {
    if (*c == '-' || *c == '_') continue;
    if (length + 1 == sizeof name) return Charset::other;  // longer than any name below
    name[length++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
  }
  const std::string_view folded(name, length);
  if (folded == "UTF8") return Charset::utf8;
  // SHIFT_JISX0213 keeps the codes of Shift-JIS, the wave dash among them.
  if (folded.starts_with("SHIFTJIS") || folded == "SJIS" || folded == "CP932" || folded == "WINDOWS31J") {
    return Charset::shift_jis;
  }
  if (folded == "ANSIX3.41968" || folded == "ASCII" || folded == "USASCII" || folded == "646") {
    return Charset::ascii;
  }
  return Charset::other;
}

// Writes all bytes: a short write goes on where it stopped, an interrupted one is
// made again, and one that finds a non-blocking descriptor full waits until it can
// go on. Returns 0, or the error number of the write that failed.
int write_all(int descriptor, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = system_calls::write(descriptor, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!would_block(errno)) return errno;
      wait_until_ready(descriptor, POLLOUT);
      continue;
    }
    if (n == 0) return EIO;  // no progress and no error: nothing would ever go on
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

int write_output(const char* data, std::size_t size) { return write_all(STDOUT_FILENO, data, size); }

void write_error(std::string_view text) {
  static_cast<void>(write_all(STDERR_FILENO, text.data(), text.size()));
}

void exit_now(int code) { ::_exit(code); }

int read_input(char* data, std::size_t size, std::size_t& count) {
  for (;;) {
    const ssize_t n = system_calls::read(STDIN_FILENO, data, size);
    if (n >= 0) {
      count = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno == EINTR) continue;
    if (!would_block(errno)) return errno;
    wait_until_ready(STDIN_FILENO, POLLIN);
  }
}

InputKind input_kind() {
  InputKind kind;
  kind.terminal = ::isatty(STDIN_FILENO) == 1;
  if (kind.terminal && ::isatty(STDOUT_FILENO) == 1) {
    struct stat in {};
    struct stat out {};
    kind.same_terminal =
        ::fstat(STDIN_FILENO, &in) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && in.st_rdev == out.st_rdev;
  }
  return kind;
}

bool terminal_moves_cursor() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

RowBack back_to_input_row() {
  if (!terminal_moves_cursor()) return RowBack::none;
  // A job moved to the background meanwhile sends the terminal nothing of its own.
  // A terminal that gives no foreground (it is not the program's controlling one,
  // as under setsid) has no job to give way to: the program counts as in front.
  const pid_t foreground = ::tcgetpgrp(STDOUT_FILENO);
  return foreground < 0 || foreground == ::getpgrp() ? RowBack::bytes : RowBack::none;
}

void exit_on_interrupt(bool end_row) {
  struct sigaction old {};
  if (::sigaction(SIGINT, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  if (end_row && row_end_descriptor < 0) {
    const int descriptor = open_terminal_again();
    row_end_asks_first = descriptor < 0 ? 1 : 0;
    row_end_descriptor = descriptor < 0 ? STDOUT_FILENO : descriptor;
  }
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
}

std::string_view path_separators() { return "/"; }

std::string_view line_end() { return "\n"; }

Charset charset() {
  static const Charset found = [] {
    // A locale that cannot be set leaves the program in the C locale, whatever its
    // name promised.
    if (std::setlocale(LC_CTYPE, "") == nullptr) return Charset::ascii;
    return charset_named(::nl_langinfo(CODESET));
  }();
  return found;
}

}  // namespace calc::platform::host
