// numeric/arc_tables.h: the tables of the fast paths of atan, asin and acos
// (numeric/arc_tables.cpp, written by scripts/gen_arc_tables.py).
#pragma once

#include <array>
#include <cstddef>

#include "numeric/double_double.h"
#include "numeric/triple_double.h"

namespace calc::numeric {

/// The rows' centres are c = j / arc_steps.
inline constexpr int arc_steps = 256;

/// The Taylor expansion of f at a row's centre c:
/// f(c + h) = f(c) + slope h + higher[0] h^2 + ... + higher[degree - 2] h^degree + ...
/// base holds f(c) and pi/2 - f(c) (for asin also pi/2 + f(c) and pi/2 - 2 f(c)),
/// each within 2^-106 of its value relatively; slope.hi is f'(c) rounded to 26
/// bits and slope.lo the rest rounded, each higher coefficient is rounded to
/// nearest. The fast path's evaluation of the higher terms and of the linear term
/// at a double h (numeric/elementary_arc.cpp) is within bound |h| of the exact
/// terms for |h| <= 2^-9, and within bound_split |h| when h is the double nearest
/// h1 + l with |h1| <= 2^-9 and |l| <= 2^-52, the linear term taken at h1 and l.
template <std::size_t bases, std::size_t degree>
struct ArcRow {
  std::array<DoubleDouble, bases> base;
  DoubleDouble slope;
  std::array<double, degree - 1> higher;
  double bound;
  double bound_split;
};

/// atan at j / 256 for j = 0..256, degree 8.
extern const std::array<ArcRow<2, 8>, arc_steps + 1> arc_atan_rows;
/// asin at j / 256 for j = 0..128, degree 8.
extern const std::array<ArcRow<4, 8>, arc_steps / 2 + 1> arc_asin_rows;

/// The middle tier's (numeric/arc_middle.h): atan(j / 256) for j = 0..256, and
/// pi/2, pi and 1/3 as triple-doubles, each part the double nearest the rest
/// (within 2^-158 of the value relatively); 1/5, 1/7 and 1/9 as double-doubles and
/// 1/11 and 1/13 as doubles, each rounded to nearest.
extern const std::array<TripleDouble, arc_steps + 1> arc_atan_triples;
extern const TripleDouble arc_half_pi_triple;
extern const TripleDouble arc_pi_triple;
extern const TripleDouble arc_third_triple;
extern const std::array<DoubleDouble, 3> arc_odd_inverses;
extern const std::array<double, 2> arc_odd_inverses_short;

}  // namespace calc::numeric
