// platform/key_decoder.h: terminal input bytes to key codes, one byte at a time.
// Pure: the caller reads the bytes and settles a pending ESC (by a timeout on a live
// terminal, at end of input in a stream).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/screen_basics.h"

namespace calc::platform {

/// One escape sequence: the bytes after ESC, and the key they stand for.
struct EscapeRow {
  std::string_view bytes;
  std::uint16_t key;
};

/// Every sequence that gives a key; any other sequence is read whole and ignored.
// clang-format off
inline constexpr std::array<EscapeRow, 20> escape_rows = {{
    {"[A", key_up},      {"OA", key_up},      {"[B", key_down},     {"OB", key_down},
    {"[C", key_right},   {"OC", key_right},   {"[D", key_left},     {"OD", key_left},
    {"[H", key_home},    {"OH", key_home},    {"[1~", key_home},    {"[7~", key_home},
    {"[F", key_end},     {"OF", key_end},     {"[4~", key_end},     {"[8~", key_end},
    {"[2~", key_insert}, {"[3~", key_delete}, {"[5~", key_page_up}, {"[6~", key_page_down},
}};
// clang-format on

/// Where the decoder stands between bytes.
enum class DecoderState : std::uint8_t {
  ground = 0,     ///< between keys
  escape = 1,     ///< ESC read: a lone Esc, or the start of a sequence
  control = 2,    ///< ESC [ and its parameter and intermediate bytes so far
  one_more = 3,   ///< ESC O, or the Linux console's ESC [ [: one byte ends the sequence
  mouse = 4,      ///< ESC [ M: three bytes of any value follow
  utf8_c2 = 5,    ///< in UTF-8, a C2: U+009B (the 8-bit CSI) if 9B follows
  escape_c2 = 6,  ///< the same right after ESC
  utf8_tail = 7,  ///< in UTF-8, inside a character: `tail` continuation bytes follow
};

struct KeyDecoder {
  bool utf8 = false;  ///< the terminal's characters are UTF-8 (set by the caller)
  DecoderState state = DecoderState::ground;
  bool after_cr = false;         ///< the last key was a CR: a LF right after it is not a key
  bool alt = false;              ///< the sequence began ESC ESC: an Alt key, which no row gives
  std::array<char, 16> bytes{};  ///< the sequence so far, after ESC (as far as it fits)
  std::size_t size = 0;          ///< bytes of the sequence read, also past the array
  std::uint8_t tail = 0;         ///< continuation bytes the character still has
  unsigned char tail_low = 0;    ///< the range the next continuation byte lies in: narrower
  unsigned char tail_high = 0;   ///< than 80-BF after E0, ED, F0 and F4
};

/// What one byte gave.
struct Decoded {
  bool has_key = false;  ///< `key` holds a key
  bool again = false;    ///< the byte was not used up: feed the same byte once more
  std::uint16_t key = 0;
};

/// Feeds one byte. CR and LF give Enter (a LF right after a CR gives nothing), 0x7F
/// and BS give Backspace. ESC starts a sequence, decoded by its structure:
///   ESC [ {0x30-0x3F} {0x20-0x2F} final 0x40-0x7E   a control sequence
///   ESC [ {0x30-0x3F} $                            rxvt's shifted keys: '$' is final
///   ESC [ M byte byte byte                         the legacy mouse report: three bytes
///                                                  of any value, ESC and CR among them
///   ESC O byte                                     SS3
///   ESC [ [ byte                                   the Linux console's F1-F5
/// The 8-bit CSI, the byte 0x9B, stands for the two bytes ESC [ (so 0x9B A is Up, and
/// ESC 0x9B A is Alt-Up). With `utf8` set, so does U+009B (the bytes C2 9B), and the
/// decoder follows UTF-8 characters: a 9B that continues a character (C3 9B is U+00DB)
/// is no CSI, while one outside any character is; a C2 that 9B does not follow is a key
/// of its own, given before the next byte is decoded. Without `utf8` every 0x9B is a CSI.
/// A sequence gives the key of its row in escape_rows, or nothing at all, as every mouse
/// report does: the legacy one above, and urxvt's ESC [ b ; x ; y M and the SGR
/// ESC [ < b ; x ; y M (or m), which are control sequences. A control byte (or 0x7F, or a byte from 0x80)
/// inside a sequence other than a mouse report cuts it off and is asked for again. ESC followed by a byte
/// that begins no sequence (a printable, DEL, TAB, another control, a byte of a
/// character) is an Alt key: the two bytes give nothing. ESC ESC followed by a sequence
/// is an Alt key too, and gives nothing. Every other byte, a byte of a UTF-8 character
/// too, is the key of its own value.
Decoded key_decoder_feed(KeyDecoder& decoder, unsigned char byte);

/// The bytes fed next did not arrive together with those before: a LF first among
/// them is an Enter of its own, even right after a CR.
void key_decoder_apart(KeyDecoder& decoder);

/// No more bytes are coming for now (a timeout, or the end of input): a pending ESC
/// (or ESC ESC) gives Esc, a pending C2 its key, an unfinished sequence (a mouse report
/// too) or character is dropped, and the decoder is back in ground. True when decoding
/// is under way.
bool key_decoder_pending(const KeyDecoder& decoder);
Decoded key_decoder_settle(KeyDecoder& decoder);

}  // namespace calc::platform
