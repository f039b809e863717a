// numeric/trig_reduction.h: the reduction of sin's, cos's and tan's argument by
// pi/2 over the whole double range, by Payne and Hanek's method: the integer
// significand of x times the bits of 2/pi that can still matter for its
// exponent, so that x - k pi/2 keeps its full relative accuracy however near x
// lies to a multiple of pi/2.
#pragma once

#include "numeric/double_double.h"
#include "numeric/multiprecision.h"
#include "numeric/triple_double.h"

namespace calc::numeric::trig {

/// x = k pi/2 + z with k whole and |z| <= pi/4 (a hair beyond at most).
struct Reduced {
  DoubleDouble z;  // normalised, within 2^-102 |z| of x - k pi/2
  int quadrant;    // k mod 4
};

/// The reduction of a finite x >= 1/2.
Reduced reduce(double x);

/// The reduction of a finite x >= 1/2 to a triple-double, for the middle tier.
struct ReducedTriple {
  TripleDouble z;  // normalised, within 2^-149 |z| of x - k pi/2
  int quadrant;    // k mod 4
};
ReducedTriple reduce_triple(double x);

/// The same as a ball of the given word count that contains x - k pi/2, to
/// about that many words' relative accuracy; the quadrant goes to `quadrant`.
mp::Ball reduce_ball(double x, int words, int& quadrant);

}  // namespace calc::numeric::trig
