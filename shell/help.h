// shell/help.h: the help screen.
#pragma once

namespace calc::shell {

/// Writes the variant's help text to the text stream (each "\n" as "\r\n").
void show_help();

/// Writes the usage text of --help: synopsis, what the program does, its switches,
/// how to quit and where the manual is.
void show_usage();

/// Writes the version text of --version: the name and version as the help screen
/// gives them ("velmina 1.02.00"), then the copyright and licence.
void show_version();

}  // namespace calc::shell
