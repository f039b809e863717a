// expr/scanner.cpp: folding and tokens. The scanner works on its own copy of the
// text, so the caller's line is never changed by an evaluation.
#include "expr/scanner.h"

#include <array>
#include <cfloat>
#include <cstdlib>
#include <cstring>

#include "core/state.h"
#include "expr/variables.h"
#include "numeric/decimal.h"
#include "numeric/functions.h"

namespace calc::expr {
namespace {

// Character classes of the ASCII bytes; bytes 0x80 to 0xFF belong to none, and
// nothing here depends on the C locale.
enum : std::uint8_t {
  class_space = 1,
  class_lower = 2,
  class_upper = 4,
  class_digit = 8,
  class_hex = 16,
  class_operator = 32,
};

constexpr std::array<std::uint8_t, 256> char_class = [] {
  std::array<std::uint8_t, 256> t{};
  for (const char c : std::string_view(" \t\n\v\f\r")) t[static_cast<unsigned char>(c)] |= class_space;
  for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] |= class_lower;
  for (int c = 'A'; c <= 'Z'; ++c) t[static_cast<std::size_t>(c)] |= class_upper;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<std::size_t>(c)] |= class_digit | class_hex;
  for (int c = 'A'; c <= 'F'; ++c) t[static_cast<std::size_t>(c)] |= class_hex;
  for (int c = 'a'; c <= 'f'; ++c) t[static_cast<std::size_t>(c)] |= class_hex;
  for (const char c : std::string_view("()^|&~`%/*-+")) t[static_cast<unsigned char>(c)] |= class_operator;
  return t;
}();

bool is(char c, std::uint8_t cls) { return (char_class[static_cast<unsigned char>(c)] & cls) != 0; }

constexpr double pi = 3.141592653589793;

// One byte more than the longest copy, so strtod can be handed a NUL-ended token.
std::array<char, 257> scan_buffer;
std::size_t scan_length = 0;
std::size_t scan_position = 0;

// The NUL after the copy stops every loop of the scanner, and no look-ahead goes
// past it, so positions up to scan_length need no bounds test.
char char_at(std::size_t i) { return scan_buffer[i]; }

// The value of a well-formed decimal token [begin, end) that the fast path of
// scan_decimal could not settle: strtod, correctly rounded. A literal beyond the
// double range (one that rounds to infinity) is an arithmetic error: taking the
// largest double instead would make 1E400-1E400 a quiet 0. Underflow to zero or to
// a subnormal is no error.
double converted_value(std::size_t begin, std::size_t end) {
  const char saved = scan_buffer[end];
  scan_buffer[end] = '\0';
  const double v = std::strtod(scan_buffer.data() + begin, nullptr);
  scan_buffer[end] = saved;
  if (v > DBL_MAX) {
    status = status_arith;
    return 0.0;
  }
  return v;
}

// number = digits [ "." digits ] [ "E" [ sign ] digits ]
// Returns where the token ends; sets status 2 when it is malformed, else 3 when it
// is too large for a double.
std::size_t scan_decimal(std::size_t p) {
  std::size_t q = p;
  int digits = 0;
  bool point = false;
  bool bad = false;
  // The digits as one integer while there are at most 19 of them (below 2^64): a
  // number below 10^15 (at most 15 significant digits) with at most 22 decimals is
  // that integer over an exact power of ten, correctly rounded by one division
  // (nearest_double). Any other goes to strtod, also correctly rounded.
  constexpr int max_mantissa_digits = 19;
  constexpr std::uint64_t mantissa_limit = 1000000000000000;  // 10^15
  std::uint64_t mantissa = 0;
  std::size_t point_at = 0;
  for (;; ++q) {
    const unsigned digit = static_cast<unsigned char>(char_at(q)) - unsigned{'0'};
    if (digit <= 9) {
      if (++digits <= max_mantissa_digits) mantissa = mantissa * 10 + digit;
    } else if (char_at(q) == '.') {
      if (point) {
        bad = true;  // a second point
        break;
      }
      point = true;
      point_at = q;
    } else {
      break;
    }
  }
  const std::size_t decimals = point ? q - point_at - 1 : 0;
  bool exponent = false;
  if (!bad && char_at(q) == 'E') {
    exponent = true;
    ++q;
    if (digits == 0) bad = true;  // no digit before the E: .E5
    const char s = char_at(q);
    if ((s == '+' || s == '-') && is(char_at(q + 1), class_digit)) ++q;
    int exponent_digits = 0;
    while (is(char_at(q), class_digit)) {
      ++q;
      ++exponent_digits;
    }
    // Ends in E, a sign without a digit, or a point or second E after the exponent.
    if (exponent_digits == 0 || char_at(q) == '.' || char_at(q) == 'E') bad = true;
  }
  token_kind = token_number;
  if (bad) {
    status = status_syntax;
    token_value = 0.0;
  } else if (!exponent && digits <= max_mantissa_digits && mantissa < mantissa_limit && decimals <= 22) {
    token_value = numeric::nearest_double(mantissa, -static_cast<int>(decimals));
  } else {
    token_value = converted_value(p, q);
  }
  return q;
}

// hexadecimal = "0X" hexdigits, read by int_mode: double pattern, signed or
// unsigned word. The length counts the prefix and any leading zeros.
std::size_t scan_hexadecimal(std::size_t p) {
  std::size_t q = p + 2;
  std::uint64_t bits = 0;
  while (is(char_at(q), class_hex)) {
    const char c = char_at(q);
    const unsigned digit =
        is(c, class_digit) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
    bits = (bits << 4) | digit;  // only the last 16 digits survive; longer is an error
    ++q;
  }
  const std::size_t length = q - p;
  token_kind = token_number;
  token_value = 0.0;
  if (length == 2) {  // NOLINT(bugprone-branch-clone): each branch is one rule of the literal
    status = status_syntax;
  } else if ((int_mode & int_mode_double) != 0) {
    if (length > 18 || ((bits >> 52) & 0x7FF) == 0x7FF) {
      status = status_syntax;  // too long, or an infinity or not-a-number
    } else {
      std::memcpy(&token_value, &bits, sizeof token_value);
    }
  } else if (length > 10) {
    status = status_syntax;
  } else {
    const auto word = static_cast<std::uint32_t>(bits);
    token_value = (int_mode & int_mode_signed) != 0 ? static_cast<double>(static_cast<std::int32_t>(word))
                                                    : static_cast<double>(word);
  }
  return q;
}

// name = letter { letter | "#" }: a variable when it has one letter, otherwise the
// named value or function that begins it. Returns 0 when it is none of them.
std::size_t scan_name(std::size_t p) {
  std::size_t q = p;
  int letters = 0;
  while (is(char_at(q), class_upper | class_lower) || char_at(q) == '#') {
    if (char_at(q) != '#') ++letters;
    ++q;
  }
  if (letters == 1) {
    token_kind = token_number;
    token_value = get_variable(scan_buffer[p] - 'A');
    return q;  // any "#" go with the letter
  }
  const std::string_view name(scan_buffer.data() + p, q - p);
  if (name.starts_with("ANS")) {
    token_kind = token_number;
    token_value = ans_value;
    return p + 3;
  }
  if (name.starts_with("PI")) {
    token_kind = token_number;
    token_value = pi;
    return p + 2;
  }
  const TableMatch match = numeric::find_function(name);
  if (match.code == 0) return 0;
  token_kind = match.code;
  return p + match.length;
}

}  // namespace

// What folding makes of each byte: itself, its upper-case letter, or nothing (-1).
constexpr std::array<int, 256> fold_table = [] {
  std::array<int, 256> t{};
  for (std::size_t c = 0; c < t.size(); ++c) {
    t[c] = (char_class[c] & class_space) != 0   ? -1
           : (char_class[c] & class_lower) != 0 ? static_cast<int>(c - 'a' + 'A')
                                                : static_cast<int>(c);
  }
  return t;
}();

std::size_t fold_line(char* text, std::size_t length) {
  // The bytes before the first one that folding changes or removes stay as they are.
  std::size_t i = 0;
  while (i < length) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (fold_table[b] != b) break;
    ++i;
  }
  std::size_t out = i;
  // From there every byte is stored, and the position moves on only past those that
  // stay: no branch on the byte.
  for (; i < length; ++i) {
    const int c = fold_table[static_cast<unsigned char>(text[i])];
    text[out] = static_cast<char>(c);
    out += c >= 0 ? 1 : 0;
  }
  text[out] = '\0';
  return out;
}

void start_scan(std::string_view text) {
  scan_length = std::min(text.size(), scan_buffer.size() - 1);
  std::memcpy(scan_buffer.data(), text.data(), scan_length);
  scan_buffer[scan_length] = '\0';
  scan_position = 0;
  next_token();
}

int next_token() {
  if (status != status_ok) return 0;
  const std::size_t p = scan_position;
  if (p >= scan_length) {
    token_kind = token_end;
    token_value = 0.0;
    return 0;
  }
  const char c = scan_buffer[p];
  std::size_t end = 0;
  if (c == '0' && char_at(p + 1) == 'X') {
    end = scan_hexadecimal(p);
  } else if (is(c, class_digit) || c == '.') {
    end = scan_decimal(p);
  } else if (is(c, class_upper | class_lower)) {
    end = scan_name(p);
    if (end == 0) {
      status = status_syntax;
      return 0;
    }
  } else if (c == '@') {
    token_kind = token_number;
    token_value = ans_value;
    end = p + 1;
  } else if (is(c, class_operator)) {
    token_kind = static_cast<std::uint8_t>(c);
    end = p + 1;
  } else {
    status = status_syntax;  // a byte that begins no token
    return 0;
  }
  scan_position = end;
  return 1;
}

}  // namespace calc::expr
