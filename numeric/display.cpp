// numeric/display.cpp: the result line. The decimal field follows "%22.12G " but
// rounds half away from zero, so its digits come from the exact expansion, not from
// printf; the hexadecimal form depends on int_mode.
#include "numeric/display.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/state.h"
#include "numeric/decimal.h"
#include "numeric/round15.h"
#include "platform/output.h"

namespace calc::numeric {
namespace {

constexpr int field_width = 22;
constexpr int precision = 12;
constexpr std::uint64_t precision_limit = 1000000000000;  // 10^12

constexpr double signed_upper = 2147483648.0;    // 2^31
constexpr double signed_lower = -2147483649.0;   // -(2^31 + 1)
constexpr double unsigned_upper = 4294967296.0;  // 2^32

// An empty piece (no tail) may have no data pointer at all, which memcpy must not be
// handed even for zero bytes.
char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

char* put_hex(char* out, std::uint32_t word) {
  constexpr std::string_view hex_digits = "0123456789ABCDEF";
  for (int shift = 28; shift >= 0; shift -= 4) *out++ = hex_digits[(word >> shift) & 0xF];
  return out;
}

// The low 32 bits of v truncated toward zero, in two's complement. The callers pass
// values below 2^32 in magnitude; larger ones are reduced first, which keeps the low
// bits, so the cast to a 64-bit integer is always in range.
std::uint32_t word_of(double v) {
  double whole = std::trunc(v);
  if (!(std::fabs(whole) < 9.0e18)) whole = std::fmod(whole, unsigned_upper);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
}

// The decimal field of x, nonzero when digits is given: digits holds the first 13
// significant digits of |x| (truncated) and the exponent of the first.
std::size_t format_field(double x, const LeadingDigits* digits_given, char* out) {
  std::array<char, 32> text;  // only the bytes written are read
  char* p = text.data();
  if (x == 0.0) {
    *p++ = '0';  // never "-0"
  } else {
    const LeadingDigits lead = digits_given != nullptr ? *digits_given : leading_digits(x, precision + 1);
    std::uint64_t q = lead.digits / 10;
    int exponent = lead.exponent;
    if (lead.digits % 10 >= 5 && ++q == precision_limit) {  // 999999999999.5 -> 1E+12
      q /= 10;
      ++exponent;
    }
    // The two halves of six digits each are converted side by side: two short
    // chains of divisions by ten instead of one long one. The array is padded so
    // that any piece of the digits can be copied as one block of fixed size.
    std::array<char, 2 * precision> digits{};
    constexpr int half = precision / 2;
    std::uint64_t high = q / 1000000;
    std::uint64_t low = q % 1000000;
    for (int i = half - 1; i >= 0; --i, high /= 10, low /= 10) {
      digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + high % 10);
      digits[static_cast<std::size_t>(i + half)] = static_cast<char>('0' + low % 10);
    }
    std::size_t significant = precision;  // trailing zeros never print
    while (significant > 1 && digits[significant - 1] == '0') --significant;
    // Digits [from, to) at `at`: twelve bytes are copied, those past `to` are
    // written over next or lie beyond the end of the text.
    const auto put_digits = [&digits](char* at, std::size_t from, std::size_t to) {
      std::memcpy(at, digits.data() + from, precision);
      return at + (to - from);
    };

    if (std::signbit(x)) *p++ = '-';
    if (exponent < -4 || exponent >= precision) {
      *p++ = digits[0];
      if (significant > 1) {
        *p++ = '.';
        p = put_digits(p, 1, significant);
      }
      *p++ = 'E';
      *p++ = exponent < 0 ? '-' : '+';
      const int e = exponent < 0 ? -exponent : exponent;
      if (e >= 100) *p++ = static_cast<char>('0' + e / 100);
      *p++ = static_cast<char>('0' + e / 10 % 10);
      *p++ = static_cast<char>('0' + e % 10);
    } else if (exponent >= 0) {
      // At most twelve whole digits: those past the significant ones are zeros.
      const auto whole_digits = static_cast<std::size_t>(exponent + 1);
      p = put_digits(p, 0, whole_digits);
      if (significant > whole_digits) {
        *p++ = '.';
        p = put_digits(p, whole_digits, significant);
      }
    } else {
      *p++ = '0';
      *p++ = '.';
      for (int i = exponent + 1; i < 0; ++i) *p++ = '0';
      p = put_digits(p, 0, significant);
    }
  }

  const auto length = static_cast<std::size_t>(p - text.data());
  const std::size_t pad = length < field_width ? field_width - length : 0;
  std::memset(out, ' ', pad);
  std::memcpy(out + pad, text.data(), length);
  out[pad + length] = ' ';
  return pad + length + 1;
}

}  // namespace

std::size_t format_decimal_field(double x, char* out) { return format_field(x, nullptr, out); }

void print_result(double x) {
  // One round15 serves the whole line. It is odd and idempotent (the nearest double
  // to a 15-place decimal rounds back to that decimal), so round15(|x|) after the
  // snap below is |rounded| whether x was replaced or kept.
  // The 16 leading digits that round15 reads also give the decimal field's 13,
  // unless the snap below replaces x by another value.
  LeadingDigits lead{0, 0};
  double rounded = 0.0;
  const bool has_digits = std::fabs(x) >= round15_least;
  if (has_digits) {
    lead = leading_digits(x, 16);
    rounded = round15(x, lead);
  }
  const double given = x;
  if (below_fraction_tolerance(rounded - std::trunc(rounded))) x = rounded;
  const double magnitude15 = std::fabs(rounded);
  const double whole = std::trunc(magnitude15);
  const bool fractional = !below_fraction_tolerance(magnitude15 - whole);

  std::array<char, 80> line;  // only the bytes written are read
  const LeadingDigits lead13{lead.digits / 1000, lead.exponent};
  const bool same = has_digits && std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(given);
  char* p = line.data() + format_field(x, same ? &lead13 : nullptr, line.data());

  if ((int_mode & int_mode_double) != 0) {
    const auto bits = std::bit_cast<std::uint64_t>(x);
    p = put(p, "(0x");
    p = put_hex(p, static_cast<std::uint32_t>(bits >> 32));
    p = put_hex(p, static_cast<std::uint32_t>(bits));
    p = put(p, ")\r\n");
  } else {
    std::string_view tail;
    bool has_word = true;
    std::uint32_t word = 0;
    if ((int_mode & int_mode_signed) != 0) {
      if (x >= signed_upper) {
        word = word_of(std::fmod(x, signed_upper));
        tail = " overflow";
      } else if (x <= signed_lower) {
        word = word_of(std::fmod(x, signed_lower));  // -2147483648 to 0
        tail = " underflow";
      } else {
        word = word_of(x < 0.0 ? -whole : whole);
        if (fractional) tail = " floating point";
      }
    } else if (x >= unsigned_upper) {
      word = word_of(std::fmod(x, unsigned_upper));
      tail = " overflow";
    } else if (x < 0.0) {
      has_word = false;
    } else {
      word = word_of(whole);
      if (fractional) tail = " floating point";
    }
    if (has_word) {
      p = put(p, "(0x");
      p = put_hex(p, word);
    } else {
      p = put(p, "(underflow");
    }
    p = put(p, tail);
    p = put(p, ")\r\n");
  }
  platform::console_write({line.data(), static_cast<std::size_t>(p - line.data())});
}

}  // namespace calc::numeric
