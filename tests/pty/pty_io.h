// tests/pty/pty_io.h: the test's side of a pseudo-terminal, shared by the
// pseudo-terminal tests: opening it, reading what the program writes and waiting
// for a text in it, no longer than the program runs.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pty_io {

// Opens a pseudo-terminal's master side into `master` (-1 when none) and gives the
// slave side's name in `slave`; false when either fails.
inline bool open_master(int& master, std::string& slave) {
  master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
  slave = ::ptsname(master);
  return true;
}

// Appends what the master side gives within `ms` milliseconds to `output`; the
// number of bytes, 0 when nothing came.
inline std::size_t read_ready(int master, int ms, std::string& output) {
  pollfd p{master, POLLIN, 0};
  if (::poll(&p, 1, ms) <= 0) return 0;
  char buffer[4096];
  const ssize_t n = ::read(master, buffer, sizeof buffer);
  if (n <= 0) return 0;
  output.append(buffer, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

// Appends what `fd` gives within `ms` milliseconds to `output`, as read_ready does,
// but asks `ended()` every 20 ms: once the program has ended, only what it left
// comes, the first read waiting 50 ms for it (a pseudo-terminal hands the last bytes
// on a moment after the writer is gone) and, once one came back empty (`drained`),
// none waiting at all. The number of bytes.
template <class Ended>
std::size_t read_while_running(int fd, int ms, std::string& output, Ended ended, bool& drained) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (ended()) {
      const std::size_t n = read_ready(fd, drained ? 0 : 50, output);
      if (n == 0) drained = true;
      return n;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int slice = static_cast<int>(std::min<long long>(std::max<long long>(left.count(), 0), 20));
    const std::size_t n = read_ready(fd, slice, output);
    if (n != 0 || left.count() <= 0) return n;
  }
}

// Calls `read_some(ms)` (true when output came) until `text` appears in `output`
// after `seen`, for at most `limit`; then moves `seen` past it. False when the time
// ran out or nothing more came.
template <class Read>
bool find_next(const std::string& output, std::size_t& seen, std::string_view text,
               std::chrono::milliseconds limit, Read read_some) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::size_t found = output.find(text, seen);
    if (found != std::string::npos) {
      seen = found + text.size();
      return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
  }
}

}  // namespace pty_io
