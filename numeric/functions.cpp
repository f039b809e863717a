// numeric/functions.cpp: the fourteen functions. Each takes and returns a double; a
// rejected argument sets status 3 and gives 0. The transcendental ones call the
// correctly rounded routines of numeric/elementary.h.
#include "numeric/functions.h"

#include <cfloat>
#include <cmath>

#include "core/state.h"
#include "numeric/elementary.h"
#include "numeric/extended.h"
#include "numeric/round15.h"

namespace calc::numeric {
namespace {

// COS, SIN and TAN take arguments up to 2^27 radians and reject larger ones with
// status 3, as the calculator always has. The routines themselves reduce every
// double exactly and round correctly there too: the limit is the language's, not a
// loss of accuracy.
constexpr double trigonometric_limit = 134217728.0;

bool in_degrees() { return angle_mode == 0; }

// Degrees to radians for COS, SIN and TAN: divided first, multiplied second, with
// 64-bit mantissas, then rounded to double. Neither conversion can fault on a
// finite argument, and an infinite or NaN one comes only from a line that has
// failed already.
double angle_to_radians(double x) {
  if (!in_degrees()) return x;
  return extended_degrees_to_radians(x).value;
}

// Radians to the current unit for ACS, ASN and ATN.
double radians_to_angle(double r) {
  if (!in_degrees()) return r;
  return extended_radians_to_degrees(r).value;
}

double fail() {
  status = status_arith;
  return 0.0;
}

// The argument in radians of COS, SIN and TAN; past the limit, status 3 and false.
bool trigonometric_argument(double x, double& radians) {
  radians = angle_to_radians(x);
  if (std::fabs(radians) > trigonometric_limit) {
    math_error_hook();
    return false;
  }
  return true;
}

double f_abs(double x) { return std::fabs(x); }

double f_acs(double x) {
  if (x < -1.0 || x > 1.0) return fail();
  return radians_to_angle(elementary::acos(x));
}

double f_asn(double x) {
  if (x < -1.0 || x > 1.0) return fail();
  return radians_to_angle(elementary::asin(x));
}

double f_atn(double x) { return radians_to_angle(elementary::atan(x)); }

double f_cos(double x) {
  double r;
  if (!trigonometric_argument(x, r)) return 0.0;
  return elementary::cos(r);
}

double f_sin(double x) {
  double r;
  if (!trigonometric_argument(x, r)) return 0.0;
  return elementary::sin(r);
}

double f_tan(double x) {
  if (in_degrees()) {
    // An odd multiple of 90 degrees has no tangent.
    const double shifted = extended_subtract(x, 90.0).value;
    if (std::fmod(shifted, 180.0) == 0.0) return fail();
    double r;
    if (!trigonometric_argument(x, r)) return 0.0;
    return elementary::tan(r);
  }
  double r;
  if (!trigonometric_argument(x, r)) return 0.0;
  if (below_fraction_tolerance(std::fabs(elementary::cos(r)))) return fail();
  return elementary::tan(r);
}

double f_exp(double x) {
  const double r = elementary::exp(x);
  if (r > DBL_MAX) {
    math_error_hook();
    return DBL_MAX;
  }
  return r;  // too small for a double: 0 or a denormal value, no error
}

// The whole and fractional parts of round15(x), both exact.
double split_rounded(double x, double& whole) { return std::modf(round15(x), &whole); }

double f_frac(double x) {
  double whole;
  return split_rounded(x, whole);
}

double f_int(double x) {
  double whole;
  const double fraction = split_rounded(x, whole);
  if (x >= 0.0 || fraction == 0.0) return whole;
  return whole - 1.0;  // the greatest whole number not above the rounded value
}

double f_ln(double x) { return x > 0.0 ? elementary::log(x) : fail(); }

double f_log(double x) { return x > 0.0 ? elementary::log10(x) : fail(); }

double f_sgn(double x) { return x > 0.0 ? 1.0 : x < 0.0 ? -1.0 : 0.0; }

double f_sqr(double x) { return x < 0.0 ? fail() : std::sqrt(x); }

// clang-format off
constexpr std::array<Function, function_count> rows = {{
    {{"ABS"}, 1, f_abs},
    {{"ACS"}, 2, f_acs},
    {{"ASN"}, 3, f_asn},
    {{"ATN"}, 4, f_atn},
    {{"COS"}, 5, f_cos},
    {{"EXP"}, 6, f_exp},
    {{"FRAC"}, 7, f_frac},
    {{"INT"}, 8, f_int},
    {{"LN"}, 9, f_ln},
    {{"LOG"}, 10, f_log},
    {{"SGN"}, 11, f_sgn},
    {{"SIN"}, 12, f_sin},
    {{"SQR"}, 13, f_sqr},
    {{"TAN"}, 14, f_tan},
}};
// clang-format on
static_assert(table_is_well_formed(rows));

}  // namespace

const std::array<Function, function_count> function_table = rows;

TableMatch find_function(std::string_view name) {
  return lookup_prefix(std::span<const Function>(function_table), name);
}

void math_error_hook() { status = status_arith; }

}  // namespace calc::numeric
