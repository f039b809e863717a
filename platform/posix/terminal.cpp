// platform/posix/terminal.cpp: platform/terminal.h on POSIX: a terminal in raw
// mode, a terminal without cursor motion left in its own mode, or standard input as
// a byte stream read in large blocks.
//
// This file moves bytes: what the screen writes goes out as it is, and what the
// terminal sends (keys, and the answers to the screen's queries) comes back as it
// is. The window's size comes from TIOCGWINSZ; SIGWINCH and a continue after a stop
// end the wait for input as events. TERM "dumb", empty or unset is a terminal with
// no cursor motion.
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/output.h"
#include "platform/posix/system_calls.h"
#include "platform/terminal.h"

namespace calc::platform {
namespace {

bool keys_from_terminal = false;
termios saved_mode{};
volatile std::sig_atomic_t raw_active = 0;  // raw mode in force; handlers restore saved_mode
volatile std::sig_atomic_t resumed = 0;     // continued after a stop: raw mode, cursor anew
volatile std::sig_atomic_t resized = 0;     // the window changed size: size and cursor anew

bool input_ended = false;

void enter_raw_mode() {
  termios raw = saved_mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_cflag |= static_cast<tcflag_t>(CS8);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Marked before the change, so that a signal during it restores the saved mode.
  raw_active = 1;
  // TCSADRAIN, not TCSAFLUSH: keys typed before the switch are kept.
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) raw_active = 0;
}

// Async-signal-safe: called from the signal handlers too.
void restore_mode(int when) {
  if (raw_active == 0) return;
  ::tcsetattr(STDIN_FILENO, when, &saved_mode);
  raw_active = 0;
}

// Every signal that can be caught and whose default action ends the process: the
// terminal is restored and the signal raised again under the disposition it had
// before. The real-time signals are added at run time.
// clang-format off
constexpr int ending_signals[] = {
    SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGALRM,   SIGUSR1, SIGUSR2, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE, SIGSEGV, SIGBUS,  SIGILL,  SIGFPE,
    SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};
// clang-format on
constexpr int signal_count = NSIG;  // one more than the highest signal number
struct sigaction previous_action[signal_count];
sigset_t wait_mask;  // the signal mask while waiting for input

// The bytes of terminal_set_leave, in two buffers: the one in use is given by
// leave_in_use (-1: none), and the other is filled before it takes its place, so that
// a handler always finds a whole one.
struct Leave {
  std::array<char, leave_bytes_max> bytes;
  std::size_t size = 0;
};
Leave leaves[2];
volatile std::sig_atomic_t leave_in_use = -1;

// Async-signal-safe: the cursor to a fresh row below the line, from the handlers,
// while the terminal is still in raw mode (so that the bytes go out as they are).
void write_leave() {
  const int in_use = leave_in_use;
  if (in_use < 0 || raw_active == 0) return;
  leave_in_use = -1;
  const ssize_t ignored = ::write(STDOUT_FILENO, leaves[in_use].bytes.data(), leaves[in_use].size);
  static_cast<void>(ignored);
}

void on_ending_signal(int number) {
  write_leave();
  restore_mode(TCSANOW);
  if (number > 0 && number < signal_count) ::sigaction(number, &previous_action[number], nullptr);
  ::raise(number);  // delivered as the handler returns
}

// Installs the handler unless the signal was inherited as ignored: it stays ignored.
void install(int number, void (*handler)(int)) {
  if (number <= 0 || number >= signal_count) return;
  struct sigaction old {};
  if (::sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigfillset(&action.sa_mask);  // one handler at a time
  // But the continue signal that ends a stop is taken inside the stop handler, so
  // that it is not left pending to come once more after the program went on.
  sigdelset(&action.sa_mask, SIGCONT);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns, and flags are looked at
  ::sigaction(number, &action, &previous_action[number]);
}

// SIGTSTP: restore the terminal, stop under the default action, and once continued
// take the signal again and ask for raw mode anew.
void on_stop_signal(int number) {
  const int saved_errno = errno;
  write_leave();
  restore_mode(TCSANOW);
  ::sigaction(number, &previous_action[number], nullptr);
  sigset_t stop_set;
  sigemptyset(&stop_set);
  sigaddset(&stop_set, number);
  ::sigprocmask(SIG_UNBLOCK, &stop_set, nullptr);
  ::raise(number);
  install(number, on_stop_signal);
  resumed = 1;
  errno = saved_errno;
}

void on_continue_signal(int) { resumed = 1; }

void on_resize_signal(int) { resized = 1; }

// Started in the background, the job waits for the foreground before it changes
// anything on the terminal or sends it anything: setting the terminal's mode from
// the background stops the whole job (SIGTTOU) until the shell's `fg` brings it to
// the foreground and continues it, and the call then goes through. The mode set is
// the one the terminal has, so nothing changes. With SIGTTOU ignored, or in a job
// whose shell has gone, the call simply returns.
void wait_for_foreground() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTTOU);
  sigaddset(&stops, SIGTTIN);
  ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);  // blocked, they would let the call through
  if (::tcgetpgrp(STDIN_FILENO) == ::getpgrp()) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_mode);
}

// Raw mode with every handler in place first: the signals stay blocked from before
// the handlers are installed until raw mode is set and marked, so none can end the
// program in between with the terminal changed. Stop, continue and resize stay
// blocked but while waiting for input. SIGTTOU and SIGTTIN are never blocked: the
// kernel lets a job whose SIGTTOU is blocked change the terminal from the
// background, and such a job is to be stopped instead.
void take_terminal(bool live_screen) {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigdelset(&all, SIGTTOU);
  sigdelset(&all, SIGTTIN);
  ::sigprocmask(SIG_BLOCK, &all, &before);
  for (const int s : ending_signals) install(s, on_ending_signal);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) install(s, on_ending_signal);
  install(SIGTSTP, on_stop_signal);
  install(SIGCONT, on_continue_signal);
  if (live_screen) install(SIGWINCH, on_resize_signal);
  wait_mask = before;
  sigset_t outside_waits = before;
  sigaddset(&outside_waits, SIGTSTP);
  sigaddset(&outside_waits, SIGCONT);
  sigaddset(&outside_waits, SIGWINCH);
  set_failure_cleanup([] { restore_mode(TCSANOW); });  // exit handlers do not run then
  enter_raw_mode();
  ::sigprocmask(SIG_SETMASK, &outside_waits, nullptr);
}

bool same_terminal(int a, int b) {
  if (::isatty(a) == 0 || ::isatty(b) == 0) return false;
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

enum class Wait : std::uint8_t { bytes = 0, timeout = 1, interrupted = 2, ended = 3 };

// Waits up to `ms` milliseconds (-1: without limit) for the terminal and reads what
// it holds, at most `room` bytes (their number in `count`). Stop, continue and
// resize signals are blocked but during the wait, so one that comes just before it
// still ends the wait.
Wait wait_and_read(int ms, char* bytes, std::size_t room, std::size_t& count) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  const timespec limit{ms / 1000, (ms % 1000) * 1000000L};
  const int ready =
      ::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr, ms < 0 ? nullptr : &limit, &wait_mask);
  if (ready == 0) return Wait::timeout;
  if (ready < 0) {
    if (errno == EINTR) return Wait::interrupted;
    read_failed(errno);
  }
  // As much as the terminal holds (4096 bytes): the bytes of a paste arrive together,
  // so a CR LF inside it stays one Enter. A terminal left non-blocking that has
  // nothing after all is waited on again.
  const ssize_t n = system_calls::read(STDIN_FILENO, bytes, std::min<std::size_t>(room, 4096));
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) return Wait::interrupted;
    read_failed(errno);
  }
  if (n == 0) {
    input_ended = true;
    return Wait::ended;
  }
  count = static_cast<std::size_t>(n);
  return Wait::bytes;
}

// The event a signal brought (continued, resized), or interrupted for none.
TerminalInput take_event() {
  if (resumed != 0) {
    resumed = 0;
    resized = 0;  // drawn anew at the new size anyway
    enter_raw_mode();
    return TerminalInput::continued;
  }
  if (resized != 0) {
    resized = 0;
    return TerminalInput::resized;
  }
  return TerminalInput::interrupted;
}

}  // namespace

TerminalKind terminal_open() {
  TerminalKind kind;
  kind.keys_from_terminal = ::isatty(STDIN_FILENO) != 0 && ::tcgetattr(STDIN_FILENO, &saved_mode) == 0;
  kind.line_mode = kind.keys_from_terminal && !host::terminal_moves_cursor();
  kind.live_screen = kind.keys_from_terminal && !kind.line_mode && same_terminal(STDIN_FILENO, STDOUT_FILENO);
  keys_from_terminal = kind.keys_from_terminal && !kind.line_mode;
  input_ended = false;
  ::sigprocmask(SIG_BLOCK, nullptr, &wait_mask);
  if (keys_from_terminal) {
    wait_for_foreground();
    take_terminal(kind.live_screen);
  }
  return kind;
}

void terminal_close() { restore_mode(TCSADRAIN); }

TerminalInput terminal_read(int timeout_ms, char* bytes, std::size_t room, std::size_t& count,
                            std::u16string&) {
  // An event first, also one that came while the screen waited for an answer.
  if (const TerminalInput event = take_event(); event != TerminalInput::interrupted) return event;
  if (input_ended) return TerminalInput::ended;
  if (!keys_from_terminal) {
    // A stream: no key there waits on time, so one large blocking read serves,
    // without a select before it.
    count = read_stdin(bytes, std::min<std::size_t>(room, std::size_t{1} << 15));
    if (count == 0) {
      input_ended = true;
      return TerminalInput::ended;
    }
    return TerminalInput::bytes;
  }
  switch (wait_and_read(timeout_ms, bytes, room, count)) {
    case Wait::bytes: return TerminalInput::bytes;
    case Wait::timeout: return TerminalInput::timeout;
    case Wait::ended: return TerminalInput::ended;
    case Wait::interrupted: break;
  }
  return take_event();
}

bool terminal_size(int& columns, int& rows) {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

void terminal_write(const char* data, std::size_t size, Cell) { write_stdout(data, size); }

void terminal_set_leave(const char* bytes, std::size_t size) {
  if (!keys_from_terminal) return;  // no handler would write them
  const int next = leave_in_use == 0 ? 1 : 0;
  Leave& leave = leaves[next];
  leave.size = std::min(size, leave.bytes.size());
  std::memcpy(leave.bytes.data(), bytes, leave.size);
  leave_in_use = leave.size > 0 ? next : -1;
}

}  // namespace calc::platform
