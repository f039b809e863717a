// shell/help.h: the help screen.
#pragma once

namespace calc::shell {

/// Writes the variant's help text to the text stream (each "\n" as "\r\n").
void show_help();

}  // namespace calc::shell
