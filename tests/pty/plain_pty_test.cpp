// velmina on a pseudo-terminal in canonical mode, the terminal's own echo and line
// editing in force, with this test as the terminal: the screen it shows is followed
// by a small model (printable characters, CR, LF, BS and cursor up), so that rows can
// be compared as a user sees them. The program's environment names an xterm unless
// a test says otherwise, whatever the test's own TERM is. Every wait gives up as
// soon as the program has ended, with what it wrote.
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pty_io.h"

namespace {

using namespace std::chrono_literals;

std::string result_line(long n) {
  char text[64];
  std::snprintf(text, sizeof text, "%22ld (0x%08lX)", n, static_cast<unsigned long>(n) & 0xFFFFFFFFul);
  return text;
}

// The rows of an 80-column screen as the bytes written to it show them.
struct ScreenModel {
  std::vector<std::string> rows{""};
  std::size_t row = 0;
  std::size_t column = 0;

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const char c = bytes[i];
      if (c == '\r') {
        column = 0;
      } else if (c == '\n') {
        down();
      } else if (c == '\b') {
        if (column > 0) --column;
      } else if (c == '\x1b' && i + 2 < bytes.size() && bytes[i + 1] == '[' && bytes[i + 2] == 'A') {
        if (row > 0) --row;
        i += 2;
      } else if (static_cast<unsigned char>(c) >= 0x20) {
        std::string& r = rows[row];
        if (r.size() <= column) r.resize(column + 1, ' ');
        r[column] = c;
        if (++column == 80) {
          column = 0;
          down();
        }
      }
    }
  }
  void down() {
    ++row;
    if (rows.size() <= row) rows.emplace_back();
  }
};

// velmina on the slave side of a pseudo-terminal: the session leader with it as
// controlling terminal, so that Ctrl-C raises SIGINT in it; or, as a job, in a
// process group of its own under a session leader that does what a shell does.
class PlainTerminal {
 public:
  struct Options {
    bool ignore_interrupt = false;          // started with SIGINT ignored, as a background job
    bool output_to_pipe = false;            // standard output redirected away from the terminal
    bool output_to_other_terminal = false;  // standard output on a second terminal
    const char* program = VELMINA_PATH;
    const char* term = "xterm";  // TERM in the program's environment; nullptr: unset
    // The terminal as the program's controlling terminal; false: only as its
    // descriptors, in a session of its own (setsid -w velmina run on a terminal).
    bool controlling = true;
    // A job in the foreground of a shell-like session leader, which to_background()
    // asks to take the terminal back.
    bool job = false;
    // The program may not open the terminal anew, as after su to another user: the
    // descriptors it was given are all it has there.
    bool unopenable = false;
    tcflag_t cleared_output_flags = 0;  // the terminal's c_oflag bits cleared before it starts
  };

  explicit PlainTerminal(Options options) {
    if (options.unopenable && ::getuid() == 0) {
      // The build may lie in a folder only root may enter (a clone in mktemp -d):
      // nobody runs a copy from a folder everyone may enter.
      char folder[] = "/tmp/calc-nobody-XXXXXX";
      if (::mkdtemp(folder) == nullptr || ::chmod(folder, 0755) != 0) return;
      copy_folder_ = folder;
      copy_ = copy_folder_ + "/program";
      std::error_code error;
      std::filesystem::copy_file(options.program, copy_, error);
      if (error || ::chmod(copy_.c_str(), 0755) != 0) return;
      options.program = copy_.c_str();
    }
    std::string name;
    if (!pty_io::open_master(master_, name)) return;
    const winsize size{25, 80, 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    // Held open here too, so that the terminal never hangs up before the program
    // has opened its side or after it has closed it: reads then wait as they should.
    held_slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    termios mode{};
    ::tcgetattr(held_slave_, &mode);
    mode.c_oflag &= ~options.cleared_output_flags;
    ::tcsetattr(held_slave_, TCSANOW, &mode);
    int out[2] = {-1, -1};
    if (options.output_to_pipe && ::pipe(out) != 0) return;
    if (options.output_to_other_terminal) {
      // Its output taken as it is: no line feed made CR LF.
      std::string other;
      if (!pty_io::open_master(pipe_, other)) return;
      out[1] = ::open(other.c_str(), O_RDWR | O_NOCTTY);
      termios raw{};
      ::tcgetattr(out[1], &raw);
      ::cfmakeraw(&raw);
      ::tcsetattr(out[1], TCSANOW, &raw);
    }
    int states[2] = {-1, -1};
    int commands[2] = {-1, -1};
    if (options.job && (::pipe(states) != 0 || ::pipe(commands) != 0)) return;
    const bool redirected = options.output_to_pipe || options.output_to_other_terminal;
    child_ = ::fork();
    if (child_ == 0) {
      ::setsid();
      ::close(held_slave_);
      const int slave = ::open(name.c_str(), options.controlling ? O_RDWR : O_RDWR | O_NOCTTY);
      if (options.controlling) ::ioctl(slave, TIOCSCTTY, 0);
      const int output = redirected ? out[1] : slave;
      if (options.job) {
        ::close(states[0]);
        ::close(commands[1]);
        run_shell(slave, output, states[1], commands[0], options);
      }
      run_program(slave, output, options);
    }
    if (options.output_to_pipe) pipe_ = out[0];
    if (redirected) ::close(out[1]);
    if (options.job) {
      ::close(states[1]);
      ::close(commands[0]);
      states_ = states[0];
      commands_ = commands[1];
      int job = -1;
      if (read_state(job)) job_ = job;
    }
  }
  ~PlainTerminal() {
    if (job_ > 0) ::kill(job_, SIGKILL);
    if (child_ > 0 && !ended_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    for (const int fd : {master_, held_slave_, pipe_, states_, commands_}) {
      if (fd >= 0) ::close(fd);
    }
    if (!copy_folder_.empty()) {
      std::error_code error;
      std::filesystem::remove_all(copy_folder_, error);
    }
  }
  bool started() const { return child_ > 0; }

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads the terminal until `text` has appeared after what earlier waits found.
  bool wait_for(std::string_view text, std::chrono::milliseconds limit = 10s) {
    if (pty_io::find_next(output_, seen_, text, limit, [this](int ms) { return read_some(ms); })) return true;
    ADD_FAILURE() << "waited in vain for " << testing::PrintToString(std::string(text)) << ended_note()
                  << "; the terminal shows " << testing::PrintToString(output_);
    return false;
  }

  // Waits for the program's end: its raw wait status, or -1 after `limit`.
  int wait_exit(std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!ended()) {
      if (std::chrono::steady_clock::now() >= deadline) return -1;
      read_some(10);
    }
    while (read_some(0)) {
    }
    return status_;
  }

  // Everything the program wrote to its redirected standard output, once it ended.
  std::string piped_output() {
    while (pty_io::read_ready(pipe_, 100, piped_) != 0) {
    }
    return piped_;
  }

  // Reads the redirected standard output until `text` has appeared in it.
  bool wait_for_piped(std::string_view text) {
    std::size_t seen = 0;
    const auto read_piped = [this](int ms) {
      return pty_io::read_while_running(
                 pipe_, ms, piped_, [this] { return ended(); }, piped_drained_) != 0;
    };
    if (pty_io::find_next(piped_, seen, text, 10s, read_piped)) return true;
    ADD_FAILURE() << "waited in vain for " << testing::PrintToString(std::string(text)) << ended_note()
                  << " in " << testing::PrintToString(piped_);
    return false;
  }

  const std::string& output() const { return output_; }

  // Holds the terminal's output (tcflow TCOOFF; Ctrl-C does not let it go, as it
  // would after Ctrl-S): nothing written to it gets through meanwhile.
  void hold_output(bool held) { ::tcflow(held_slave_, held ? TCOOFF : TCOON); }

  // The job's shell takes the terminal back: its own process group becomes the
  // foreground, once the job waits in its read. False when the shell did not say so.
  bool to_background() {
    if (!wait_until_asleep()) return false;
    const char go = 'b';
    int done = -1;
    return ::write(commands_, &go, 1) == 1 && read_state(done) && done == 0;
  }

  // The job's next stop or its end, as its shell saw it: the raw wait status, or -1
  // when none came within 10 s.
  int job_status() {
    int status = -1;
    return read_state(status) ? status : -1;
  }

  ScreenModel screen() const {
    ScreenModel model;
    model.feed(output_);
    return model;
  }

 private:
  // Whether the program has ended, its wait status kept for wait_exit. For a job:
  // whether the job has ended (a zombie its shell has not yet reaped, or gone) or its
  // shell has, which ends after the job's first stop or its end.
  bool ended() {
    if (!ended_ && child_ > 0 && ::waitpid(child_, &status_, WNOHANG) == child_) ended_ = true;
    if (!ended_ && !job_ended_ && job_ > 0) {
      const char state = job_state();
      job_ended_ = state == 'Z' || state == 0;
    }
    return ended_ || job_ended_;
  }

  // What a failed wait adds when the program has ended.
  std::string ended_note() {
    if (!ended()) return "";
    if (!ended_) return "; the job ended";
    std::string note = job_ > 0 ? "; the job's shell ended" : "; the program ended";
    if (WIFEXITED(status_)) return note + " with exit status " + std::to_string(WEXITSTATUS(status_));
    return note + " by signal " + std::to_string(WTERMSIG(status_));
  }

  // The job's state letter in /proc (S sleeping, T stopped, Z a zombie...), 0 when
  // it is gone, '?' without /proc.
  char job_state() const {
    std::ifstream file("/proc/" + std::to_string(job_) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return ::kill(job_, 0) == 0 ? '?' : 0;
    // pid (name) state ...: the name may hold anything, the state follows its last ')'.
    const std::size_t end = line.rfind(')');
    return end != std::string::npos && end + 2 < line.size() ? line[end + 2] : '?';
  }

  // Reads what comes within `ms` milliseconds, or once the program has ended, what
  // it left; false when nothing came.
  bool read_some(int ms) {
    return pty_io::read_while_running(
               master_, ms, output_, [this] { return ended(); }, drained_) != 0;
  }

  // The program with the terminal as standard input and error, `output` as standard
  // output, in the environment the options give.
  [[noreturn]] static void run_program(int slave, int output, const Options& options) {
    ::dup2(slave, 0);
    ::dup2(output, 1);
    ::dup2(slave, 2);
    if (options.unopenable) {
      // Root opens any file: the program runs as nobody, the terminal owned by root.
      ::fchmod(slave, 0);
      if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        ::_exit(126);
      }
    }
    if (options.ignore_interrupt) ::signal(SIGINT, SIG_IGN);
    if (options.term != nullptr) {
      ::setenv("TERM", options.term, 1);
    } else {
      ::unsetenv("TERM");
    }
    ::execl(options.program, options.program, static_cast<char*>(nullptr));
    ::_exit(127);
  }

  // The shell: runs the program as a job in the foreground, tells its pid on
  // `states`, takes the terminal back when told on `commands` (and says so with a
  // 0), then tells the job's first stop or its end.
  [[noreturn]] static void run_shell(int slave, int output, int states, int commands,
                                     const Options& options) {
    ::signal(SIGTTOU, SIG_IGN);  // it changes the foreground from behind, as a shell does
    const pid_t job = ::fork();
    if (job == 0) {
      ::signal(SIGTTOU, SIG_DFL);
      ::setpgid(0, 0);
      while (::tcgetpgrp(slave) != ::getpid()) std::this_thread::sleep_for(1ms);
      ::close(states);
      ::close(commands);
      run_program(slave, output, options);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(slave, job);
    int word = static_cast<int>(job);
    if (::write(states, &word, sizeof word) != sizeof word) ::_exit(0);
    char go = 0;
    if (::read(commands, &go, 1) == 1) {
      ::tcsetpgrp(slave, ::getpgrp());
      word = 0;
      if (::write(states, &word, sizeof word) != sizeof word) ::_exit(0);
    }
    if (::waitpid(job, &word, WUNTRACED) == job) {
      if (::write(states, &word, sizeof word) != sizeof word) ::_exit(0);
    }
    ::_exit(0);
  }

  // The next word from the shell, within 10 s, reading the terminal meanwhile; false
  // at once when the shell has no more to say.
  bool read_state(int& value) {
    for (int i = 0; i < 1000; ++i) {
      pollfd p{states_, POLLIN, 0};
      if (::poll(&p, 1, 0) > 0) return ::read(states_, &value, sizeof value) == sizeof value;
      read_some(10);
    }
    return false;
  }

  // Waits, for at most 10 s, until the job sleeps: for velmina, after its prompt,
  // that is in its read; false when it has ended (or stopped, its shell ended).
  // Without /proc to ask, it is given a moment.
  bool wait_until_asleep() {
    for (int i = 0; i < 1000 && !ended(); ++i) {
      const char state = job_state();
      if (state == '?') {
        std::this_thread::sleep_for(200ms);
        return true;
      }
      if (state == 'S') return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  std::string copy_folder_;  // a copy of the program that nobody may run, and its folder
  std::string copy_;
  int master_ = -1;
  int held_slave_ = -1;
  int pipe_ = -1;
  int states_ = -1;     // from the job's shell
  int commands_ = -1;   // to the job's shell
  pid_t child_ = -1;    // the program, or the shell of its job
  pid_t job_ = -1;      // the program run as a job
  bool ended_ = false;  // the program (or the job's shell) has ended, its status in status_
  int status_ = 0;
  bool job_ended_ = false;  // the job has ended, its shell not yet
  bool drained_ = false;    // the terminal read to the end after the program's end
  bool piped_drained_ = false;
  std::string output_;
  std::size_t seen_ = 0;
  std::string piped_;  // read from the redirected standard output so far
};

TEST(PlainTerminal, PromptBeforeAnyKeyAndResultRightBelowTheTypedRow) {
  PlainTerminal t({});
  ASSERT_TRUE(t.started());
  // Nothing is typed yet: "READY" and the prompt must have been written already.
  ASSERT_TRUE(t.wait_for("READY"));
  ASSERT_TRUE(t.wait_for("D>"));
  t.send("1+2\r");
  ASSERT_TRUE(t.wait_for(result_line(3)));
  t.send("A=7*6\r");
  ASSERT_TRUE(t.wait_for(result_line(42)));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  // The terminal moved on to the next row after Enter; the program's cursor move
  // brought the result back up, so no blank row lies between.
  const ScreenModel s = t.screen();
  const std::vector<std::string> expected = {"READY",   "D>1+2",         result_line(3),
                                             "D>A=7*6", result_line(42), "D>quit"};
  ASSERT_GE(s.rows.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(s.rows[i], expected[i]) << i;
}

TEST(PlainTerminal, OverLongTypedLineIsAnErrorNotItsCutForm) {
  PlainTerminal t({});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("D>"));
  // 250 characters: cut after 249 the line would read 125.
  std::string line;
  for (int i = 0; i < 124; ++i) line += "1+";
  t.send(line + "1\r");
  ASSERT_TRUE(t.wait_for(result_line(125)));
  t.send(line + "10\r");
  ASSERT_TRUE(t.wait_for("error 2"));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(PlainTerminal, RedirectedOutputGetsNoCursorMove) {
  PlainTerminal t({.output_to_pipe = true});
  ASSERT_TRUE(t.started());
  t.send("1+2\rquit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.piped_output(), "READY\r\nD>\r\n" + result_line(3) + "\r\nD>\r\n");
}

TEST(PlainTerminal, RedirectedOutputGetsNoRowEndAfterCtrlC) {
  // The "\r\n" after Ctrl-C is for the terminal that showed "^C": on a second
  // terminal or in a pipe, output ends with the prompt, and no cursor move came
  // before it; the terminal of the input shows only its own echo.
  for (const bool other_terminal : {false, true}) {
    SCOPED_TRACE(other_terminal ? "another terminal" : "a pipe");
    PlainTerminal t({.output_to_pipe = !other_terminal, .output_to_other_terminal = other_terminal});
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for_piped("D>"));
    t.send("1+2\r");
    ASSERT_TRUE(t.wait_for_piped(result_line(3) + "\r\nD>"));
    t.send("7\x03");
    const int status = t.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(t.piped_output(), "READY\r\nD>\r\n" + result_line(3) + "\r\nD>");
    EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << testing::PrintToString(t.output());
  }
}

// At the first prompt, "12" and then Ctrl-C: the program ends with exit code 1.
void interrupt_after_12(PlainTerminal& t) {
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("D>"));
  t.send("12");
  ASSERT_TRUE(t.wait_for("12"));
  t.send("\x03");
  const int status = t.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(PlainTerminal, CtrlCEndsWithExitCodeOneOnARowOfItsOwn) {
  PlainTerminal t({});
  ASSERT_NO_FATAL_FAILURE(interrupt_after_12(t));
  // The terminal showed "^C"; the program ended that row, so a shell's prompt that
  // follows starts at column 0 of a row of its own.
  const std::string& out = t.output();
  ASSERT_GE(out.size(), 2u);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n") << testing::PrintToString(out);
  const ScreenModel s = t.screen();
  EXPECT_EQ(s.column, 0u);
  EXPECT_EQ(s.rows[s.row], "");
  EXPECT_EQ(s.rows[s.row - 1], "D>12^C");
}

// What the terminal shows of a session that types "1+2" and then "quit", each after
// the prompt: its echo, and the program's output with each line feed made CR LF
// (ONLCR); `up` after each Enter when the program moves back to the typed row.
std::string sum_session(std::string_view up, std::string_view before_quit = "") {
  const std::string enter = "\r\n" + std::string(up) + "\r\r\n";
  return "READY\r\r\nD>1+2" + enter + result_line(3) + "\r\r\nD>" + std::string(before_quit) + "quit" + enter;
}

TEST(PlainTerminal, CursorMovesOnlyWhereTermNamesATerminalWithCursorMotion) {
  // A dumb terminal, or one whose kind nobody named, gets no escape sequence at all.
  struct Case {
    const char* term;
    bool moves;
  };
  for (const Case c : {Case{"xterm", true}, Case{"dumb", false}, Case{"", false}, Case{nullptr, false}}) {
    SCOPED_TRACE(c.term != nullptr ? std::string("TERM=") + c.term : "TERM unset");
    PlainTerminal t({.term = c.term});
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("D>"));
    t.send("1+2\r");
    ASSERT_TRUE(t.wait_for(result_line(3) + "\r\r\nD>"));
    t.send("quit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.output(), sum_session(c.moves ? "\x1b[A" : ""));
  }
}

TEST(PlainTerminal, WithoutControllingTerminalTheProgramCountsAsForeground) {
  // setsid -w velmina on a terminal: the terminal names no foreground to the
  // program, and the answers still stand right below the typed rows. Ctrl-C raises
  // no signal there: opening the terminal anew has not made it the controlling
  // terminal of the program, which leads a session.
  PlainTerminal t({.controlling = false});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("D>"));
  t.send("1+2\r");
  ASSERT_TRUE(t.wait_for(result_line(3) + "\r\r\nD>"));
  t.send("\x03");
  ASSERT_TRUE(t.wait_for("^C"));
  t.send("quit\r");
  const int status = t.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(t.output(), sum_session("\x1b[A", "^C"));
}

TEST(PlainTerminal, JobMovedToTheBackgroundInItsReadSendsNoCursorMove) {
  // The shell takes the terminal while the program waits for a line: the line still
  // reaches it, its output follows with no control sequence, and its next read stops
  // it, as any background job that reads its terminal.
  PlainTerminal t({.job = true});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("D>"));
  ASSERT_TRUE(t.to_background());
  t.send("1+2\r");
  ASSERT_TRUE(t.wait_for(result_line(3) + "\r\r\nD>"));
  const int status = t.job_status();
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_EQ(WSTOPSIG(status), SIGTTIN);
  EXPECT_EQ(t.output(), "READY\r\r\nD>1+2\r\n\r\r\n" + result_line(3) + "\r\r\nD>");
}

TEST(PlainTerminal, CtrlCEndsTheRowWithItsOwnCarriageReturn) {
  // Without ONLCR the terminal adds no CR to a line feed: after its own echo "^C",
  // the program's "\r\n" is all there is, whether it writes it through a second
  // descriptor of the terminal or, where it may not open that, through its output.
  for (const bool unopenable : {false, true}) {
    SCOPED_TRACE(unopenable ? "the terminal not to be opened anew" : "the terminal opened anew");
    PlainTerminal t({.unopenable = unopenable, .cleared_output_flags = ONLCR});
    ASSERT_NO_FATAL_FAILURE(interrupt_after_12(t));
    EXPECT_EQ(t.output(), "READY\r\nD>12^C\r\n");
  }
}

TEST(PlainTerminal, CtrlCOnATerminalNobodyReadsEndsTheProgramAtOnce) {
  // The terminal's output is held: the "\r\n" after "^C" cannot go out, and the
  // program must not wait for it (a blocked write is killed after 5 s, failing).
  for (const bool unopenable : {false, true}) {
    SCOPED_TRACE(unopenable ? "the terminal not to be opened anew" : "the terminal opened anew");
    PlainTerminal t({.unopenable = unopenable});
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_for("D>"));
    t.hold_output(true);
    t.send("\x03");
    const int status = t.wait_exit(5s);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
  }
}

TEST(PlainTerminal, InterruptInheritedAsIgnoredStaysIgnored) {
  PlainTerminal t({.ignore_interrupt = true});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("D>"));
  t.send("\x03");
  t.send("5*5\r");
  ASSERT_TRUE(t.wait_for(result_line(25)));
  t.send("quit\r");
  const int status = t.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(PlainTerminal, VelmoraOnATerminalShowsTheRefusalAndEvaluates) {
  // velmora's editor refuses the 250th key where the user sees it: the line is
  // evaluated as it stands, not made an error as from a pipe.
  PlainTerminal t({.program = VELMORA_PATH});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.wait_for("\x1b[6n"));
  t.send("\x1b[1;1R");
  ASSERT_TRUE(t.wait_for("D>"));
  std::string line;
  for (int i = 0; i < 124; ++i) line += "1+";
  t.send(line + "10\r");
  ASSERT_TRUE(t.wait_for(result_line(125)));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
