// bench/measure.cpp: runs a command several times with its standard input from a
// file and its output thrown away, and prints the median wall time, the largest
// peak resident memory and the median CPU time (user and system) of the command:
// "SECONDS KIB CPU_SECONDS". The CPU time leaves out the time the command waited
// for a core, which on a busy machine swings the wall time by half.
// Usage: measure RUNS INPUT COMMAND [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: measure RUNS INPUT COMMAND [ARGS...]\n");
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  if (runs < 1) {
    std::fprintf(stderr, "measure: RUNS must be 1 or more\n");
    return 2;
  }
  std::vector<double> seconds;
  std::vector<double> cpu_seconds;
  long peak_kib = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(argv[2], O_RDONLY);
      const int out = open("/dev/null", O_WRONLY);
      if (in < 0 || out < 0) _exit(127);
      dup2(in, 0);
      dup2(out, 1);
      dup2(out, 2);
      execvp(argv[3], argv + 3);
      _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto stop = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) {
      std::fprintf(stderr, "measure: %s failed\n", argv[3]);
      return 1;
    }
    seconds.push_back(std::chrono::duration<double>(stop - start).count());
    cpu_seconds.push_back(seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime));
    peak_kib = std::max(peak_kib, usage.ru_maxrss);
  }
  std::sort(seconds.begin(), seconds.end());
  std::sort(cpu_seconds.begin(), cpu_seconds.end());
  std::printf("%.4f %ld %.4f\n", seconds[seconds.size() / 2], peak_kib, cpu_seconds[cpu_seconds.size() / 2]);
  return 0;
}
