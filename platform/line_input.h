// platform/line_input.h: the plain program's line input from standard input.
#pragma once
#include "platform/line_buffer.h"

namespace calc::platform {

/// Reads one line into the buffer: the bytes up to a line feed, a carriage return
/// just before it dropped, at most capacity - 1 of them kept (the rest of that input
/// line is discarded, and the buffer's overflowed flag is set). From a pipe or file
/// the kept bytes are echoed (echo_form); a terminal has echoed them itself. Ends
/// by writing "\r". Returns false at end of input with no byte pending. Ctrl-C ends
/// the program with exit code 1.
bool read_plain_line(LineBuffer& line);

/// Forgets buffered input and a seen end of input, so that one process can run
/// several sessions from a new standard input (the session fuzz target does).
void restart_plain_input();

}  // namespace calc::platform
