// velmora on a pseudo-terminal, with this test as the terminal: raw mode while it
// runs and the terminal's whole mode back on every way out (every signal that ends
// the program, also one that comes during start-up), the cursor report (answered
// late, behind typed-ahead keys, or never), keys the terminal sends as sequences,
// the lone Esc, a late line feed, stop and continue, and a resized window.
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace pty_test;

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
  const int signals[] = {SIGTERM,   SIGHUP,   SIGINT,       SIGQUIT,      SIGALRM,  SIGUSR1, SIGUSR2,
                         SIGXCPU,   SIGXFSZ,  SIGVTALRM,    SIGPROF,      SIGPIPE,  SIGIO,   SIGPWR,
                         SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX - 1, SIGRTMAX, SIGSEGV, SIGBUS,
                         SIGILL,    SIGFPE,   SIGABRT,      SIGTRAP,      SIGSYS};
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
    t.wait_for("3 (0x00000003)");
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
  EXPECT_EQ(t.wait_for(result_line(7)), "READY\r\nD>1+2\r\n" + result_line(3) + "D>3+4\r\n" + result_line(7));
  // The prompt is on the bottom row: a line reaching the bottom-right cell scrolls
  // and shows the readout at column 1 of row 2.
  const std::string line = "12" + std::string(76, '0');
  t.send(line);
  EXPECT_EQ(t.wait_for("(00,24) 25"), "D>" + line + " \r\x1b[22A\x1b[C(00,24) 25");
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

TEST(Terminal, EscapeSequenceBytesReadApartAreStillOneKey) {
  // A terminal whose bytes come a few milliseconds apart (a slow link): the
  // sequence is still one key, and so is rxvt's Shift-Home with the key after it.
  Terminal t;
  start(t);
  t.send("12");
  t.wait_for("12");
  for (const std::string_view piece : {"\x1b", "[", "D"}) {
    t.send(piece);
    std::this_thread::sleep_for(5ms);
  }
  t.send("\x1b[7$");
  std::this_thread::sleep_for(5ms);
  t.send("3\r");
  EXPECT_EQ(t.wait_for(result_line(132)),
            "\b3"
            "2\b\x1b[C\r\n" +
                result_line(132));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, AltKeysChangeNeitherTheLineNorTheCursor) {
  // 12345, Left three times, then Alt-a, Alt-b, Alt-f, Alt-Backspace, ESC Ctrl-A,
  // Shift-Tab of the Linux console (ESC TAB) and Alt-Up, all at once, as a terminal
  // sends them; the 9 lands where the cursor was.
  Terminal t;
  start(t);
  t.send(
      "12345\x1b[D\x1b[D\x1b[D\x1b"
      "a\x1b"
      "b\x1b"
      "f\x1b\x7f\x1b\x01\x1b\t\x1b\x1b[A9\r");
  t.wait_for(result_line(129345));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, LinuxConsoleFunctionKeysTypeNothing) {
  Terminal t;
  start(t);
  t.send("12\x1b[[A\x1b[[E\x1b[1;5A3\r");
  EXPECT_EQ(t.wait_for(result_line(123)),
            "12"
            "3\r\n" +
                result_line(123));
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
  t.send("678");          // typed ahead of the terminal's answer
  t.send("\x1b[2;8R");
  // From column 0 of the line's row: blanked to the end of the screen, the prompt
  // and the line; then the cursor is asked for once more, in case the window moved
  // meanwhile, and the keys typed ahead come after the answer.
  EXPECT_EQ(t.wait_for("\x1b[6n"), "\r\x1b[JD>12345\x1b[6n");
  t.send("\x1b[2;8R");
  EXPECT_EQ(t.wait_for("678"), "678");
  // The new width counts: the row is full after ten more characters, and the
  // terminal wraps it by itself.
  t.send(std::string(12, '9'));
  EXPECT_EQ(t.wait_for(std::string(12, '9')), std::string(12, '9'));
  t.send("\x1b");
  // Cleared once no byte has come after the Esc in time: the blanks from the line's
  // start end on the row below, from where the cursor goes back up.
  EXPECT_EQ(t.wait_for(std::string(20, ' ') + "\x1b[A"), "\x1b[A" + std::string(20, ' ') + "\x1b[A");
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
  t.answer_report(10, 3);  // asked again after the redraw: the window stayed
  t.send("1+2\r");
  EXPECT_EQ(t.wait_for(result_line(3)), "1+2\r\n" + result_line(3));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, StartedInTheBackgroundAJobWaitsForTheForeground) {
  // Started as `program &` from a shell with job control: the job is stopped before
  // it changes the terminal's mode or sends it a control sequence (velmora not even
  // its cursor query; velmina writes its first prompt, plain text, and is stopped
  // when it reads). `fg` then gives the usual session.
  struct Case {
    const char* program;
    int stop;
    std::string_view before;  // what the terminal shows before `fg` (in its own mode,
                              // which turns each line feed into CR LF)
  };
  const Case cases[] = {{VELMORA_PATH, SIGTTOU, ""}, {VELMINA_PATH, SIGTTIN, "READY\r\r\nD>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    Terminal t({.program = c.program, .background = true});
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.wait_until_stopped());
    EXPECT_EQ(t.stop_signal(), c.stop);
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
    EXPECT_EQ(t.rest(), c.before);
    t.foreground();
    if (c.stop == SIGTTOU) {
      t.answer_report(1, 1);
      t.wait_for("READY\r\nD>");
      EXPECT_TRUE(t.wait_mode(/*raw=*/true));
    }
    t.send("1+2\r");
    t.wait_for("3 (0x00000003)");
    t.send("quit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
  }
}

TEST(Terminal, AFullDiskAsStandardOutputGivesTheTerminalBack) {
  // Keys from the terminal, output to /dev/full: the first write fails, and the
  // terminal has its mode back before the message reaches it.
  Terminal t({.standard_output = "/dev/full"});
  ASSERT_TRUE(t.started());
  const int status = t.wait_exit();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
  EXPECT_EQ(t.rest(), "velmora: write error: No space left on device\r\n");
}

// The most memory the process has held, from /proc (0 when it cannot be read).
long peak_kib(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr) return 0;
  char line[256];
  long kib = 0;
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
  }
  std::fclose(status);
  return kib;
}

TEST(Terminal, AHugeWindowNeitherOverflowsNorGrowsTheModel) {
  // 65535 x 65535 (4294836225 cells), the prompt at the top: keys are echoed as
  // they are, with no position readout (nothing scrolled), and the screen model
  // stays small.
  Terminal t(65535, 65535);
  ASSERT_TRUE(t.started());
  t.answer_report(1, 1);
  t.wait_for("READY\r\nD>");
  t.send("1+2");
  EXPECT_EQ(t.wait_for("1+2"), "1+2");
  t.send("\r");
  EXPECT_EQ(t.wait_for(result_line(3)), "\r\n" + result_line(3));
  t.send(std::string(240, '1') + "\x1b[H\x1b[3~");  // a long line, Home, Del
  t.wait_for("\x1b[240D");
  const long peak = peak_kib(t.pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 256 * 1024) << "KiB";
  t.send("\x1b[1;5D\r");
  t.wait_for("\r\n");
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_EQ(t.output().find(") 65535"), std::string::npos) << "a position readout";
}

}  // namespace

// Stops inside a wrapped line and stops that come again, a very tall window, keys
// from one terminal with the output on another, and terminal reads that fail for
// a moment.
namespace {

using namespace std::chrono_literals;
using namespace pty_test;

TEST(Terminal, AStopAtColumnZeroOfTheLinesLastRowStillMovesToAFreshRow) {
  // 80 characters after the prompt end at column 2 of the line's second row; two
  // Lefts put the cursor at column 0 of that row, which is still the line's: the
  // shell's message must not overwrite it.
  Terminal t;
  start(t);
  t.send(std::string(78, '1') + "+2" + "\x1b[D\x1b[D");
  t.wait_for("+2");
  t.settle();
  const std::size_t before = t.output().size();
  ::kill(t.pid(), SIGTSTP);
  ASSERT_TRUE(t.wait_until_stopped());
  EXPECT_EQ(t.stop_signal(), SIGTSTP);
  t.rest();
  EXPECT_EQ(t.output().substr(before), "\n");
  EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
}

TEST(Terminal, EveryStopGivesTheSavedModeAndEveryContinueDrawsTheLineAgain) {
  // Stopped and continued twice, the shell's lines written meanwhile each time
  // (the cursor at column 0 of the row its answer gives).
  Terminal t;
  start(t);
  t.send("1+");
  t.wait_for("1+");
  for (const int row : {5, 9}) {
    SCOPED_TRACE(testing::Message() << "continued at row " << row);
    ::kill(t.pid(), SIGTSTP);
    ASSERT_TRUE(t.wait_until_stopped());
    EXPECT_EQ(t.stop_signal(), SIGTSTP);
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
    ::kill(t.pid(), SIGCONT);
    t.answer_report(row, 1);
    EXPECT_NE(t.wait_for("D>1+", 5s), "");
    EXPECT_TRUE(t.wait_mode(/*raw=*/true));
  }
  t.send("2\r");
  EXPECT_NE(t.wait_for("2\r\n" + result_line(3), 5s), "");
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
  EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
}

TEST(Terminal, ACursorReportOnRow20000IsTaken) {
  // Taken, the report leaves no wait for the fallback, whose "\r" would come
  // before READY.
  Terminal t(80, 20000);
  ASSERT_TRUE(t.started());
  t.answer_report(20000, 1);
  EXPECT_EQ(t.wait_for("D>", 5s), "READY\r\nD>");
  t.send("1+2\r");
  EXPECT_EQ(t.wait_for(result_line(3), 5s), "1+2\r\n" + result_line(3));
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

TEST(Terminal, OutputOnAnotherTerminalGetsTheVirtualScreen) {
  // Keys from this terminal, output to a second one (in raw mode, so that its
  // bytes come as written): the stream's transcript there, and no cursor query
  // to either terminal, which could not answer it on the other.
  int other = -1;
  std::string other_name;
  ASSERT_TRUE(pty_io::open_master(other, other_name));
  const int other_slave = ::open(other_name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other_slave, 0);
  termios raw{};
  ::tcgetattr(other_slave, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(other_slave, TCSANOW, &raw);
  std::string shown;
  std::size_t seen = 0;
  const auto wait_other = [&](std::string_view text) {
    EXPECT_TRUE(pty_io::find_next(shown, seen, text, 5s,
                                  [&](int ms) { return pty_io::read_ready(other, ms, shown) != 0; }))
        << "waited in vain for " << testing::PrintToString(std::string(text)) << " in "
        << testing::PrintToString(shown);
  };
  {
    Terminal t({.standard_output = other_name.c_str()});
    ASSERT_TRUE(t.started());
    wait_other("READY\r\nD>");
    EXPECT_TRUE(t.wait_mode(/*raw=*/true));
    t.send("1+2\r");
    wait_other(result_line(3));
    t.send("quit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_EQ(t.rest(), "");
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
  }
  while (pty_io::read_ready(other, 100, shown) != 0) {
  }
  EXPECT_EQ(shown, "READY\r\nD>1+2\r\n" + result_line(3) + "D>quit\r\n");
  ::close(other_slave);
  ::close(other);
}

TEST(Terminal, ATerminalReadThatFailsForAMomentChangesNothing) {
  // The fault-injection velmora, one read of the terminal failing as planned: the
  // first (the cursor report's), or one that brings a typed line. The same keys,
  // one line at a time, and the same answer give the clean run's output.
  const std::string trace = testing::TempDir() + "velmora_terminal_read_trace_" + std::to_string(::getpid());
  const auto session = [&](const std::string& plan) {
    std::remove(trace.c_str());
    Terminal t(
        {.program = VELMORA_FAULTS_PATH, .environment = {"CALC_FAULT=" + plan, "CALC_FAULT_TRACE=" + trace}});
    if (!t.started()) {
      ADD_FAILURE() << "not started";
      return std::string();
    }
    t.answer_report(1, 1);
    const std::pair<std::string, std::string> steps[] = {
        {"", "READY\r\nD>"}, {"1+2\r", result_line(3)}, {"12\x1b[D3\r", result_line(132)}};
    for (const auto& [keys, shown] : steps) {
      t.send(keys);
      if (t.wait_for(shown, 5s).empty()) return t.output();  // no use waiting for more
    }
    t.send("quit\r");
    EXPECT_EQ(t.wait_exit(), 0);
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
    std::string calls;
    if (std::FILE* file = std::fopen(trace.c_str(), "r")) {
      for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) calls.push_back(static_cast<char>(c));
      std::fclose(file);
    }
    EXPECT_EQ(calls.find('R') != std::string::npos, !plan.empty()) << "reads and writes: " << calls;
    return t.output();
  };
  const std::string clean = session("");
  ASSERT_NE(clean.find(result_line(132)), std::string::npos) << clean;
  for (const char* plan : {"read 1 eagain", "read 2 eagain", "read 3 eintr"}) {
    SCOPED_TRACE(plan);
    EXPECT_EQ(session(plan), clean);
  }
  std::remove(trace.c_str());
}

// A terminal without cursor motion (TERM dumb, empty or unset): velmora leaves it in
// its own line mode, which echoes and edits the line, sends it not one escape
// sequence (no cursor query either), and still keeps the history for HIS; Ctrl-C
// ends it as it ends velmina, with exit status 1.
TEST(Terminal, WithoutCursorMotionTheTerminalEditsTheLine) {
  for (const char* setting : {"TERM=dumb", "TERM=", "TERM"}) {
    SCOPED_TRACE(setting);
    Terminal t({.environment = {setting}});
    ASSERT_TRUE(t.started());
    // The terminal's own output mode turns each line feed into CR LF.
    t.wait_for("READY\r\r\nD>");
    EXPECT_TRUE(same_mode(t.mode(), t.initial_mode()));
    t.send("1+2\n");
    t.wait_for("3 (0x00000003)\r\r\nD>");
    t.send("HIS\n");
    t.wait_for("1 HIS\r\r\n2 1+2\r\r\nD>");
    t.send("4\x03");
    const int status = t.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(t.output().find('\x1b'), std::string::npos) << testing::PrintToString(t.output());
  }
}

// Resize signals come ten times a second. For an unchanged size they cost nothing:
// no cursor query, and the lines typed meanwhile are answered at once. For sizes
// that change while the terminal never answers the query, the keys typed still
// come through between the resizes.
TEST(Terminal, TypingGoesOnUnderAStormOfResizeSignals) {
  Terminal t;
  start(t);
  const std::size_t after_start = t.output().size();
  for (int n = 1; n <= 10; ++n) {
    ::kill(t.pid(), SIGWINCH);
    t.send(std::to_string(n) + "+100\r");
    t.wait_for(result_line(n + 100), 2s);
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(t.output().find("\x1b[6n", after_start), std::string::npos) << "a query for an unchanged size";
  std::atomic<bool> storm{true};
  std::thread resizer([&t, &storm] {
    for (int k = 0; storm; ++k) {
      t.resize(static_cast<unsigned short>(k % 2 == 0 ? 79 : 80), 25);
      std::this_thread::sleep_for(100ms);
    }
  });
  for (int n = 1; n <= 10; ++n) {
    t.send(std::to_string(n) + "+200\r");
    t.wait_for(result_line(n + 200), 3s);
  }
  storm = false;
  resizer.join();
  t.send("quit\r");
  EXPECT_EQ(t.wait_exit(), 0);
}

}  // namespace
