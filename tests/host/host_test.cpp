// Both programs against what the host gives them as standard input and output: a
// directory or a closed descriptor to read, non-blocking pipes fed or drained
// slowly, and a limit on the address space that a long session must fit in as a
// short one does.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

const char* const programs[] = {VELMINA_PATH, VELMORA_PATH};

std::string name_of(const char* program) {
  const char* const slash = std::strrchr(program, '/');
  return slash != nullptr ? slash + 1 : program;
}

std::string result_line(long n) {
  char text[64];
  std::snprintf(text, sizeof text, "%22ld (0x%08lX)\r\n", n, static_cast<unsigned long>(n) & 0xFFFFFFFFul);
  return text;
}

enum class Input : std::uint8_t { text = 0, directory = 1, closed = 2, slow_pipe = 3 };

struct Run {
  const char* program = VELMINA_PATH;
  Input input = Input::text;
  std::vector<std::string> lines{};  // the input; from the slow pipe, 30 ms apart
  bool nonblocking_input = false;    // the slow pipe's end is non-blocking for the program
  bool slow_output = false;          // standard output: a non-blocking pipe, drained slowly
  rlim_t address_space = 0;          // RLIMIT_AS of the program (0: none)
};

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Reads standard output (slowly: 1 ms before each read) and standard error together
// until both are closed, and takes the program's wait status. Once the program has
// ended only what it left in them is read: a descriptor some other process still
// holds keeps no test waiting.
void collect(pid_t child, int out, int err, bool slowly, Result& result) {
  pollfd ends[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* const into[2] = {&result.out, &result.err};
  bool ended = false;
  for (int open = 2; open > 0;) {
    if (!ended) ended = ::waitpid(child, &result.status, WNOHANG) == child;
    const int ready = ::poll(ends, 2, ended ? 0 : 20);
    if (ready <= 0) {
      if (ended) break;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (ends[i].revents == 0) continue;
      if (slowly && i == 0) std::this_thread::sleep_for(1ms);
      char buffer[4096];
      const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        ends[i].fd = -1;  // closed: poll passes it over
        --open;
      }
    }
  }
  if (!ended) ::waitpid(child, &result.status, 0);
}

Result run(const Run& r) {
  Result result;
  int out[2];
  int err[2];
  int in[2] = {-1, -1};
  if (::pipe(out) != 0 || ::pipe(err) != 0 || ::pipe(in) != 0) return result;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return result;
  if (r.input == Input::text) {
    for (const std::string& line : r.lines) std::fputs(line.c_str(), file);
    std::fflush(file);
    std::rewind(file);
  }
  // O_NONBLOCK is the open pipe's own: the program finds it set on its end.
  if (r.nonblocking_input) ::fcntl(in[0], F_SETFL, O_NONBLOCK);
  if (r.slow_output) ::fcntl(out[1], F_SETFL, O_NONBLOCK);
  // A program that ended early must not end the test with its input pipe.
  ::signal(SIGPIPE, SIG_IGN);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    switch (r.input) {
      case Input::text: ::dup2(::fileno(file), 0); break;
      case Input::directory: ::dup2(::open("/", O_RDONLY | O_DIRECTORY), 0); break;
      case Input::closed: ::close(0); break;
      case Input::slow_pipe: ::dup2(in[0], 0); break;
    }
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (const int fd : {out[0], out[1], err[0], err[1], in[0], in[1]}) ::close(fd);
    if (r.address_space != 0) {
      const rlimit limit{r.address_space, r.address_space};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    ::execl(r.program, name_of(r.program).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::fclose(file);
  ::close(out[1]);
  ::close(err[1]);
  ::close(in[0]);
  if (r.input == Input::slow_pipe) {
    // A program that ended stops the feed (its pipe fails the write).
    for (const std::string& line : r.lines) {
      std::this_thread::sleep_for(30ms);
      if (::write(in[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
  }
  ::close(in[1]);
  collect(child, out[0], err[0], r.slow_output, result);
  ::close(out[0]);
  ::close(err[0]);
  return result;
}

TEST(Host, AReadThatFailsEndsTheProgramWithItsMessage) {
  struct Case {
    Input input;
    std::string_view reason;
  };
  const Case cases[] = {{Input::directory, "Is a directory"}, {Input::closed, "Bad file descriptor"}};
  for (const char* program : programs) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << program << ", " << c.reason);
      const Result r = run({.program = program, .input = c.input});
      ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
      EXPECT_EQ(WEXITSTATUS(r.status), 1);
      EXPECT_EQ(r.out, "READY\r\nD>");  // what came before the read, and no more
      EXPECT_EQ(r.err, name_of(program) + ": read error: " + std::string(c.reason) + "\n");
    }
  }
}

TEST(Host, ANonBlockingInputFedSlowlyLosesNothing) {
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    const Result r = run({.program = program,
                          .input = Input::slow_pipe,
                          .lines = {"1+2\n", "2*3\n", "qu", "it\n"},
                          .nonblocking_input = true});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(r.out, "READY\r\nD>1+2\r\n" + result_line(3) + "D>2*3\r\n" + result_line(6) + "D>quit\r\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Host, ANonBlockingOutputDrainedSlowlyGetsEveryByte) {
  // Far more than a pipe holds: the program finds it full again and again.
  const std::vector<std::string> lines(20000, "1+2\n");
  std::string expected = "READY\r\n";
  for (std::size_t i = 0; i < lines.size(); ++i) expected += "D>1+2\r\n" + result_line(3);
  expected += "D>\r\n";
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    const Result r = run({.program = program, .lines = lines, .slow_output = true});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0);
    EXPECT_EQ(r.out.size(), expected.size());
    EXPECT_TRUE(r.out == expected);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Host, ALongSessionFitsInTheMemoryOfAShortOne) {
#if CALC_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
#endif
  // The smallest address space (in steps of 64 KiB) that a session of one line
  // runs in; with 64 KiB more, 20,000 lines and their megabyte of output must run
  // too: no buffer grows with the input or the output.
  const std::vector<std::string> lines(20000, "12345.678*9\n");
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    const std::string expected = run({.program = program, .lines = lines}).out;
    ASSERT_GT(expected.size(), std::size_t{1} << 20);
    rlim_t limit = 512 << 10;
    for (; limit < (rlim_t{1} << 30); limit += 64 << 10) {
      const Result r = run({.program = program, .lines = {"1\n"}, .address_space = limit});
      if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) break;
    }
    const Result r = run({.program = program, .lines = lines, .address_space = limit + (64 << 10)});
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << "with " << (limit >> 10) << " KiB and 64 more: " << r.err;
    EXPECT_TRUE(r.out == expected);
  }
}

}  // namespace
