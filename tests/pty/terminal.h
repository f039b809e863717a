// tests/pty/terminal.h: velmora on a pseudo-terminal whose other side is the test,
// run as a shell runs a foreground job; shared by the pseudo-terminal tests. The
// program sees TERM=xterm-256color, whatever the test's own environment says, so
// that it talks to the terminal in escape sequences. Every wait gives up as soon as
// the program has ended, with what it wrote.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "pty_io.h"

namespace pty_test {

using namespace std::chrono_literals;

inline std::string result_line(long n) {
  char text[64];
  std::snprintf(text, sizeof text, "%22ld (0x%08lX)\r\n", n, static_cast<unsigned long>(n) & 0xFFFFFFFFul);
  return text;
}

inline bool is_raw(const termios& mode) {
  return (mode.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) == 0 && (mode.c_oflag & OPOST) == 0 &&
         (mode.c_iflag & (ICRNL | IXON)) == 0 && mode.c_cc[VMIN] == 1 && mode.c_cc[VTIME] == 0;
}

// "exit status 1", "killed by signal 9": a wait status as the failures say it.
inline std::string describe_status(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

// The whole mode: flags, line discipline, every control character and the speeds.
inline bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// A program (velmora unless told) on the slave side of a pseudo-terminal, run as a
// shell runs a job: a helper process leads the terminal's session and runs the
// program in a process group of its own, in the foreground (so that a stop signal
// really stops it) or in the background until foreground() is called, and passes
// on every change of the program's state. This side reads all that it writes.
class Terminal {
 public:
  struct Setup {
    unsigned short columns = 80;
    unsigned short rows = 25;
    int ignored = 0;  ///< a signal the program inherits as ignored (0 for none)
    /// Sees every piece of output as it is read (a terminal emulator fed with it).
    std::function<void(std::string_view)> output{};
    const char* program = VELMORA_PATH;
    const char* standard_output = nullptr;  ///< a file for standard output, not the terminal
    bool background = false;                ///< started as a background job of the terminal's session
    /// VAR=value settings for the program, over the test's environment and TERM (a
    /// name alone leaves that variable out).
    std::vector<std::string> environment{};
  };

  explicit Terminal(unsigned short columns = 80, unsigned short rows = 25, int ignored = 0,
                    std::function<void(std::string_view)> output = {})
      : Terminal(Setup{columns, rows, ignored, std::move(output)}) {}

  explicit Terminal(Setup setup) : on_output_(std::move(setup.output)) {
    std::string name;
    if (!pty_io::open_master(master_, name)) return;
    resize(setup.columns, setup.rows);
    slave_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    ::tcgetattr(slave_, &initial_);
    int states[2];
    int commands[2];
    if (::pipe(states) != 0 || ::pipe(commands) != 0) return;
    leader_ = ::fork();
    if (leader_ == 0) {
      ::close(states[0]);
      ::close(commands[1]);
      run_leader(name, states[1], commands[0], setup);
    }
    ::close(states[1]);
    ::close(commands[0]);
    states_ = states[0];
    commands_ = commands[1];
    // The leader's first word is the program's pid.
    for (int i = 0; i < 1000 && child_ < 0 && !states_closed_; ++i) {
      take_states();
      if (child_ < 0) receive(10);
    }
  }
  ~Terminal() {
    if (child_ > 0 && !ended_) ::kill(child_, SIGKILL);
    if (leader_ > 0) ::waitpid(leader_, nullptr, 0);
    for (const int fd : {states_, commands_, slave_, master_}) {
      if (fd >= 0) ::close(fd);
    }
  }

  // A job started in the background: the shell's `fg`, which gives it the terminal
  // and continues it.
  void foreground() {
    const char go = 'f';
    ASSERT_EQ(::write(commands_, &go, 1), 1);
  }

  // The signal of the last stop wait_until_stopped saw.
  int stop_signal() const { return stop_signal_; }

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

  void send(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `text` has appeared in the output after what earlier waits found.
  // Gives the output from the earlier point up to the end of `text`.
  std::string wait_for(std::string_view text, std::chrono::milliseconds limit = 10s) {
    const std::size_t from = seen_;
    if (pty_io::find_next(output_, seen_, text, limit, [this](int ms) { return read_some(ms); })) {
      return output_.substr(from, seen_ - from);
    }
    ADD_FAILURE() << "waited in vain for " << testing::PrintToString(std::string(text))
                  << (ended_ ? "; the program ended (" + describe_status(exit_status_) + ")" : "")
                  << "; after the last match came " << testing::PrintToString(output_.substr(seen_));
    return {};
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
      if (WIFCONTINUED(status)) continue;
      if (WIFSTOPPED(status)) stop_signal_ = WSTOPSIG(status);
      return WIFSTOPPED(status);
    }
    return false;
  }

  // Polls the terminal's mode until `raw` holds, for at most 10 s or until the
  // program has ended (its last mode is then the one it left).
  bool wait_mode(bool raw) {
    for (int i = 0; i < 1000; ++i) {
      const bool over = program_ended();
      if (is_raw(mode()) == raw) return true;
      if (over) return false;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // Reads the output until the program has taken every key sent and waits for
  // more, nothing having come for 100 ms; for at most 10 s. The program takes a
  // stop signal only while it waits for keys: sent after this, the signal finds
  // the output of every key sent already written.
  void settle() {
    for (int i = 0; i < 100 && !program_ended(); ++i) {
      const bool waiting = waits_for_keys();
      if (!read_some(100) && waiting) return;
    }
    while (read_some(0)) {
    }
    ADD_FAILURE() << "the program never came to wait for keys"
                  << (ended_ ? "; it ended (" + describe_status(exit_status_) + ")" : "")
                  << "; after the last match came " << testing::PrintToString(output_.substr(seen_));
  }

  // Reads what comes within `ms` milliseconds; false when nothing came.
  bool pump(int ms) { return read_some(ms); }

  // Everything read from the program so far.
  const std::string& output() const { return output_; }

  std::string rest() {
    while (read_some(100)) {
    }
    return output_.substr(seen_);
  }

 private:
  // The session leader: the program in its own process group, in the foreground or
  // (until told on `commands`) in the background; its pid and then each state
  // waitpid reports go to `states`.
  [[noreturn]] static void run_leader(const std::string& name, int states, int commands, const Setup& setup) {
    ::setsid();
    const int tty = ::open(name.c_str(), O_RDWR);  // the session's controlling terminal
    ::ioctl(tty, TIOCSCTTY, 0);
    // The leader, as a shell, changes the foreground itself: never stopped for it.
    ::signal(SIGTTOU, SIG_IGN);
    const pid_t child = ::fork();
    if (child == 0) {
      ::signal(SIGTTOU, SIG_DFL);
      ::setpgid(0, 0);
      while (!setup.background && ::tcgetpgrp(tty) != ::getpid()) std::this_thread::sleep_for(1ms);
      ::dup2(tty, 0);
      if (setup.standard_output != nullptr) {
        const int out = ::open(setup.standard_output, O_WRONLY);
        ::dup2(out, 1);
      } else {
        ::dup2(tty, 1);
      }
      ::dup2(tty, 2);
      ::close(tty);
      ::close(states);
      ::close(commands);
      const rlimit no_core{0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (setup.ignored != 0) ::signal(setup.ignored, SIG_IGN);
      ::setenv("TERM", "xterm-256color", 1);
      for (const std::string& setting : setup.environment) {
        const std::size_t equals = setting.find('=');
        if (equals != std::string::npos) {
          ::setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
        } else {
          ::unsetenv(setting.c_str());  // a name alone: left out of the environment
        }
      }
      const char* const base = std::strrchr(setup.program, '/');
      ::execl(setup.program, base != nullptr ? base + 1 : setup.program, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::setpgid(child, child);
    if (!setup.background) ::tcsetpgrp(tty, child);
    int word = static_cast<int>(child);
    if (::write(states, &word, sizeof word) != sizeof word) ::_exit(0);
    bool waiting = setup.background;
    for (;;) {
      const pid_t changed = ::waitpid(child, &word, WUNTRACED | WCONTINUED | WNOHANG);
      if (changed == child) {
        if (::write(states, &word, sizeof word) != sizeof word || WIFEXITED(word) || WIFSIGNALED(word)) break;
        continue;
      }
      if (changed < 0) break;
      pollfd command{commands, POLLIN, 0};
      if (waiting && ::poll(&command, 1, 5) > 0) {
        char go = 0;
        if (::read(commands, &go, 1) == 1) {
          waiting = false;
          ::tcsetpgrp(tty, child);
          ::kill(-child, SIGCONT);
        }
      } else {
        std::this_thread::sleep_for(1ms);
      }
    }
    ::_exit(0);
  }

  // The next state from the leader, within 10 s, reading velmora's output meanwhile;
  // false at once when the leader has no more to say.
  bool read_state(int& value) {
    for (int i = 0; i < 1000; ++i) {
      take_states();
      if (!states_pending_.empty()) {
        value = states_pending_.front();
        states_pending_.pop_front();
        return true;
      }
      if (states_closed_) return false;
      receive(10);
    }
    return false;
  }

  // Takes what the leader has written so far, without waiting: the pid first, then
  // the states, kept in order for read_state; notes the program's end among them.
  void take_states() {
    pollfd p{states_, POLLIN, 0};
    while (!states_closed_ && ::poll(&p, 1, 0) > 0) {
      int word = 0;
      if (::read(states_, &word, sizeof word) != sizeof word) {
        states_closed_ = true;  // the leader is gone: no more states come
        break;
      }
      if (child_ < 0) {
        child_ = word;
        continue;
      }
      states_pending_.push_back(word);
      if (WIFEXITED(word) || WIFSIGNALED(word)) {
        ended_ = true;
        exit_status_ = word;
      }
    }
  }

  bool program_ended() {
    take_states();
    return ended_ || states_closed_;
  }

  // No key sent is left unread on the terminal, and the program sleeps.
  bool waits_for_keys() const {
    int unread = 0;
    if (::ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) return false;
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(child_) + "/stat").c_str(), "r");
    if (stat == nullptr) return false;
    char text[512] = {};
    const std::size_t n = std::fread(text, 1, sizeof text - 1, stat);
    std::fclose(stat);
    // pid (name) state ...: the name may hold anything, the state follows its last ')'.
    const char* const end = std::strrchr(text, ')');
    return n > 0 && end != nullptr && end[1] == ' ' && end[2] == 'S';
  }

  // Reads what comes within `ms` milliseconds, or once the program has ended, what
  // it left; false when nothing came.
  bool read_some(int ms) {
    const std::size_t n = pty_io::read_while_running(
        master_, ms, output_, [this] { return program_ended(); }, drained_);
    if (n != 0 && on_output_) on_output_(std::string_view(output_).substr(output_.size() - n));
    return n != 0;
  }

  // Reads what comes within `ms` milliseconds, whatever the program's state.
  bool receive(int ms) {
    const std::size_t n = pty_io::read_ready(master_, ms, output_);
    if (n != 0 && on_output_) on_output_(std::string_view(output_).substr(output_.size() - n));
    return n != 0;
  }

  std::function<void(std::string_view)> on_output_;
  int master_ = -1;
  int slave_ = -1;
  int states_ = -1;
  int commands_ = -1;
  pid_t leader_ = -1;
  pid_t child_ = -1;
  int stop_signal_ = 0;
  std::deque<int> states_pending_;  ///< states taken from the leader, not yet read
  bool states_closed_ = false;      ///< the leader has ended
  bool ended_ = false;              ///< the program's end is among the states taken
  int exit_status_ = 0;
  bool drained_ = false;  ///< read to the end after the program's end
  termios initial_{};
  std::string output_;
  std::size_t seen_ = 0;
};

// Starts velmora, answers the cursor query with the top-left cell and waits for
// the first prompt.
inline void start(Terminal& t) {
  ASSERT_TRUE(t.started());
  t.answer_report(1, 1);
  t.wait_for("READY\r\nD>");
}

}  // namespace pty_test
