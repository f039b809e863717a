// platform/output_buffer.cpp: velmina's console channel: one buffer of fixed size,
// written to standard output when it fills and when it is flushed, so that a line
// costs one write call at most. velmora links screen.cpp in its place.
#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/output.h"

namespace calc::platform {
namespace {

std::array<char, 1 << 16> buffer;
std::size_t used = 0;

}  // namespace

void output_flush() {
  const std::size_t n = used;
  used = 0;
  write_stdout(buffer.data(), n);
}

namespace {

// Kept out of the writers, which are small enough to go inline into their callers.
[[gnu::noinline, gnu::cold]] void flush_full() { output_flush(); }

// Text that does not fit in the room left: written a buffer's worth at a time.
[[gnu::noinline]] void write_in_pieces(std::string_view text) {
  while (!text.empty()) {
    if (used == buffer.size()) output_flush();
    const std::size_t n = std::min(text.size(), buffer.size() - used);
    std::memcpy(buffer.data() + used, text.data(), n);
    used += n;
    text.remove_prefix(n);
  }
}

}  // namespace

void console_put(char c) {
  if (used == buffer.size()) [[unlikely]]
    flush_full();
  buffer[used++] = c;
}

void console_write(std::string_view text) {
  if (text.size() > buffer.size() - used) [[unlikely]] {
    write_in_pieces(text);
    return;
  }
  std::memcpy(buffer.data() + used, text.data(), text.size());
  used += text.size();
}

}  // namespace calc::platform
