// platform/output.cpp: one buffer for all output, so a line costs one write call.
#include "platform/output.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace calc::platform {
namespace {

std::array<char, 1 << 16> buffer;
std::size_t used = 0;
OutputSink sink = write_stdout;
PlainSink plain_sink = nullptr;  // none: `sink` takes every flush
// Every byte buffered is printable ASCII, CR or LF: console_put looks at its one
// byte, the plain writers have their callers' word for it, console_write clears it.
// While it holds, `tail` is the plain_tail of the buffered bytes.
bool all_plain = true;
PlainTail tail;
std::string_view program_name;
void (*failure_cleanup)() = nullptr;
bool write_failed = false;

[[noreturn]] void fail(int error) {
  write_failed = true;
  used = 0;
  std::string message(program_name);
  if (!message.empty()) message += ": ";
  message += "write error: ";
  message += std::strerror(error);
  message += '\n';
  host::write_error(message);
  if (failure_cleanup != nullptr) failure_cleanup();
  host::exit_now(1);
}

}  // namespace

void write_stdout(const char* data, std::size_t size) {
  if (write_failed || size == 0) return;
  const int error = host::write_output(data, size);
  if (error != 0) fail(error);
}

void set_program_name(const char* path) {
  if (path == nullptr) return;
  const std::string_view name(path);
  const std::size_t slash = name.find_last_of(host::path_separators());
  program_name = slash == std::string_view::npos ? name : name.substr(slash + 1);
}

void set_write_failure_cleanup(void (*cleanup)()) { failure_cleanup = cleanup; }

void output_flush() {
  if (used == 0) return;
  const std::size_t n = used;
  used = 0;
  const bool plain = all_plain && plain_sink != nullptr;
  const PlainTail plain_tail_now = tail;
  all_plain = true;
  tail = {};
  if (plain) {
    plain_sink(buffer.data(), n, plain_tail_now);
  } else {
    sink(buffer.data(), n);
  }
}

namespace {

// Follows the plain tail over one byte, or marks the buffer not plain.
void take(char c) {
  if (static_cast<unsigned char>(c - 0x20) < 0x5F) {
    ++tail.filled;
  } else if (c == '\r') {
    tail = {0, true};
  } else if (c != '\n') {
    all_plain = false;
  }
}

enum class Kind : std::uint8_t { any = 0, plain = 1, printable = 2, line = 3 };

void append(std::string_view text, Kind kind) {
  while (!text.empty()) {
    if (used == buffer.size()) output_flush();
    const std::size_t n = std::min(text.size(), buffer.size() - used);
    std::memcpy(buffer.data() + used, text.data(), n);
    used += n;
    switch (kind) {
      case Kind::any:
        all_plain = false;
        break;
      case Kind::plain:
        for (std::size_t i = 0; i < n; ++i) take(text[i]);
        break;
      case Kind::printable:
        tail.filled += n;
        break;
      case Kind::line:
        // Its last piece ends in the CR LF; an earlier one is printable.
        if (n == text.size()) {
          tail = {0, true};
        } else {
          tail.filled += n;
        }
        break;
    }
    text.remove_prefix(n);
  }
}

}  // namespace

void console_put(char c) {
  if (used == buffer.size()) output_flush();
  take(c);
  buffer[used++] = c;
}

void console_write(std::string_view text) { append(text, Kind::any); }

void console_write_plain(std::string_view text) { append(text, Kind::plain); }

void console_write_printable(std::string_view text) { append(text, Kind::printable); }

void console_write_line(std::string_view text) { append(text, Kind::line); }

void text_write(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') console_put('\r');
    console_put(c);
  }
}

void set_output_sink(OutputSink new_sink) { set_output_sinks(new_sink, nullptr); }

void set_output_sinks(OutputSink new_sink, PlainSink new_plain_sink) {
  output_flush();
  sink = new_sink != nullptr ? new_sink : write_stdout;
  plain_sink = new_plain_sink;
}

}  // namespace calc::platform
