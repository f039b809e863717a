// shell/variant_full.cpp: velmora, the full program: its command rows with HIS,
// its help text, the machine check, the history and the line editor (or, on a
// terminal without cursor motion, the plain line input).
#include <array>
#include <charconv>
#include <string_view>

#include "core/version.h"
#include "editor/history.h"
#include "editor/line_editor.h"
#include "platform/line_input.h"
#include "platform/output.h"
#include "platform/screen.h"
#include "shell/commands.h"
#include "shell/variant.h"

namespace calc::shell {
namespace {

// HIS: the history, most recent first, each entry after its number; the HIS line
// itself is entry 1.
void list_history(std::string_view /*argument*/) {
  for (int n = 1; n <= editor::history_capacity; ++n) {
    const char* entry = editor::history_get(n);
    if (entry == nullptr) break;
    std::array<char, 4> number;
    const char* const end = std::to_chars(number.data(), number.data() + number.size(), n).ptr;
    platform::console_write({number.data(), static_cast<std::size_t>(end - number.data())});
    platform::console_put(' ');
    platform::console_write(entry);
    platform::console_write("\r\n");
  }
}

// The machine check: the BIOS data area keeps the keyboard buffer where PC-AT and
// XT machines do (words 0x001E at 0040:0080 and 0x003E at 0040:0082).
bool machine_is_compatible() {
  return platform::bios_data_word(0x80) == 0x001E && platform::bios_data_word(0x82) == 0x003E;
}

// clang-format off
constexpr std::array<Command, 7> command_table = {{
    {{"DEG"}, 1, set_angle_degrees},
    {{"END"}, 2, request_quit},
    {{"EXIT"}, 3, request_quit},
    {{"HEX"}, 4, set_hex_mode},
    {{"HIS"}, 5, list_history},
    {{"QUIT"}, 6, request_quit},
    {{"RAD"}, 7, set_angle_radians},
}};
// clang-format on
static_assert(table_is_well_formed(command_table));

constexpr VariantHelp help = {"VELMORA.EXE ", "velmora", version_full, "             HIS,END,EXIT,QUIT\n",
                              "Calculate line by line, with a line editor and an eight-line history: each\n"
                              "line typed is a command or an expression, and each result is printed in\n"
                              "decimal and in hexadecimal.\n"};

}  // namespace

std::span<const Command> variant_commands() { return command_table; }

const VariantHelp& variant_help() { return help; }

bool variant_start() {
  if (!machine_is_compatible()) {
    platform::text_write("not PC-AT/XT\n");
    return false;
  }
  platform::screen_open();  // raw mode and the cursor, before "READY" is written
  return true;
}

void variant_init() { editor::history_init(); }

bool variant_read_line(LineBuffer& line) {
  if (!platform::screen_line_mode()) return editor::read_line(line) != nullptr;
  // A terminal without cursor motion edits the line itself, as for velmina; the
  // line goes into the history all the same.
  if (!platform::read_plain_line(line)) return false;
  editor::history_add(line.text());
  return true;
}

}  // namespace calc::shell
