// numeric/elementary_trig.cpp: sin, cos and tan, correctly rounded.
//
// The argument is reduced by pi/2 to |x| = k pi/2 + z, |z| <= pi/4: below 2^27
// by Cody and Waite's subtraction of k pi/2 in pieces, beyond (or when z comes
// out too small for the pieces' accuracy) by Payne and Hanek's integer method
// (numeric/trig_reduction.cpp). Then sin |z| or cos |z|, whichever k and the
// function ask for, is A cos t + B sin t with |z| = j/256 + t, |t| <= 1/512, A
// and B the table's sine and cosine of j/256, and short polynomials for cos t - 1
// (Taylor's) and sin t - t (a minimax one), in double-double arithmetic, within
// about 2^-67 relative; the sign comes last, from k and the signs of x and z. A
// result whose error bound does not decide its rounding goes to the middle tier,
// the same steps in triple-double within 2^-146 (numeric/trig_middle.h), and
// past it, for results within about 2^-87 ulp of a midpoint, to the accurate path
// in ball arithmetic.
#include <cmath>
#include <cstdint>

#include "numeric/constants.h"
#include "numeric/double_double.h"
#include "numeric/elementary_accurate.h"
#include "numeric/elementary_forms.h"
#include "numeric/elementary_nan.h"
#include "numeric/ieee754.h"
#include "numeric/trig_middle.h"
#include "numeric/trig_reduction.h"
#include "numeric/trig_tables.h"
#include "numeric/triple_double.h"

namespace calc::numeric::elementary {
namespace {

using u64 = std::uint64_t;
using trig::sin_cos_table;

using ieee754::sign_bit;
constexpr u64 exponent_bits = ieee754::exponent_mask;

// Below these |x| (as bit patterns), sin x and tan x round to x and cos x to 1:
// |sin x - x| < |x|^3 / 6 and |tan x - x| < |x|^3 / 2 (for |x| < 1/2) stay below
// 2^-54 |x|, half the gap to x's nearer neighbour at least, for |x| < 2^-26 and
// |x| < 2^-27 respectively; 1 - cos x < x^2 / 2 < 2^-55 stays below 2^-54, half
// the gap from 1 down to its neighbour, for |x| < 2^-27.
constexpr u64 sin_tiny = 0x3E50000000000000u;  // 2^-26
constexpr u64 tan_tiny = 0x3E40000000000000u;  // 2^-27
constexpr u64 cos_tiny = 0x3E40000000000000u;  // 2^-27

// sin, cos or tan of an infinity or a NaN: the default NaN, or the NaN made quiet.
double not_finite(u64 bits) {
  if ((bits & ~sign_bit) == exponent_bits) return default_nan;
  return quiet_nan(ieee754::from_bits(bits));
}

// --- reduction -----------------------------------------------------------------

// x - k pi/2 = z = zh + zl, given as |z| and z's sign, and k mod 4, for a finite
// x >= 2^-27, with k = x 2/pi rounded (in one rounding or two, mul_add's: off by
// one at most near a half, which leaves |z| a hair above pi/4). Below 2^27, k < 2^26.4, and with
// pi/2 = c1 + c2 + c3 + c4 + c5 + d, |d| < 2^-156 (trig_tables.h), Cody and
// Waite's steps are:
//   t1 = x - k c1, exact: k c1 is exact (27 + 26 bits); for k = 0 trivially; for
//     k >= 1 x lies between k c1 / 2 and 2 k c1 (x >= pi/4 (1 - 2^-52) > c1/2
//     for k = 1, x >= (k - 1/2 - 2^-50) pi/2 >= k c1/2 beyond, and
//     x <= (k + 1/2 + 2^-50) pi/2 <= 2 k c1), so Sterbenz's lemma holds;
//   t2 = t1 - k c2, exact: k c2 is exact, both are multiples of 2^-53 (x >= 1/2
//     when k >= 1, c1 a multiple of 2^-25, c2 of 2^-51) and |t2| <= pi/4 +
//     2^26.4 2^-51 < 1;
//   t2 - k c3 = s + e exactly by fast_two_sum when |s| >= 2^-24, the only case
//     kept for k > 0: k c3 is exact and below 2^-27.4, and |t2| < |k c3| would
//     make |s| < 2^-26.4;
//   lo = e - (k c4 + k c5): |e| <= 2^-54, |k c4| < 2^-51.3, |k c5| < 2^-76.7, so
//     the two roundings are below 2^-104.3 + 2^-104.1 and k c5's own 2^-129.7.
// The exact steps are the same in either form of mul_add (a fused one rounds an
// exact result to itself), and k c4 + k c5 rounds once in both (k c4 is exact).
// With k d below 2^-129.6, s + lo is within 2^-103 of x - k pi/2 (and exactly x
// for k = 0). For |s| below 2^-24 (and k > 0) that is not enough relative
// accuracy, and the integer reduction (2^-102 relative) takes over, as it does
// from 2^27 up.
struct Reduced {
  double a;  // |z| = a + b
  double b;
  u64 z_negative;  // 1 when z < 0
  int k;           // mod 4 only
};

// z = zh + zl as |z| = a + b and its sign, taken apart here so that nothing
// after the reduction keeps zh alive.
[[gnu::always_inline]] inline Reduced magnitude_of(double zh, double zl, int k) {
  return {std::fabs(zh), std::copysign(1.0, zh) * zl, ieee754::to_bits(zh) >> 63, k};
}

[[gnu::always_inline]] inline Reduced reduce(double ax) {
  if (ax < 0x1p27) {
    const double k = mul_add(ax, trig::two_over_pi, 0x1.8p52) - 0x1.8p52;
    const double t2 = mul_add(-k, trig::pio2_2, mul_add(-k, trig::pio2_1, ax));
    const DoubleDouble s = fast_two_sum(t2, -(k * trig::pio2_3));
    const double lo = s.lo - mul_add(k, trig::pio2_4, k * trig::pio2_5);
    if (std::fabs(s.hi) >= 0x1p-24 || k == 0.0) {
      return magnitude_of(s.hi, lo, static_cast<int>(k) & 3);
    }
  }
  const trig::Reduced r = trig::reduce(ax);
  return magnitude_of(r.z.hi, r.z.lo, r.quadrant);
}

// --- evaluation ----------------------------------------------------------------

// |z| = j/256 + t with t = th + tl exactly, th = th_head + th_tail exactly with
// th_head of at most 27 bits for j > 0 (th whole in the fused form), and t1 =
// th + tl rounded for the polynomial parts at t: ps ~ sin t - t = t^3 (sin_3 +
// t^2 sin_5) (a minimax polynomial, trig_tables.h), pc ~ cos t - 1 = t^2 (-1/2 +
// t^2/24 - t^4/720).
struct Offset {
  const double* row;  // sin and cos of j/256, each hi and lo, then -sin
  double th_head;
  double th_tail;
  double tl;
  double t1;
  double ps;
  double pc;
  double err_a;  // the part of the error bound in |z| (see sine_at)
};

[[gnu::always_inline]] inline Offset offset_of(double a, double b) {
  // j/256 = a rounded to a multiple of 2^-8 by adding and taking away
  // 2^44 + 2^43, whose unit is 2^-8: the sum's last bits are j. th = a - j/256 is
  // exact (a multiple of a's last unit, no larger than a), |th| <= 2^-9.
  const double shifted = a + 0x1.8p44;
  const int j = static_cast<int>(ieee754::to_bits(shifted) & 0x1FF);
  const double point = shifted - 0x1.8p44;
  // For j > 0, a rounded likewise to a multiple of 2^-35: less j/256 it is
  // th_head, a multiple of 2^-35 below 2^-9 (1 + 2^-26), and the rest th_tail,
  // below 2^-36. For j = 0 (a <= 2^-9) th_head is th itself and th_tail 0, so
  // that no part of th is carried at a fixed absolute precision.
  // The fused form multiplies th whole, exactly by two_product: th_head is th
  // and th_tail 0.
#if CALC_FUSED
  const double th_head = a - point;
  const double th_tail = 0.0;
#else
  const double grid = a > 0x1p-9 ? 0x1.8p17 : 0.0;
  const double near = (a + grid) - grid;
  const double th_head = near - point;
  const double th_tail = a - near;
#endif
  const double t1 = (a - point) + b;
  const double u = t1 * t1;
  const double u2 = u * u;
  const double ps = t1 * u * (trig::sin_3 + u * trig::sin_5);
  const double pc = u * ((trig::cos_2 + u * trig::cos_4) + u2 * trig::cos_6);
  return {sin_cos_table[j], th_head, th_tail, b, t1, ps, pc, 0x1.8p-70 * a};
}

struct Value {
  DoubleDouble v;
  double err;  // a bound on |v - exact|
};

// sin |z| (odd = 0) or cos |z| (odd = 1) as A cos t + B sin t =
// A + B t + A (cos t - 1) + B (sin t - t) with (A, B) = (S, C) or (C, -S), S and
// C the sine and cosine of j/256, each a head of 26 bits and a tail (A = ah + al,
// B = bh + bl): bh th_head is exact (for j = 0, bh is 1 or 0).
//
// Error, with R the exact value at z and all u = 2^-53:
// - the table: 2^-79 (|A| + |B t|);
// - B t: bh th_tail rounded, and bl th, bh tl and bl tl as bl t1 + bh tl: within
//   2^-89 |B| + 2^-79 |B t| + 2^-103 |B| (|tl| <= 2^-50), which is under
//   2^-78.9 |R|: for j = 0 and a sine B is 1 exactly, and otherwise |R| >= 2^-9;
// - A (cos t - 1): u = t1^2 (t1 within u of t, a rounding), the polynomial, the
//   product, A = ah + al rounded and its product: within 7.5u of |A| t^2/2 <=
//   2^-19 |A| (tests/gappa/sin_fast.g), 2^-69.09 |A|; the Taylor remainder
//   t^8/8! adds 2^-87 |A|;
// - B (sin t - t): t1 u, the polynomial, the products and B rounded: within 9u
//   of |B| |t|^3/6 <= 2^-20.58 |t| (tests/gappa/sin_fast.g); and |R| >= |t| (1 -
//   2^-18) (j = 0: R = sin t, else |z| >= 1/512 - 2^-50, or R is a cosine), so
//   2^-70.41 |R|; the minimax polynomial's own error, 2^-70.96 |sin t| (its
//   supnorm), counts 2^-70.96 (1 + 2^-14) |R| (|B sin t| <= 2^-9 (1 + 2^-41) and
//   R >= 2^-9 (1 - 2^-15) for a sine with j >= 1);
// - the sum of the low parts: the two additions with the polynomial parts round
//   within u of sums below 2^-19 |A| + 2^-24 |A| + |B| |t|^3/6, the other three
//   of sums below 2^-25 (|A| + |B t| + |R|) (th_tail is 0 or below 2^-27 |R|,
//   tl below 2^-26 |R|): under 2^-71.85 |A| + 2^-72.58 |R| +
//   2^-76.4 (|A| + 2 |R|); fast_two_sum(ah, bh th_head) and the last one are
//   exact: |ah| >= |B t| unless A = 0 (j = 0 and a sine);
// - the reduction: 2^-103 absolute when |z| >= 2^-24, 2^-102 relative below,
//   where R = sin |z| or R is near 1: 2^-79 |R| at most, as |R| >= 2^-24 (1 -
//   2^-48) or |R| >= 1/2.
// Altogether under 2^-68.89 |A| + 2^-69.46 |R|, in terms known before the
// sums: |R| <= 1.5 |A| + |z| (a cosine: R <= C + 2^-9 S <= 1.5 C; a sine with
// j >= 1: R <= S + 2^-9 (1 + 2^-43), S >= 2^-8 (1 - 2^-17) and |z| >= 2^-9 -
// 2^-50; j = 0: R <= |t| = |z|), |z| <= a (1 + 2^-50) and |A| <= |ah| (1 +
// 2^-25): the bound used is 2^-67.83 |ah| + 2^-69.41 a.
// In the fused form bh th is exact as p.hi + p.lo (two_product) and p.lo goes
// where bh th_tail goes in the plain one, with no rounding of its own: the same
// bound holds.
[[gnu::always_inline]] inline Value sine_at(const Offset& o, int odd) {
  const double* row = o.row + 2 * odd;
  const double ah = row[0];
  const double al = row[1];
  const double bh = row[2];
  const double bl = row[3];
#if CALC_FUSED
  const DoubleDouble p = two_product(bh, o.th_head);
  const DoubleDouble h = fast_two_sum(ah, p.hi);
  const double head_rest = h.lo + p.lo;
#else
  const DoubleDouble h = fast_two_sum(ah, bh * o.th_head);
  const double head_rest = h.lo + bh * o.th_tail;
#endif
  const double low = (head_rest + (al + (bl * o.t1 + bh * o.tl))) + ((bh + bl) * o.ps + (ah + al) * o.pc);
  const DoubleDouble v = fast_two_sum(h.hi, low);
  return {v, 0x1.2p-68 * std::fabs(ah) + o.err_a};
}

// sin(z + k pi/2) = (-1)^(k/2) sin z for k even and (-1)^((k-1)/2) cos z for k
// odd, with sin z = sign(z) sin |z| and cos z = cos |z|: the sign bit of the
// result, given the one it gets from outside.
[[gnu::always_inline]] inline u64 sine_sign(u64 sign, int k, u64 z_negative) {
  const auto q = static_cast<u64>(k);
  return (sign ^ (q >> 1) ^ (z_negative & ~q)) & 1;  // z's sign only for k even
}

// out with the sign bit flipped when `flip` is 1.
[[gnu::always_inline]] inline double with_sign(double out, u64 flip) {
  return ieee754::from_bits(ieee754::to_bits(out) ^ (flip << 63));
}

// --- middle tier -----------------------------------------------------------------

// The bounds of trig_middle.h (2^-147.3 for sine_of_triple, with td_divide's 2^-150
// on top of two of them for the quotient), relative to the result's high part,
// and given with room to the rounding test.
constexpr double middle_sine_bound = 0x1p-140;
constexpr double middle_tan_bound = 0x1p-139;

// sin x or cos x (odd = 0 or 1, the sign of x in `sign` for a sine) by the middle
// tier.
[[gnu::noinline]] bool sine_middle(double x, u64 sign, int odd, double& out) {
  const trig::MiddleReduced r = trig::reduce_middle(std::fabs(x));
  const int k = r.quadrant + odd;
  const TripleDouble v = trig::sine_of_triple(trig::offset_triple(r.a), k & 1);
  if (!round_close(v, middle_sine_bound * std::fabs(v.hi), out)) return false;
  out = with_sign(out, sine_sign(sign, k, r.z_negative));
  return true;
}

// tan x by the middle tier: sin |z| / cos |z|, or cos |z| / sin |z| for k odd,
// its sign as the fast path's.
[[gnu::noinline]] bool tangent_middle(double x, double& out) {
  const trig::MiddleReduced r = trig::reduce_middle(std::fabs(x));
  const int odd = r.quadrant & 1;
  const trig::MiddleOffset o = trig::offset_triple(r.a);
  const TripleDouble q = trig::td_divide(trig::sine_of_triple(o, odd), trig::sine_of_triple(o, 1 - odd));
  if (!round_close(q, middle_tan_bound * std::fabs(q.hi), out)) return false;
  const u64 flip = ((ieee754::to_bits(x) >> 63) ^ r.z_negative ^ static_cast<u64>(odd)) & 1;
  out = with_sign(out, flip);
  return true;
}

// The rest of each routine after its fast path: the middle tier, then the balls.
[[gnu::noinline]] double sin_rest(double x) {
  double out;
  if (sine_middle(x, ieee754::to_bits(x) >> 63, 0, out)) return out;
  return accurate::sin(x);
}

[[gnu::noinline]] double cos_rest(double x) {
  double out;
  if (sine_middle(x, 0, 1, out)) return out;
  return accurate::cos(x);
}

[[gnu::noinline]] double tan_rest(double x) {
  double out;
  if (tangent_middle(x, out)) return out;
  return accurate::tan(x);
}

}  // namespace

namespace CALC_FORM {

bool sin_middle(double x, double& out) { return sine_middle(x, ieee754::to_bits(x) >> 63, 0, out); }
bool cos_middle(double x, double& out) { return sine_middle(x, 0, 1, out); }
bool tan_middle(double x, double& out) { return tangent_middle(x, out); }

double sin(double x) {
  const u64 bits = ieee754::to_bits(x);
  const u64 magnitude = bits & ~sign_bit;
  if (magnitude < sin_tiny) return x;
  if (magnitude >= exponent_bits) return not_finite(bits);
  const Reduced r = reduce(ieee754::from_bits(magnitude));
  const Offset o = offset_of(r.a, r.b);
  const Value s = sine_at(o, r.k & 1);
  double out;
  if (round_surely(s.v, s.err, out)) return with_sign(out, sine_sign(bits >> 63, r.k, r.z_negative));
  return sin_rest(x);
}

double cos(double x) {
  const u64 bits = ieee754::to_bits(x);
  const u64 magnitude = bits & ~sign_bit;
  if (magnitude < cos_tiny) return 1.0;
  if (magnitude >= exponent_bits) return not_finite(bits);
  const Reduced r = reduce(ieee754::from_bits(magnitude));
  const Offset o = offset_of(r.a, r.b);
  const Value c = sine_at(o, (r.k + 1) & 1);
  double out;
  if (round_surely(c.v, c.err, out)) return with_sign(out, sine_sign(0, r.k + 1, r.z_negative));
  return cos_rest(x);
}

// tan = N / D with N and D the sine and cosine of |z| (or the cosine and the
// sine for k odd) from the same offset, within eN and eD of their values;
// N / D is within (eN + |N/D| eD) / |D| (1 + 2^-50) of the exact tangent. The
// quotient: with i = 1/D_hi rounded, q0 = N_hi i is within 4u of N / D; q0 D_hi
// is exact by two_product and N_hi minus its high part exact by Sterbenz's
// lemma, the remainder r = N - q0 D comes in three roundings, and q1 = r i:
// q0 + q1 is within 30u^2 of N / D and 2^-100 |q0| (tests/gappa/tan_quotient.g).
double tan(double x) {
  const u64 bits = ieee754::to_bits(x);
  const u64 magnitude = bits & ~sign_bit;
  if (magnitude < tan_tiny) return x;
  if (magnitude >= exponent_bits) return not_finite(bits);
  const Reduced r = reduce(ieee754::from_bits(magnitude));
  const Offset o = offset_of(r.a, r.b);
  const int odd = r.k & 1;
  const Value n = sine_at(o, odd);
  const Value d = sine_at(o, 1 - odd);
  const double inverse = 1.0 / d.v.hi;
  const double q0 = n.v.hi * inverse;
  const DoubleDouble p = two_product(q0, d.v.hi);
  const double rest = (((n.v.hi - p.hi) - p.lo) + n.v.lo) - q0 * d.v.lo;
  const DoubleDouble q = fast_two_sum(q0, rest * inverse);
  const double size = std::fabs(q0);
  const double err = (n.err + size * d.err) * inverse * (1.0 + 0x1p-20) + size * 0x1p-100;
  double out;
  // tan z = sign(z) sin |z| / cos |z|, and -1 / tan z for k odd.
  const u64 flip = ((bits >> 63) ^ r.z_negative ^ static_cast<u64>(odd)) & 1;
  if (round_surely(q, err, out)) return with_sign(out, flip);
  return tan_rest(x);
}

}  // namespace CALC_FORM
}  // namespace calc::numeric::elementary
