// platform/output.h: the console channel and the text stream, both on standard
// output through one in-process buffer.
#pragma once
#include <cstddef>
#include <string_view>

namespace calc::platform {

/// Writes bytes to the console exactly as given; the caller writes every "\r\n".
void console_put(char c);
void console_write(std::string_view text);

/// Writes to the text stream: each "\n" goes out as "\r\n".
void text_write(std::string_view text);

/// Hands everything buffered to the sink. Called before the program waits for
/// input and at exit; also whenever the buffer fills.
void output_flush();

/// Where flushed bytes go. The default writes them to file descriptor 1; a screen
/// layer may install its own to follow the cursor and shape the stream.
using OutputSink = void (*)(const char* data, std::size_t size);
void set_output_sink(OutputSink sink);

/// Writes bytes straight to file descriptor 1, retrying short writes.
void write_stdout(const char* data, std::size_t size);

}  // namespace calc::platform
