// shell/program_main.cpp: the process entry of both programs.
#include "shell/main_loop.h"

int main(int argc, char** argv) {
  // Exit status -1 leaves the process as exit code 255.
  return calc::shell::program_entry(argc, argv) & 0xFF;
}
