// shell/variant_plain.cpp: velmina, the plain program: its command rows, its help
// text and its line input from standard input.
#include <array>

#include "platform/line_input.h"
#include "shell/commands.h"
#include "shell/variant.h"

namespace calc::shell {
namespace {

constexpr std::array<Command, 6> command_table = {{
    {{"DEG"}, 1, set_angle_degrees},
    {{"END"}, 2, request_quit},
    {{"EXIT"}, 3, request_quit},
    {{"HEX"}, 4, set_hex_mode},
    {{"QUIT"}, 5, request_quit},
    {{"RAD"}, 6, set_angle_radians},
}};
static_assert(table_is_well_formed(command_table));

constexpr std::array<std::string_view, 15> help_pieces = {
    "VELMINA.EXE ",
    "Ver.1.02.",
    "00",
    "\n",
    "    calculator\n",
    "\n",
    "  HEX = 0x0\x81\x60"
    "0xFFFFFFFF\n",
    "  oparator : +-*/%%`&|^~()\n",
    "  function : SQR,SIN,COS,TAN,ASN,ACS,ATN\n",
    "             LOG,LN,EXP,ABS,SGN,INT,FRAC\n",
    "  constant : PI\n",
    "  variable : ANS,@,A-Z\n",
    "  command  : DEG,RAD\n",
    "             HEX U|S|D : U=unsigned / S=signed / D=double\n",
    "             END,EXIT,QUIT\n",
};

}  // namespace

std::span<const Command> variant_commands() { return command_table; }

std::span<const std::string_view> variant_help_pieces() { return help_pieces; }

bool variant_start() { return true; }  // no machine check

void variant_init() {}  // no history

bool variant_read_line(LineBuffer& line) { return platform::read_plain_line(line); }

}  // namespace calc::shell
