// platform/terminal_posix.cpp: platform/screen.h on a POSIX terminal, or on an
// 80 x 25 virtual screen whose cursor starts at the top-left when standard input is
// no terminal (the output then depends on the input bytes alone).
//
// Sent to the terminal: ESC[6n, the cursor position report, at start, after the
// program was continued and after a resize; when no report comes in time, "\r" and
// the top-left row are assumed (relative motion stays right below the real row), or
// after a resize the cursor the model kept. Everything else comes from teletype.cpp:
// the characters, "\r\n" for the wrap, relative cursor motion, ESC[J.
// The window's size is read before each key; a change (or SIGWINCH) is handed to the
// editor as key_resized before the key, and a continue after a stop as key_continued.
// Read from the terminal: keys (key_decoder.h) and the report ESC[row;colR; bytes
// typed ahead of the report are kept for the decoder.
//
// Output is collected and written once each time the program waits for a key, and
// at exit: one write per key at most, none for a key that changes nothing.
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/key_decoder.h"
#include "platform/output.h"
#include "platform/screen.h"
#include "platform/teletype.h"

namespace calc::platform {
namespace {

constexpr int lone_escape_ms = 100;   // no further byte within this time: the Esc key
constexpr int report_wait_ms = 500;   // how long the cursor report is waited for
constexpr std::size_t pending_limit = std::size_t{1} << 16;

bool opened = false;
bool keys_from_terminal = false;  // standard input is a terminal: raw mode, Esc timeout
bool live_screen = false;         // standard output is that same terminal: its size, cursor

termios saved_mode{};
volatile std::sig_atomic_t raw_active = 0;  // raw mode in force; handlers restore saved_mode
volatile std::sig_atomic_t resumed = 0;     // continued after a stop: raw mode, cursor anew
volatile std::sig_atomic_t resized = 0;     // the window changed size: size and cursor anew

Teletype tty;
std::string pending;          // terminal bytes not yet written
std::string input;            // bytes read and not yet decoded
std::size_t input_next = 0;   // the first of them still to decode
bool input_ended = false;
KeyDecoder decoder;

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
constexpr int signal_count = NSIG;  // one more than the highest signal number
struct sigaction previous_action[signal_count];
sigset_t wait_mask;   // the signal mask while waiting for input

void on_ending_signal(int number) {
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

// Raw mode with every handler in place first: the signals stay blocked from before
// the handlers are installed until raw mode is set and marked, so none can end the
// program in between with the terminal changed. Stop, continue and resize stay
// blocked but while waiting for input.
void take_terminal() {
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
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
  set_write_failure_cleanup([] { restore_mode(TCSANOW); });  // exit handlers do not run then
  enter_raw_mode();
  ::sigprocmask(SIG_SETMASK, &outside_waits, nullptr);
}

void write_pending() {
  if (pending.empty()) return;
  write_stdout(pending.data(), pending.size());
  pending.clear();
}

void at_exit() {
  output_flush();
  write_pending();
  restore_mode(TCSADRAIN);
}

// A size that differs from the model's is a resize, with or without its signal.
void refresh_size() {
  if (!live_screen) return;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      (size.ws_col != tty.columns || size.ws_row != tty.rows)) {
    teletype_resize(tty, size.ws_col, size.ws_row);
    resized = 1;
  }
}

enum class Wait : std::uint8_t { bytes = 0, timeout = 1, interrupted = 2, ended = 3 };

// Waits up to `ms` milliseconds (-1: without limit) for input and appends what one
// read gives to `input`. Stop and continue signals are blocked but during the wait,
// so one that comes just before it still ends the wait.
Wait read_some(int ms) {
  if (!keys_from_terminal) {
    // A stream: no key there waits on time, so one large blocking read serves,
    // without a select before it.
    constexpr std::size_t block = std::size_t{1} << 15;
    const std::size_t kept = input.size();
    input.resize(kept + block);
    const std::size_t n = host::read_input(input.data() + kept, block);
    input.resize(kept + n);
    if (n == 0) {
      input_ended = true;
      return Wait::ended;
    }
    return Wait::bytes;
  }
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(STDIN_FILENO, &readable);
  const timespec limit{ms / 1000, (ms % 1000) * 1000000L};
  const int ready = ::pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr,
                              ms < 0 ? nullptr : &limit, &wait_mask);
  if (ready == 0) return Wait::timeout;
  if (ready < 0) {
    if (errno == EINTR) return Wait::interrupted;
    input_ended = true;
    return Wait::ended;
  }
  // As much as the terminal holds (4096 bytes): the bytes of a paste arrive together,
  // so a CR LF inside it stays one Enter.
  std::array<char, 4096> buffer;
  const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
  if (n < 0 && errno == EINTR) return Wait::interrupted;
  if (n <= 0) {
    input_ended = true;
    return Wait::ended;
  }
  input.append(buffer.data(), static_cast<std::size_t>(n));
  return Wait::bytes;
}

// Finds ESC [ row ; column R in the undecoded input, takes it out and gives the cell.
bool take_report(Cell& cell) {
  for (std::size_t at = input.find('\x1b', input_next); at != std::string::npos;
       at = input.find('\x1b', at + 1)) {
    std::size_t i = at + 1;
    if (i >= input.size() || input[i] != '[') continue;
    int numbers[2] = {0, 0};
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      const std::size_t first = ++i;
      while (i < input.size() && input[i] >= '0' && input[i] <= '9' && i - first < 5) {
        numbers[k] = numbers[k] * 10 + (input[i] - '0');
        ++i;
      }
      ok = i > first && i < input.size() && input[i] == (k == 0 ? ';' : 'R');
    }
    if (!ok) continue;
    input.erase(at, i + 1 - at);
    cell = {numbers[1] - 1, numbers[0] - 1};
    return true;
  }
  return false;
}

// Asks the terminal where the cursor is. Without an answer in time the model keeps
// its cursor, or with `or_column_0`, column 0 of the top row is assumed.
void learn_cursor(bool or_column_0) {
  write_pending();
  write_stdout("\x1b[6n", 4);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(report_wait_ms);
  Cell cell;
  while (!take_report(cell)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (input_ended || left.count() <= 0) {
      // No report: column 0 is made sure of; the top row is at or above the real one,
      // where relative motion never runs into the top of the screen.
      if (or_column_0) {
        tty.cursor = {0, 0};
        pending += '\r';
      }
      return;
    }
    read_some(static_cast<int>(left.count()));
  }
  std::string none;  // the terminal's cursor is there already
  teletype_move(tty, cell, none);
}

void sink(const char* data, std::size_t size) {
  teletype_write(tty, data, size, pending);
  if (pending.size() > pending_limit) write_pending();
}

// The same for a flush of printable ASCII, CR and LF alone.
void plain_sink(const char* data, std::size_t size, PlainTail tail) {
  teletype_write_plain(tty, data, size, tail, pending);
  if (pending.size() > pending_limit) write_pending();
}

bool same_terminal(int a, int b) {
  if (::isatty(a) == 0 || ::isatty(b) == 0) return false;
  struct stat sa {};
  struct stat sb {};
  return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

}  // namespace

void screen_open() {
  if (opened) return;
  opened = true;
  output_flush();
  keys_from_terminal = ::isatty(STDIN_FILENO) != 0 && ::tcgetattr(STDIN_FILENO, &saved_mode) == 0;
  live_screen = keys_from_terminal && same_terminal(STDIN_FILENO, STDOUT_FILENO);
  // A live screen keeps what the program wrote, so that a line can be drawn again.
  teletype_reset(tty, 80, 25, {0, 0}, /*keep_cells=*/live_screen);
  // Keys from a stream: plainly typed lines give the same transcript as velmina's.
  tty.send_wrap = live_screen;
  std::atexit(at_exit);
  ::sigprocmask(SIG_BLOCK, nullptr, &wait_mask);
  if (keys_from_terminal) take_terminal();
  if (live_screen) {
    refresh_size();
    resized = 0;
    learn_cursor(/*or_column_0=*/true);
  }
  set_output_sinks(sink, plain_sink);
}

bool screen_keys_from_terminal() { return keys_from_terminal; }

int screen_take_text(char* out, int max) {
  // Not past an event: a resize or a continue comes before the keys behind it.
  if (resumed != 0 || resized != 0 || decoder.state != DecoderState::ground || max <= 0) return 0;
  // The LF of a CR LF read together is no key: passed over, as the decoder would.
  if (decoder.after_cr && input_next < input.size() && input[input_next] == '\n') {
    ++input_next;
    decoder.after_cr = false;
  }
  const std::size_t left = std::min(input.size() - input_next, static_cast<std::size_t>(max));
  const std::size_t n = printable_run(input.data() + input_next, left);
  if (n == 0) return 0;
  std::memcpy(out, input.data() + input_next, n);
  input_next += n;
  decoder.after_cr = false;  // as each of them would have done
  return static_cast<int>(n);
}

bool screen_read_key(std::uint16_t& key) {
  for (;;) {
    // Events come before the keys that follow them; each asks the terminal where
    // the cursor stands (keys typed ahead of its answer are kept).
    if (resumed != 0) {
      resumed = 0;
      if (keys_from_terminal) enter_raw_mode();
      if (live_screen) {
        output_flush();
        refresh_size();
        resized = 0;  // drawn anew at the new size anyway
        learn_cursor(/*or_column_0=*/true);
        key = key_continued;
        return true;
      }
    }
    // The size is read anew before each key: a key is never taken at a size the
    // line was not drawn at.
    if (live_screen) {
      output_flush();
      refresh_size();
    }
    if (resized != 0 && live_screen) {
      resized = 0;
      learn_cursor(/*or_column_0=*/false);
      key = key_resized;
      return true;
    }
    while (input_next < input.size()) {
      const Decoded d = key_decoder_feed(decoder, static_cast<unsigned char>(input[input_next]));
      if (!d.again) ++input_next;
      if (d.has_key) {
        key = d.key;
        return true;
      }
    }
    input.clear();
    input_next = 0;
    output_flush();
    write_pending();
    if (input_ended) {
      const Decoded d = key_decoder_settle(decoder);
      key = d.key;
      return d.has_key;
    }
    // On a terminal, bytes of one read arrived together: a LF that comes in a read of
    // its own is an Enter, even after a CR. From a stream CR LF is always one Enter.
    if (keys_from_terminal) key_decoder_apart(decoder);
    const bool settle_by_time = keys_from_terminal && key_decoder_pending(decoder);
    if (read_some(settle_by_time ? lone_escape_ms : -1) == Wait::timeout) {
      const Decoded d = key_decoder_settle(decoder);
      if (d.has_key) {
        key = d.key;
        return true;
      }
    }
  }
}

Cell screen_cursor() {
  output_flush();
  return tty.cursor;
}

void screen_set_cursor(Cell cell) {
  output_flush();
  teletype_move(tty, cell, pending);
}

void screen_erase_below() {
  output_flush();
  teletype_erase_below(tty, pending);
}

char screen_char(Cell cell) {
  output_flush();
  return teletype_char(tty, cell);
}

int screen_columns() { return tty.columns; }

int screen_rows() { return tty.rows; }

}  // namespace calc::platform
