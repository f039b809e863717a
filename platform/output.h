// platform/output.h: the console channel and the text stream, both on standard
// output through one in-process buffer.
#pragma once
#include <cstddef>
#include <string_view>

#include "platform/printable.h"

namespace calc::platform {

/// Writes bytes to the console exactly as given; the caller writes every "\r\n".
void console_put(char c);
void console_write(std::string_view text);
/// console_write for text made of printable ASCII, CR and LF only, and for text
/// of printable ASCII alone. A flush of such bytes alone goes to the plain sink,
/// told what the cursor's column comes from, so it need not look at each byte.
void console_write_plain(std::string_view text);
void console_write_printable(std::string_view text);
/// console_write for a line of printable ASCII that ends in "\r\n".
void console_write_line(std::string_view text);

/// Writes to the text stream: each "\n" goes out as "\r\n".
void text_write(std::string_view text);

/// Hands everything buffered to the sink. Called before the program waits for
/// input and at exit; also whenever the buffer fills.
void output_flush();

/// Where flushed bytes go. The default writes them to file descriptor 1; a screen
/// layer may install its own to follow the cursor and shape the stream.
using OutputSink = void (*)(const char* data, std::size_t size);
void set_output_sink(OutputSink sink);
/// Two sinks: `plain_sink` takes a flush whose bytes are all printable ASCII, CR
/// or LF (written by console_put or the plain writers above),
/// with their plain_tail; `sink` takes every other.
using PlainSink = void (*)(const char* data, std::size_t size, PlainTail tail);
void set_output_sinks(OutputSink sink, PlainSink plain_sink);

/// Writes bytes straight to standard output, retrying short writes. A write that
/// fails ends the program at once: a one-line message on standard error naming the
/// program and the error, the failure cleanup, exit status 1. Nothing more is
/// written after that, so a cleanup that writes cannot fail twice.
void write_stdout(const char* data, std::size_t size);

/// The name the failure message gives: the last part of the program's path.
void set_program_name(const char* path);

/// Runs when a write has failed, just before the program ends (the terminal layer
/// restores the terminal's mode there). Exit handlers do not run then.
void set_write_failure_cleanup(void (*cleanup)());

}  // namespace calc::platform
