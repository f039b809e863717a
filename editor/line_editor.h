// editor/line_editor.h: velmora's line editor. It edits one line in place on the
// screen, right after the prompt, and keeps no copy of the screen: where each
// character stands is worked out from the line's first cell and the screen width.
#pragma once

#include "platform/line_buffer.h"

namespace calc::editor {

/// Reads one line into `line` (at most capacity - 1 characters, and never more than
/// the buffer holds) and returns its text, NUL-terminated, with the length byte set.
/// The line is offered to history_add as typed. On return the cursor stands at
/// column 0 of the row where the text ends: the last thing written is a carriage
/// return. Input that ends with characters in the line hands them back as Enter
/// would. Returns nullptr at once when the capacity byte is 0, and when input ends
/// with the line empty (nothing is written then).
const char* read_line(LineBuffer& line);

}  // namespace calc::editor
