// core/state.h: the calculator state shared by every stage of a run. The bottom
// layer: it includes nothing of the project, and its names live in namespace calc
// itself, as they belong to the whole calculator rather than to one folder.
#pragma once
#include <cstdint>

namespace calc {

/// Status codes of a line. Only positive codes are ever printed ("error N").
inline constexpr std::int16_t status_ok = 0;
inline constexpr std::int16_t status_quit = -1;   ///< END, EXIT or QUIT was typed
inline constexpr std::int16_t status_syntax = 2;  ///< syntax or name error
inline constexpr std::int16_t status_arith = 3;   ///< arithmetic or domain error
/// No variable store. A store whose allocation failed never gets this far: the
/// program ends with "not enough memory" then.
inline constexpr std::int16_t status_memory = 5;

/// Result of the current line. Reset by the main loop before each line; set by the
/// scanner, the evaluator, the functions, the commands and the variable store.
/// Nothing writes it asynchronously: floating-point faults are found by testing flags.
inline std::int16_t status = status_ok;

/// The last result, read as ANS and @. Written by the main loop and by assignments.
inline double ans_value = 0.0;

/// 0 degrees, 1 radians. Written by DEG and RAD; read by the prompt and the
/// trigonometric functions.
inline std::int16_t angle_mode = 0;

/// Bit 0 signed, bit 1 double. Written by HEX; read by hexadecimal literals and by
/// the result display, both testing bit 1 first.
inline std::int16_t int_mode = 1;
inline constexpr std::int16_t int_mode_signed = 1;
inline constexpr std::int16_t int_mode_double = 2;

/// Nonzero: a command line that ends with status 0 is followed by the result line
/// of ans_value. Set by HEX and by an assignment; cleared by a bad HEX
/// and by reset_state.
inline std::int16_t echo_ans = 0;

/// The state of a new run: status 0, ANS 0, degrees, signed words, no result echo.
/// The shell's start-up calls it, and so does every test fixture before a case.
inline void reset_state() {
  status = status_ok;
  ans_value = 0.0;
  angle_mode = 0;
  int_mode = int_mode_signed;
  echo_ans = 0;
}

}  // namespace calc
