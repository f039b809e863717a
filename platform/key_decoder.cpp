// platform/key_decoder.cpp: terminal input bytes to key codes.
#include "platform/key_decoder.h"

namespace calc::platform {
namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char csi = 0x9B;  // the 8-bit CSI: ESC [ in one byte
constexpr unsigned char c2 = 0xC2;   // U+009B in UTF-8 is C2 9B

// "[M" and the mouse report's three bytes.
constexpr std::size_t mouse_report_size = 5;

constexpr Decoded key(std::uint16_t code) { return {true, false, code}; }
constexpr Decoded nothing() { return {}; }
constexpr Decoded again() { return {false, true, 0}; }

// The sequence is complete: the key of its row, or nothing for any other sequence
// and for an Alt key's.
Decoded finish_sequence(KeyDecoder& d) {
  d.state = DecoderState::ground;
  if (d.alt || d.size > d.bytes.size()) return nothing();  // no row, or too long for any
  const std::string_view seen(d.bytes.data(), d.size);
  for (const EscapeRow& row : escape_rows) {
    if (row.bytes == seen) return key(row.key);
  }
  return nothing();
}

void keep(KeyDecoder& d, unsigned char byte) {
  if (d.size < d.bytes.size()) d.bytes[d.size] = static_cast<char>(byte);
  ++d.size;
}

// The 8-bit CSI read in ground or after ESC: the decoder goes on as after ESC [.
Decoded csi_byte(KeyDecoder& d) {
  key_decoder_feed(d, esc);
  return key_decoder_feed(d, '[');
}

// In UTF-8, a byte that leads a character of two to four bytes: its continuation
// bytes are followed, so that a 9B among them is taken for what it is. The first of
// them has a narrower range after some leads (no overlong form, no surrogate, nothing
// past U+10FFFF): a byte outside it ends the character unfinished.
void begin_character(KeyDecoder& d, unsigned char byte) {
  struct Lead {
    unsigned char first, last;  // the lead bytes
    std::uint8_t tail;
    unsigned char low, high;  // the range of the first continuation byte
  };
  // clang-format off
  static constexpr Lead leads[] = {
      {0xC2, 0xDF, 1, 0x80, 0xBF}, {0xE0, 0xE0, 2, 0xA0, 0xBF}, {0xE1, 0xEC, 2, 0x80, 0xBF},
      {0xED, 0xED, 2, 0x80, 0x9F}, {0xEE, 0xEF, 2, 0x80, 0xBF}, {0xF0, 0xF0, 3, 0x90, 0xBF},
      {0xF1, 0xF3, 3, 0x80, 0xBF}, {0xF4, 0xF4, 3, 0x80, 0x8F},
  };
  // clang-format on
  for (const Lead& lead : leads) {
    if (byte >= lead.first && byte <= lead.last) {
      d.state = DecoderState::utf8_tail;
      d.tail = lead.tail;
      d.tail_low = lead.low;
      d.tail_high = lead.high;
      return;
    }
  }
}

Decoded ground_byte(KeyDecoder& d, unsigned char byte) {
  const bool after_cr = d.after_cr;
  d.after_cr = byte == '\r';
  switch (byte) {
    case esc:
      d.state = DecoderState::escape;
      d.size = 0;
      d.alt = false;
      return nothing();
    case csi: return csi_byte(d);
    case '\r': return key(key_enter);
    case '\n': return after_cr ? nothing() : key(key_enter);
    case 0x7F:
    case 0x08: return key(key_backspace);
    default:
      if (d.utf8 && byte == c2) {
        d.state = DecoderState::utf8_c2;
        return nothing();
      }
      if (d.utf8) begin_character(d, byte);
      return key(byte);
  }
}

Decoded escape_byte(KeyDecoder& d, unsigned char byte) {
  if (byte == '[' || byte == 'O') {
    d.state = byte == '[' ? DecoderState::control : DecoderState::one_more;
    keep(d, byte);
    return nothing();
  }
  if (byte == esc) {
    // ESC ESC: Alt and what follows. A third ESC begins anew.
    d.alt = !d.alt;
    return nothing();
  }
  if (byte == csi) return csi_byte(d);
  if (d.utf8 && byte == c2) {
    d.state = DecoderState::escape_c2;
    return nothing();
  }
  // ESC and then a byte that begins no sequence: Alt with that key, which does
  // nothing. The rest of a character it begins is followed as in ground.
  d.state = DecoderState::ground;
  d.after_cr = false;
  if (d.utf8) begin_character(d, byte);
  return nothing();
}

// A byte that no sequence holds: it ends the sequence unfinished and counts itself.
bool foreign(unsigned char byte) { return byte < 0x20 || byte >= 0x7F; }

Decoded sequence_byte(KeyDecoder& d, unsigned char byte) {
  if (foreign(byte)) {
    d.state = DecoderState::ground;
    return again();
  }
  keep(d, byte);
  if (d.state == DecoderState::one_more) return finish_sequence(d);
  // Right after ESC [: a second '[' begins the Linux console's F-keys, which end one
  // byte later; 'M' the legacy mouse report, whose three bytes (a button and a
  // position, each plus 32) may have any value. Otherwise parameter bytes (0x30-0x3F)
  // and intermediate bytes (0x20-0x2F) go on until the final byte.
  if (d.size == 2 && byte == '[') {
    d.state = DecoderState::one_more;
    return nothing();
  }
  if (d.size == 2 && byte == 'M') {
    d.state = DecoderState::mouse;
    return nothing();
  }
  // rxvt ends its shifted keys with '$' (ESC [ 2 $): no final byte follows.
  if (byte < 0x40 && byte != '$') return nothing();
  return finish_sequence(d);
}

}  // namespace

Decoded key_decoder_feed(KeyDecoder& d, unsigned char byte) {
  switch (d.state) {
    case DecoderState::ground: return ground_byte(d, byte);
    case DecoderState::escape: return escape_byte(d, byte);
    case DecoderState::control:
    case DecoderState::one_more: return sequence_byte(d, byte);
    case DecoderState::mouse:
      if (++d.size == mouse_report_size) d.state = DecoderState::ground;
      return nothing();
    case DecoderState::utf8_c2:
      d.state = DecoderState::ground;
      if (byte == csi) return csi_byte(d);
      return {true, true, c2};  // a C2 of its own; the byte is decoded anew
    case DecoderState::escape_c2:
      d.state = DecoderState::escape;
      if (byte == csi) return csi_byte(d);
      // Alt with the character C2 begins: the rest of it is decoded in ground.
      d.state = DecoderState::ground;
      return again();
    case DecoderState::utf8_tail:
      if (byte < d.tail_low || byte > d.tail_high) {
        d.state = DecoderState::ground;  // the character ends unfinished
        return again();
      }
      d.tail_low = 0x80;
      d.tail_high = 0xBF;
      if (--d.tail == 0) d.state = DecoderState::ground;
      return key(byte);
  }
  return nothing();
}

void key_decoder_apart(KeyDecoder& d) { d.after_cr = false; }

bool key_decoder_pending(const KeyDecoder& d) { return d.state != DecoderState::ground; }

Decoded key_decoder_settle(KeyDecoder& d) {
  const DecoderState was = d.state;
  d.state = DecoderState::ground;
  if (was == DecoderState::escape) {
    d.after_cr = false;
    return key(key_escape);
  }
  if (was == DecoderState::utf8_c2) return key(c2);
  return nothing();
}

}  // namespace calc::platform
