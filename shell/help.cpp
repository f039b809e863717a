// shell/help.cpp: writes the variant's help text, piece by piece, to the text stream.
#include "shell/help.h"

#include <langinfo.h>

#include <array>
#include <clocale>
#include <cstring>
#include <string>

#include "platform/output.h"
#include "shell/variant.h"

namespace calc::shell {
namespace {

// The wave dash between "0x0" and "0xFFFFFFFF" is stored as its two-byte code;
// a UTF-8 terminal is given the same character (U+FF5E) in its own encoding.
constexpr std::string_view stored_wave_dash = "\x81\x60";
constexpr std::string_view utf8_wave_dash = "\xEF\xBD\x9E";

bool locale_is_utf8() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

void show_help() {
  static const bool utf8 = locale_is_utf8();
  const VariantHelp& own = variant_help();
  // Each piece is a format string: "%%" prints one percent sign.
  const std::array<std::string_view, 15> pieces = {
      own.program,
      own.version,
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
