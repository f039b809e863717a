// platform/output.h: the console channel and the text stream, both on standard
// output, and how a failed read, write or allocation ends the program. The
// console's writers and its flush come from the file the program links:
// output_buffer.cpp in velmina (one buffer, written to standard output as it is)
// and screen.cpp in velmora (the screen, which follows the cursor over every byte).
#pragma once
#include <cstddef>
#include <string_view>

namespace calc::platform {

/// Writes bytes to the console exactly as given; the caller writes every "\r\n".
/// Any bytes may be written: whatever follows the cursor looks at them itself.
void console_put(char c);
void console_write(std::string_view text);

/// Writes to the text stream: each "\n" goes out as "\r\n".
void text_write(std::string_view text);

/// Writes out everything buffered. Called before the program waits for input and
/// at exit; the buffer is also written whenever it fills.
void output_flush();

/// Writes bytes straight to standard output (host::write_output). A write that
/// fails ends the program at once: the failure cleanup, then a one-line message on
/// standard error naming the program and the error ("velmina: write error: No
/// space left on device"), exit status 1. Nothing more is written after that, so a
/// cleanup that writes cannot fail twice.
void write_stdout(const char* data, std::size_t size);

/// Reads standard input (host::read_input): the count, 0 at the end of input. A
/// read that fails ends the program at once, as read_failed does.
std::size_t read_stdin(char* data, std::size_t size);

/// Ends the program after a read of standard input failed with `error`: what is
/// buffered is written first, then the failure cleanup, the message "<program>:
/// read error: <reason>" on standard error, exit status 1.
[[noreturn]] void read_failed(int error);

/// Ends the program when memory has run out (the new_handler, set at start-up, and
/// the program's own malloc and calloc calls when they fail): what is buffered is
/// written, the failure cleanup runs, "\r\nnot enough memory\r\n" goes to
/// standard error, exit status 1.
[[noreturn]] void out_of_memory();

/// The name the failure messages give: the last part of the program's path.
void set_program_name(const char* path);

/// Runs when a read, a write or an allocation has failed, just before the message
/// and the end (the terminal layer restores the terminal's mode there, so that the
/// message reaches a terminal in its usual mode). Exit handlers do not run then.
void set_failure_cleanup(void (*cleanup)());

}  // namespace calc::platform
