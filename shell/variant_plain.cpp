// shell/variant_plain.cpp: velmina, the plain program: its command rows, its help
// text and its line input from standard input.
#include <array>

#include "core/version.h"
#include "platform/line_input.h"
#include "shell/commands.h"
#include "shell/variant.h"

namespace calc::shell {
namespace {

// clang-format off
constexpr std::array<Command, 6> command_table = {{
    {{"DEG"}, 1, set_angle_degrees},
    {{"END"}, 2, request_quit},
    {{"EXIT"}, 3, request_quit},
    {{"HEX"}, 4, set_hex_mode},
    {{"QUIT"}, 5, request_quit},
    {{"RAD"}, 6, set_angle_radians},
}};
// clang-format on
static_assert(table_is_well_formed(command_table));

constexpr VariantHelp help = {"VELMINA.EXE ", "velmina", version_plain, "             END,EXIT,QUIT\n",
                              "Calculate line by line: each line read is a command or an expression, and\n"
                              "each result is printed in decimal and in hexadecimal.\n"};

}  // namespace

std::span<const Command> variant_commands() { return command_table; }

const VariantHelp& variant_help() { return help; }

bool variant_start() { return true; }  // no machine check

void variant_init() {}  // no history

bool variant_read_line(LineBuffer& line) { return platform::read_plain_line(line); }

}  // namespace calc::shell
