// platform/output.cpp: one buffer for all output, so a line costs one write call.
#include "platform/output.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace calc::platform {
namespace {

std::array<char, 1 << 16> buffer;
std::size_t used = 0;
OutputSink sink = write_stdout;

}  // namespace

void write_stdout(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere left to write to; the dialogue goes on regardless
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void output_flush() {
  if (used == 0) return;
  const std::size_t n = used;
  used = 0;
  sink(buffer.data(), n);
}

void console_put(char c) {
  if (used == buffer.size()) output_flush();
  buffer[used++] = c;
}

void console_write(std::string_view text) {
  while (!text.empty()) {
    if (used == buffer.size()) output_flush();
    const std::size_t n = std::min(text.size(), buffer.size() - used);
    std::memcpy(buffer.data() + used, text.data(), n);
    used += n;
    text.remove_prefix(n);
  }
}

void text_write(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') console_put('\r');
    console_put(c);
  }
}

void set_output_sink(OutputSink new_sink) {
  output_flush();
  sink = new_sink != nullptr ? new_sink : write_stdout;
}

}  // namespace calc::platform
