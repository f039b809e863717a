// bench/floor.cpp: the least a line calculator can do: read a line, convert one
// number, print one line. The benchmarks measure the programs against it.
#include <cstdio>
#include <cstdlib>

int main() {
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::printf("%22.12G\r\n", std::strtod(line, nullptr));
  }
  return 0;
}
