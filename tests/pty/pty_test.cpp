// velmora on a pseudo-terminal, with this test as the terminal: raw mode while it
// runs and the terminal's mode back on every way out, the cursor report (answered
// late, behind typed-ahead keys, or never), keys the terminal sends as sequences,
// the lone Esc, stop and continue, and a resized window.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string result_line(long n) {
  char text[64];
  std::snprintf(text, sizeof text, "%22ld (0x%08lX)\r\n", n, static_cast<unsigned long>(n) & 0xFFFFFFFFul);
  return text;
}

bool is_raw(const termios& mode) {
  return (mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 && (mode.c_oflag & OPOST) == 0 &&
         (mode.c_iflag & (ICRNL | IXON)) == 0 && mode.c_cc[VMIN] == 1 && mode.c_cc[VTIME] == 0;
}

// The whole mode: flags, line discipline, every control character and the speeds.
bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

// velmora on the slave side of a pseudo-terminal, run as a shell runs a job: a
// helper process leads the terminal's session and runs velmora in a process group
// of its own in the foreground (so that a stop signal really stops it), and passes
// on every change of velmora's state. This side reads all that velmora writes.
class Terminal {
 public:
  // `ignored`: a signal velmora inherits as ignored (0 for none).
  explicit Terminal(unsigned short columns = 80, unsigned short rows = 25, int ignored = 0) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string name = ::ptsname(master_);
    resize(columns, rows);
    slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave_, &initial_);
    int states[2];
    if (::pipe(states) != 0) return;
    leader_ = ::fork();
    if (leader_ == 0) {
      ::close(states[0]);
      run_leader(name, states[1], ignored);
    }
    ::close(states[1]);
    states_ = states[0];
    if (!read_state(child_)) child_ = -1;
  }
  ~Terminal() {
    if (child_ > 0 && !ended_) ::kill(child_, SIGKILL);
    if (leader_ > 0) ::waitpid(leader_, nullptr, 0);
    for (const int fd : {states_, slave_, master_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  bool started() const { return child_ > 0 && slave_ >= 0; }
  pid_t pid() const { return child_; }
  const termios& initial_mode() const { return initial_; }
  termios mode() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
  }

  void resize(unsigned short columns, unsigned short rows) {
    const winsize size{rows, columns, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
  }

  void send(std::string_view bytes) { ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // Reads until `text` has appeared in the output after what earlier waits found.
  // Gives the output from the earlier point up to the end of `text`.
  std::string wait_for(std::string_view text, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      const std::size_t found = output_.find(text, seen_);
      if (found != std::string::npos) {
        std::string part = output_.substr(seen_, found + text.size() - seen_);
        seen_ = found + text.size();
        return part;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) {
        ADD_FAILURE() << "waited in vain for " << testing::PrintToString(std::string(text))
                      << "; after the last match came " << testing::PrintToString(output_.substr(seen_));
        return {};
      }
    }
  }

  // Answers the cursor position query with a 1-based row and column.
  void answer_report(int row, int column) {
    wait_for("\x1b[6n");
    send("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "R");
  }

  // Waits for the program to end; the raw status of waitpid, or -1 after 10 s.
  int wait_exit() {
    int status = 0;
    while (read_state(status)) {
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        ended_ = true;
        while (read_some(0)) {
        }
        return status;
      }
    }
    return -1;
  }

  // Waits for the next stop, past the report of an earlier continue.
  bool wait_until_stopped() {
    int status = 0;
    while (read_state(status)) {
      if (!WIFCONTINUED(status)) return WIFSTOPPED(status);
    }
    return false;
  }

  // Polls the terminal's mode until `raw` holds, for at most 10 s.
  bool wait_mode(bool raw) const {
    for (int i = 0; i < 1000; ++i) {
      if (is_raw(mode()) == raw) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  std::string rest() {
    while (read_some(100)) {
    }
    return output_.substr(seen_);
  }

 private:
  // The session leader: velmora in its own foreground process group; its pid and
  // then each state waitpid reports go to the pipe.
  [[noreturn]] static void run_leader(const std::string& name, int states, int ignored) {
    ::setsid();
    const int tty = ::open(name.c_str(), O_RDWR);  // the session's controlling terminal
    ::ioctl(tty, TIOCSCTTY, 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::setpgid(0, 0);
      while (::tcgetpgrp(tty) != ::getpid()) std::this_thread::sleep_for(1ms);
      ::dup2(tty, 0);
      ::dup2(tty, 1);
      ::dup2(tty, 2);
      ::close(tty);
      ::close(states);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (ignored != 0) ::signal(ignored, SIG_IGN);
      ::execl(VELMORA_PATH, "velmora", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(child, child);
    ::tcsetpgrp(tty, child);
    int word = static_cast<int>(child);
    while (::write(states, &word, sizeof word) == sizeof word &&
           ::waitpid(child, &word, WUNTRACED | WCONTINUED) == child) {
      if (WIFEXITED(word) || WIFSIGNALED(word)) {
        if (::write(states, &word, sizeof word) != sizeof word) break;
        break;
      }
    }
    ::_exit(0);
  }

  // The next word from the leader, within 10 s, reading velmora's output meanwhile.
  bool read_state(int& value) {
    for (int i = 0; i < 1000; ++i) {
      pollfd p{states_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) return ::read(states_, &value, sizeof value) == sizeof value;
      read_some(10);
    }
    return false;
  }

  bool read_some(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  int slave_ = -1;
  int states_ = -1;
  pid_t leader_ = -1;
  pid_t child_ = -1;
  bool ended_ = false;
  termios initial_{};
  std::string output_;
  std::size_t seen_ = 0;
};

// Starts velmora, answers the cursor query with the top-left cell and waits for
// the first prompt.
void start(Terminal& t) {
  ASSERT_TRUE(t.started());
  t.answer_report(1, 1);
  t.wait_for("READY\r\nD>");
}

TEST(Terminal, RawWhileRunningAndModeRestoredAfterQuit) {
  Terminal t;
  start(t);
  EXPECT_TRUE(is_raw(t.mode()));
  t.send("quit\r");
  const int status = t.wait_exit();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
}

bool is_crash_signal(int sig) {
  for (const int s : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS}) {
    if (s == sig) return true;
  }
  return false;
}

TEST(Terminal, ModeRestoredWhenASignalEndsTheProgram) {
  const int signals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGALRM,   SIGUSR1, SIGUSR2,
                         SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPIPE, SIGIO,   SIGPWR,
                         SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX - 1, SIGRTMAX,
                         SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
  for (const int sig : signals) {
    SCOPED_TRACE(testing::Message() << sig << " " << strsignal(sig));
    Terminal t;
    start(t);
    ASSERT_TRUE(is_raw(t.mode()));
    ::kill(t.pid(), sig);
    const int status = t.wait_exit();
    ASSERT_NE(status, -1);
    // Under the sanitizers some crash signals are reported and end with an exit code.
    EXPECT_TRUE(WIFSIGNALED(status) ? WTERMSIG(status) == sig : is_crash_signal(sig));
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
  }
}

TEST(Terminal, ASignalInheritedAsIgnoredStaysIgnored) {
  for (const int sig : {SIGINT, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(sig));
    Terminal t(80, 25, sig);
    start(t);
    ::kill(t.pid(), sig);
    t.send("1+2\r");
    t.wait_for(result_line(3));
    t.send("quit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
  }
}

TEST(Terminal, ASignalRightAfterStartNeverLeavesTheTerminalChanged) {
  // Each run is signalled at a random moment in its first 5 ms: before raw mode,
  // while it is set, or after. The terminal must read as before in every case.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios initial{};
  ::tcgetattr(slave, &initial);
  const int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGALRM, SIGUSR1};
  std::mt19937 random(20261220);
  int changed = 0;
  constexpr int runs = 300;
  for (int run = 0; run < runs; ++run) {
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      ::dup2(slave, 0);
      ::dup2(slave, 1);
      ::dup2(slave, 2);
      ::execl(VELMORA_PATH, "velmora", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    ::kill(child, signals[random() % std::size(signals)]);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    char buffer[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && ::read(master, buffer, sizeof buffer) > 0) {
    }
    termios now{};
    ::tcgetattr(slave, &now);
    if (!same_mode(now, initial)) {
      ++changed;
      ::tcsetattr(slave, TCSANOW, &initial);
    }
  }
  EXPECT_EQ(changed, 0) << "of " << runs << " runs";
  ::close(slave);
  ::close(master);
}

TEST(Terminal, ControlCIsAKeyLikeAnyOther) {
  Terminal t;
  start(t);
  t.send("1\x03+2\r");
  EXPECT_EQ(t.wait_for(result_line(3)), "1+2\r\n" + result_line(3));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, StopAndContinue) {
  Terminal t;
  start(t);
  t.send("1+");
  t.wait_for("1+");
  ::kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.wait_until_stopped());
  EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));  // the shell gets its mode back
  ::kill(t.pid(), SIGCONT);
  // The shell wrote its lines meanwhile: the cursor is at column 0 of row 5. The
  // prompt and the line are drawn there, and the next key lands after them.
  t.answer_report(5, 1);
  EXPECT_EQ(t.wait_for("D>1+"), "\x1b[JD>1+");
  EXPECT_TRUE(t.wait_mode(/*raw=*/true));
  t.send("2\r");
  EXPECT_EQ(t.wait_for(result_line(3)), "2\r\n" + result_line(3));

  // Stopped and continued with nothing written meanwhile: the cursor is still inside
  // the line, which is drawn again on the row below it.
  t.send("4+");
  t.wait_for("4+");
  ::kill(t.pid(), SIGSTOP);
  ASSERT_TRUE(t.wait_until_stopped());
  ::kill(t.pid(), SIGCONT);
  t.answer_report(7, 5);
  EXPECT_EQ(t.wait_for("D>4+"), "\r\n\x1b[JD>4+");
  t.send("4\r");
  EXPECT_EQ(t.wait_for(result_line(8)), "4\r\n" + result_line(8));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
}

TEST(Terminal, KeysTypedBeforeTheCursorReportAllRun) {
  Terminal t;
  ASSERT_TRUE(t.started());
  t.wait_for("\x1b[6n");
  // Two lines typed (or pasted) before the terminal's answer, which says the cursor
  // is on the bottom row of 25.
  t.send("1+2\r3+4\r");
  t.send("\x1b[25;1R");
  EXPECT_EQ(t.wait_for(result_line(7)),
            "READY\r\nD>1+2\r\n" + result_line(3) + "D>3+4\r\n" + result_line(7));
  // The prompt is on the bottom row: a line reaching the bottom-right cell scrolls
  // and shows the readout at column 1 of row 2.
  const std::string line = "12" + std::string(76, '0');
  t.send(line);
  EXPECT_EQ(t.wait_for("(00,24) 25"), "D>" + line + "\r\n\x1b[22A\x1b[C(00,24) 25");
  t.send("\x1b[H\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\x1b[3~\r");
  t.wait_for(result_line(0));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, NoCursorReportFallsBackToColumnZero) {
  Terminal t;
  ASSERT_TRUE(t.started());
  t.wait_for("\x1b[6n");
  EXPECT_EQ(t.wait_for("D>"), "\rREADY\r\nD>");  // after the wait, unanswered
  t.send("1+2\r");
  EXPECT_EQ(t.wait_for(result_line(3)), "1+2\r\n" + result_line(3));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, EscapeSequencesAndTheLoneEsc) {
  Terminal t;
  start(t);
  t.send("12\r");
  t.wait_for(result_line(12));
  // Up recalls "12"; Left (in its SS3 form), Del, Home, End, Right with nowhere to go.
  t.send("\x1b[A\x1bOD\x1b[3~\x1b[1~\x1b[4~\x1b[C\r");
  EXPECT_EQ(t.wait_for(result_line(1)), "D>12\b \b\b\x1b[C\r\n" + result_line(1));
  // Esc with nothing after it clears the line once its short wait is over.
  t.send("abc");
  t.wait_for("abc");
  t.send("\x1b");
  t.wait_for("\x1b[3D   \x1b[3D");
  // Keys the editor has no use for, in sequences it does not know, are skipped whole.
  t.send("\x1b[15~\x1b[1;5C\x1bOP5\r");
  EXPECT_EQ(t.wait_for(result_line(5)), "5\r\n" + result_line(5));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, LineFeedAfterCarriageReturnOnlyWhenTheyArriveTogether) {
  Terminal t;
  start(t);
  // CR LF in one write, as a terminal sends a pasted line: one Enter.
  t.send("1+2\r\n");
  t.wait_for(result_line(3));
  t.send("4\r\n5\r");
  EXPECT_EQ(t.wait_for(result_line(5)), "D>4\r\n" + result_line(4) + "D>5\r\n" + result_line(5));
  // A LF typed on its own after the Enter (Ctrl-J) is an Enter of its own: an empty
  // line, then the next line as usual.
  t.send("6\r");
  t.wait_for(result_line(6));
  std::this_thread::sleep_for(50ms);
  t.send("\n");
  t.send("7\r");
  EXPECT_EQ(t.wait_for(result_line(7)), "D>\r\r\nD>7\r\n" + result_line(7));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, LinuxConsoleFunctionKeysTypeNothing) {
  Terminal t;
  start(t);
  t.send("12\x1b[[A\x1b[[E\x1b[1;5A3\r");
  EXPECT_EQ(t.wait_for(result_line(123)), "12" "3\r\n" + result_line(123));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, AResizeDrawsTheLineAgainAndKeepsTypedAheadKeys) {
  Terminal t;
  start(t);
  t.send("12345");
  t.wait_for("12345");
  t.resize(20, 25);
  t.wait_for("\x1b[6n");  // where the cursor stands now is asked anew
  t.send("678");           // typed ahead of the terminal's answer
  t.send("\x1b[2;8R");
  // From column 0 of the line's row: blanked to the end of the screen, the prompt
  // and the line; then the keys typed ahead.
  EXPECT_EQ(t.wait_for("678"), "\r\x1b[JD>12345678");
  // The new width counts: the row is full after ten more characters.
  t.send(std::string(12, '9'));
  EXPECT_EQ(t.wait_for("99\r\n99"), std::string(10, '9') + "\r\n99");
  t.send("\x1b");
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, AfterAHeightShrinkAtAnIdlePromptNothingScrolls) {
  Terminal t;
  ASSERT_TRUE(t.started());
  t.answer_report(19, 1);
  t.wait_for("READY\r\nD>");
  t.resize(80, 10);
  t.answer_report(10, 3);  // the terminal moved the rows up: the prompt is on the bottom row
  t.wait_for("\r\x1b[JD>");
  t.send("1+2\r");
  EXPECT_EQ(t.wait_for(result_line(3)), "1+2\r\n" + result_line(3));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
