// shell/help.cpp: writes the variant's help text, piece by piece, to the text stream.
#include "shell/help.h"

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/output.h"
#include "shell/variant.h"

namespace calc::shell {
namespace {

// The wave dash between "0x0" and "0xFFFFFFFF" is stored as its two-byte code;
// output shown as UTF-8 (the locale, or the console's code page) is given the same
// character (U+FF5E) in that encoding.
constexpr std::string_view stored_wave_dash = "\x81\x60";
constexpr std::string_view utf8_wave_dash = "\xEF\xBD\x9E";

// The release number after the variant's version: "Ver.1.02." "00".
constexpr std::string_view release_piece = "00";

// The help screen's "VELMINA.EXE " as the command is named: "velmina".
std::string command_name(const VariantHelp& own) {
  std::string name;
  for (const char c : own.program.substr(0, own.program.find('.'))) {
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return name;
}

// The help screen's "Ver.1.02." and "00" as one version: "1.02.00".
std::string version_number(const VariantHelp& own) {
  std::string_view version = own.version;
  if (version.starts_with("Ver.")) version.remove_prefix(4);
  return std::string(version) + std::string(release_piece);
}

// The usage and version texts keep the plain line feeds that help2man and other
// tools read on POSIX; on Windows each line ends in "\r\n".
void write_lines(std::string_view text) {
  if (platform::host::line_end() == "\n") {
    platform::console_write(text);
  } else {
    platform::text_write(text);
  }
}

}  // namespace

void show_usage() {
  const VariantHelp& own = variant_help();
  const std::string name = command_name(own);
  std::string text = "Usage: " + name + " [OPTION]\n";
  text += own.summary;
  text +=
      "\n"
      "  -?, -h, /h   show the help screen of the language and commands, and exit\n"
      "               with status 255 (also -H, /?, /H: any argument that begins\n"
      "               with - or / and then ?, h or H)\n"
      "  --help       display this help and exit\n"
      "  --version    output version information and exit\n"
      "Every other argument is ignored.\n"
      "\n"
      "Type QUIT, EXIT or END to quit; the end of the input quits too.\n"
      "\n"
      "See " + name + "(1).\n";
  write_lines(text);
}

void show_version() {
  const VariantHelp& own = variant_help();
  write_lines(command_name(own) + " " + version_number(own) +
              "\n"
              "Copyright (c) 2026 the velmora developers\n"
              "License MIT <https://opensource.org/licenses/MIT>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

void show_help() {
  static const bool utf8 = platform::host::locale_is_utf8();
  const VariantHelp& own = variant_help();
  // Each piece is a format string: "%%" prints one percent sign.
  const std::array<std::string_view, 15> pieces = {
      own.program,
      own.version,
      release_piece,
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
      own.last_commands,
  };
  for (const std::string_view piece : pieces) {
    std::string text;
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%') {
        text += '%';
        ++i;
      } else if (utf8 && piece.substr(i).starts_with(stored_wave_dash)) {
        text += utf8_wave_dash;
        ++i;
      } else {
        text += piece[i];
      }
    }
    platform::text_write(text);
  }
}

}  // namespace calc::shell
