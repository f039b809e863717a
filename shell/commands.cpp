// shell/commands.cpp: assignments and the command words of the variant's table.
#include "shell/commands.h"

#include "core/state.h"
#include "expr/evaluator.h"
#include "expr/variables.h"
#include "shell/variant.h"

namespace calc::shell {

TableMatch lookup_command(std::string_view text) { return lookup_prefix(variant_commands(), text); }

int dispatch_command(std::string_view text) {
  // An assignment is recognised before any command word: "D=1" assigns to D.
  if (text.size() >= 2 && text[1] == '=') {
    assign_variable(text);
    return 1;
  }
  const std::span<const Command> rows = variant_commands();
  const TableMatch match = lookup_command(text);
  if (match.code == 0 || match.code > rows.size()) return 0;
  rows[match.code - 1u].handler(text.substr(match.length));
  return 1;
}

void set_angle_degrees(std::string_view) { angle_mode = 0; }

void set_angle_radians(std::string_view) { angle_mode = 1; }

void request_quit(std::string_view) { status = status_quit; }

void set_hex_mode(std::string_view argument) {
  echo_ans = 1;
  switch (argument.empty() ? '\0' : argument.front()) {
    case 'U': int_mode = static_cast<std::int16_t>(int_mode & ~(int_mode_signed | int_mode_double)); break;
    case 'S': int_mode = static_cast<std::int16_t>((int_mode & ~int_mode_double) | int_mode_signed); break;
    case 'D': int_mode = static_cast<std::int16_t>(int_mode | int_mode_double); break;
    default:
      status = status_syntax;
      echo_ans = 0;
      break;
  }
}

void assign_variable(std::string_view line) {
  const char target = line.empty() ? '\0' : line.front();
  if (target < 'A' || target > 'Z') {
    status = status_syntax;
    return;
  }
  const double value = expr::evaluate_line(line.substr(2));
  if (status != status_ok) return;
  echo_ans = 1;
  ans_value = value;
  expr::set_variable(target - 'A', value);
}

}  // namespace calc::shell
