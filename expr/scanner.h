// expr/scanner.h: folding of a line and the tokens of an expression.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace calc::expr {

/// Token kinds besides the operator characters ( ) ^ | & ~ ` % / * - + and the
/// function codes 1 to 14.
inline constexpr std::uint8_t token_end = 0;
inline constexpr std::uint8_t token_number = 'n';

/// The current token, read by the evaluator.
inline std::uint8_t token_kind = token_end;
inline double token_value = 0.0;

/// Removes white space (blank, TAB, LF, VT, FF, CR) and folds a-z to upper case, in
/// place. Returns the new length; every other byte, NUL included, stays.
std::size_t fold_line(char* text, std::size_t length);

/// Makes a copy of text (at most 255 bytes are kept) the subject of scanning and
/// reads its first token.
void start_scan(std::string_view text);

/// Reads the next token. Returns nonzero when one was read; 0 at the end of the text
/// (token_kind 0), at a byte that begins no token (status 2), and at once when status
/// is set on entry (the token stays as it was). A malformed number is delivered with
/// status 2, a decimal literal beyond the double range with status 3.
int next_token();

}  // namespace calc::expr
