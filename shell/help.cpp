// shell/help.cpp: the help screen, the usage text and the version text, from the
// variant's own pieces.
#include "shell/help.h"

#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/output.h"
#include "shell/variant.h"

namespace calc::shell {
namespace {

// The wave dash between "0x0" and "0xFFFFFFFF" is stored as its Shift-JIS code.
// Output shown as UTF-8 (the locale, or the console's code page) is given the same
// character (U+FF5E) in that encoding; any other character set has no wave dash,
// and there the stored 0x81 would be a control byte: "~" stands in for it.
std::string_view wave_dash(platform::host::Charset charset) {
  switch (charset) {
    case platform::host::Charset::shift_jis: return "\x81\x60";
    case platform::host::Charset::utf8: return "\xEF\xBD\x9E";
    case platform::host::Charset::ascii:
    case platform::host::Charset::other: break;
  }
  return "~";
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
  const std::string name(own.command);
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
      "See " +
      name + "(1).\n";
  write_lines(text);
}

void show_version() {
  const VariantHelp& own = variant_help();
  write_lines(std::string(own.command) + " " + std::string(own.version) +
              "\n"
              "Copyright (c) 2026 the velmora developers.\n"
              "License MIT <https://opensource.org/licenses/MIT>.\n"
              "This is free software: you are free to change and redistribute it.\n"
              "There is NO WARRANTY, to the extent permitted by law.\n");
}

void show_help() {
  const VariantHelp& own = variant_help();
  platform::text_write(own.program);
  platform::text_write("Ver.");
  platform::text_write(own.version);
  platform::text_write(
      "\n"
      "    calculator\n"
      "\n"
      "  HEX = 0x0");
  platform::text_write(wave_dash(platform::host::charset()));
  platform::text_write(
      "0xFFFFFFFF\n"
      "  oparator : +-*/%`&|^~()\n"
      "  function : SQR,SIN,COS,TAN,ASN,ACS,ATN\n"
      "             LOG,LN,EXP,ABS,SGN,INT,FRAC\n"
      "  constant : PI\n"
      "  variable : ANS,@,A-Z\n"
      "  command  : DEG,RAD\n"
      "             HEX U|S|D : U=unsigned / S=signed / D=double\n");
  platform::text_write(own.last_commands);
}

}  // namespace calc::shell
