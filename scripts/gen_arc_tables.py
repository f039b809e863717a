#!/usr/bin/env python3
"""Writes numeric/arc_tables.cpp: the tables of the fast paths of atan, asin and
acos (numeric/elementary_arc.cpp).

Each table row holds the Taylor expansion of f (atan or asin) at c = j/256:
the bases f(c) and pi/2 - f(c) (for asin also pi/2 + f(c) and pi/2 - 2 f(c)) as
double-doubles (hi the double nearest, lo the double nearest the rest), f'(c) as
a 26-bit high part and the rest, the coefficients a_2 .. a_N of h^2 .. h^N each
rounded to nearest, and two bounds for the fast path, which takes the higher
terms a_2 h^2 + ... + a_N h^N at a double h (their value T(h) from the rounded
coefficients, in the order numeric/elementary_arc.cpp uses) and the linear term
f'(c) h from the slope's two parts:
- g, for |h| <= ETA: the error of T(h) and of the linear term is below g |h|.
  Every double operation rounds with a relative error at most u = 2^-53 and the
  evaluation is a tree of sums and products, so T(h) is sum_k a_k h^k (1 + d_k)
  with 1 + d_k a product of n_k factors 1 + delta (the coefficient's rounding and
  each operation the term passes through, the final addition into the low part
  included), |d_k| <= n_k u (1 + 2^-40); the truncated series adds
  |sum_{k>N} a_k h^k|; each |h|^k is at most |h| ETA^(k-1). The linear term's
  roundings are listed in bounds().
- g_split, for h the double nearest h1 + l, a double h1 with |h1| <= ETA and
  |l| <= LOW (the low part of a double-double argument): the same with
  ETA + LOW, and the higher terms' change from h1 + l to h, at most
  u |h| sum_k k |a_k| (ETA + LOW)^(k-1).

Taylor coefficients: atan' = 1/(1 + x^2) and asin' = (1 - x^2)^(-1/2) at c have
rational coefficients (times 1/sqrt(1 - c^2) for asin) by the recurrences
below; f(c) comes from Euler's series for atan in fixed point with FRACTION bits,
asin(c) = atan(c / sqrt(1 - c^2)). Past degree TERMS the coefficients are bounded
by |a_k| <= 1/k (atan: atan' is the imaginary part of 1/(x - i), whose
coefficients at c are at most (1 + c^2)^(-k/2)) and |a_k| <= (1 - c)^(1-k) /
sqrt(1 - c^2) (asin: the product of the majorants of (1 - x)^(-1/2) and
(1 + x)^(-1/2)).
Run from the top of the tree:
    python3 scripts/gen_arc_tables.py > numeric/arc_tables.cpp
"""

import math
from fractions import Fraction

FRACTION = 320   # fixed-point fraction bits: far beyond the 106 bits kept
STEPS = 256      # the rows' centres are j / STEPS
ETA = Fraction(1, 2 * STEPS)  # the largest |h|
LOW = Fraction(1, 2**52)      # the largest |t.lo|
U = Fraction(1, 2**53)
TERMS = 60       # coefficients computed exactly for the bounds

# n_k, the roundings each term a_k h^k meets in elementary_arc.cpp's evaluation
# of the degree-8 polynomials.
ROUNDINGS = {2: 5, 3: 9, 4: 10, 5: 11, 6: 12, 7: 12, 8: 13}
DEGREE = 8


def atan_fixed(x):
    """atan(x) * 2^FRACTION for a fixed-point 0 <= x <= 2^FRACTION (x <= 1).

    Euler's series atan(x) = x/(1+x^2) * sum_n a_n with a_0 = 1 and
    a_(n+1) = a_n * (2n+2)/(2n+3) * x^2/(1+x^2), the ratio at most 1/2.
    """
    one = 1 << FRACTION
    if x == 0:
        return 0
    x2 = x * x >> FRACTION
    den = one + x2
    term = x * one // den
    total, n = 0, 0
    while term:
        total += term
        term = term * (2 * n + 2) * x2 // ((2 * n + 3) * den)
        n += 1
    return total


def pi_fixed():
    """pi * 2^FRACTION by Machin's formula, 16 atan(1/5) - 4 atan(1/239)."""
    def atan_inverse(n):
        total, term, k, sign = 0, (1 << FRACTION) // n, 1, 1
        while term:
            total += sign * (term // k)
            term //= n * n
            k += 2
            sign = -sign
        return total
    return 16 * atan_inverse(5) - 4 * atan_inverse(239)


def atan_row(c):
    """atan(c) in fixed point and the exact a_1 .. a_TERMS at c."""
    value = atan_fixed(c.numerator * (1 << FRACTION) // c.denominator)
    # b_k, the coefficients of 1/(A + B h + h^2), A = 1 + c^2, B = 2c.
    a_, b_ = 1 + c * c, 2 * c
    b = [1 / a_, -b_ / a_ ** 2]
    for k in range(2, TERMS):
        b.append(-(b_ * b[k - 1] + b[k - 2]) / a_)
    return value, [None] + [b[k] / (k + 1) for k in range(TERMS)]


def asin_row(c):
    """asin(c) in fixed point and a_1 .. a_TERMS at c, the irrational factor
    1/sqrt(1 - c^2) taken in fixed point."""
    one = 1 << FRACTION
    a_ = 1 - c * c
    # 1/sqrt(A) * 2^FRACTION, rounded down within a unit.
    inv_root = math.isqrt((one * one * a_.denominator) // a_.numerator)
    ratio = c.numerator * inv_root // c.denominator  # c / sqrt(1 - c^2) <= 1
    value = atan_fixed(ratio)
    # (1 - x^2) g' = x g for g = asin': b_(k+1) = ((2k+1) c b_k + k b_(k-1)) / (A (k+1)),
    # b_0 = 1 (the factor 1/sqrt(A) is applied afterwards).
    beta = [Fraction(1), c / a_]
    for k in range(1, TERMS):
        beta.append(((2 * k + 1) * c * beta[k] + k * beta[k - 1]) / (a_ * (k + 1)))
    root = Fraction(inv_root, one)
    return value, [None] + [beta[k] * root / (k + 1) for k in range(TERMS)]


def crude(kind, k):
    """An upper bound on |a_k| from the majorants in the docstring: 1/k for atan,
    and for asin with c <= 1/2, (1 - c)^(1-k) / sqrt(1 - c^2) <= 2^(k-1) * 1.16."""
    if kind == "atan":
        return Fraction(1, k)
    return Fraction(2) ** k


def round_bits(x, bits):
    """x rounded to nearest (ties away) with `bits` significant bits, as a float."""
    e = math.floor(math.log2(x))
    scale = Fraction(2) ** (bits - 1 - e)
    return float(Fraction(math.floor(x * scale + Fraction(1, 2))) / scale)


def round_up(x):
    f = float(x)
    return f if Fraction(f) >= x else math.nextafter(f, math.inf)


def bounds(kind, a, degree, slope_rest):
    """(g, g_split) for a row, as in the docstring."""
    counts = ROUNDINGS
    # The exact a_k differ from the fixed-point ones (asin) by below 2^-300 each.
    slack = Fraction(1, 2**300)
    mag = [None, None] + [abs(a[k]) + slack for k in range(2, TERMS)]
    growth = 1 + Fraction(1, 2**40)
    margin = 1 + Fraction(1, 2**44)  # for the bound's own product and sum

    def core(eta):
        rounding = U * growth * sum(counts[k] * mag[k] * eta ** (k - 1) for k in range(2, degree + 1))
        # The linear term's: the slope's rest is within u |rest| of f'(c) - hi; of
        # hi h = hi h_hi + hi h_lo (both exact; h_hi is h with the low 27 bits of
        # its significand cleared, so |h_lo| < 2^-25 |h|) + rest h, the last
        # product rounds within u 2^-26 |a_1 h|, their sum within
        # u 1.5 2^-25 |a_1 h|, and the four additions that low part goes through
        # in the low parts' sum within u 1.5 2^-25 |a_1 h| each.
        linear = Fraction(1, 2**26) + 5 * Fraction(3, 2**26)
        rounding += U * abs(slope_rest) + U * linear * mag_1(a) * growth
        truncation = sum(mag[k] * eta ** (k - 1) for k in range(degree + 1, TERMS))
        # Past TERMS: sum_{k>=TERMS} crude_k eta^(k-1), below twice its first term.
        truncation += 2 * crude(kind, TERMS) * eta ** (TERMS - 1)
        return rounding + truncation

    g = core(ETA) * margin
    # h the double nearest h1 + l: |h| <= ETA + LOW, and the higher terms at h
    # against those at h1 + l, |h - (h1 + l)| <= u |h|.
    eta = ETA + LOW
    moved = U * growth * sum(k * mag[k] * eta ** (k - 1) for k in range(2, degree + 1))
    g_split = (core(eta) + moved) * margin * (1 + U)
    return round_up(g), round_up(g_split)


def mag_1(a):
    return abs(a[1]) * (1 + Fraction(1, 2**20))


def double_double(fixed):
    value = Fraction(fixed, 1 << FRACTION)
    hi = float(value)
    return hi, float(value - Fraction(hi))


def emit_table(name, kind, rows, degree, half_pi):
    """The rows; their bases are f(c) and pi/2 - f(c) for atan, and for asin also
    pi/2 + f(c) and pi/2 - 2 f(c)."""
    count = 2 if kind == "atan" else 4
    print(f"const std::array<ArcRow<{count}, {degree}>, {rows}> {name} = {{{{")
    worst = 0.0
    for j in range(rows):
        c = Fraction(j, STEPS)
        value, a = atan_row(c) if kind == "atan" else asin_row(c)
        bases = [value, half_pi - value, half_pi + value, half_pi - 2 * value][:count]
        # f'(c) = a_1 (atan's rational, asin's through the fixed-point root): a
        # high part of 26 bits, so that its products with halves of h are exact,
        # and the rest rounded to nearest.
        slope_hi = round_bits(a[1], 26)
        slope_lo = float(a[1] - Fraction(slope_hi))
        higher = [float(a[k]) for k in range(2, degree + 1)]
        g, g_split = bounds(kind, a, degree, Fraction(slope_lo))
        # The bound at |h| = ETA relative to the smallest |f| of the row, for the
        # report below.
        if j:
            f_low = math.atan(float(c - ETA)) if kind == "atan" else math.asin(float(c - ETA))
            worst = max(worst, g * float(ETA) / f_low)
        else:
            worst = max(worst, g)
        pairs = ", ".join("{%s, %s}" % tuple(x.hex() for x in double_double(b)) for b in bases)
        print(f"    {{{{{{{pairs}}}}},")
        print(f"     {{{slope_hi.hex()}, {slope_lo.hex()}}},")
        print("     {{" + ", ".join(x.hex() for x in higher) + "}},")
        print(f"     {g.hex()}, {g_split.hex()}}},  // {j}")
    print("}};")
    return worst


def triple(value):
    """A rational as a normalised triple-double, each part the double nearest the
    rest: within 2^-53 of the low part, below 2^-158 of the value."""
    hi = float(value)
    mi = float(value - Fraction(hi))
    lo = float(value - Fraction(hi) - Fraction(mi))
    return hi, mi, lo


def triple_text(value):
    return "{%s, %s, %s}" % tuple(x.hex() for x in triple(value))


def emit_middle(pi):
    """The middle tier's table, atan(j / STEPS) for j = 0..STEPS as triple-doubles,
    and its constants."""
    print(f"// atan(j / {STEPS}) for j = 0..{STEPS}, each as a triple-double.")
    print(f"const std::array<TripleDouble, {STEPS + 1}> arc_atan_triples = {{{{")
    for j in range(STEPS + 1):
        c = Fraction(j, STEPS)
        value = Fraction(atan_fixed(c.numerator * (1 << FRACTION) // c.denominator), 1 << FRACTION)
        print(f"    {triple_text(value)},  // {j}")
    print("}};")
    print()
    half_pi = Fraction(pi // 2, 1 << FRACTION)
    print(f"const TripleDouble arc_half_pi_triple = {triple_text(half_pi)};")
    print(f"const TripleDouble arc_pi_triple = {triple_text(2 * half_pi)};")
    print(f"const TripleDouble arc_third_triple = {triple_text(Fraction(1, 3))};")
    pairs = ", ".join("{%s, %s}" % tuple(x.hex() for x in triple(Fraction(1, k))[:2]) for k in (5, 7, 9))
    print(f"const std::array<DoubleDouble, 3> arc_odd_inverses = {{{{{pairs}}}}};")
    print(f"const std::array<double, 2> arc_odd_inverses_short = {{{{{float(Fraction(1, 11)).hex()}, "
          f"{float(Fraction(1, 13)).hex()}}}}};")


def main():
    print("// numeric/arc_tables.cpp: the tables of atan, asin and acos's fast paths,")
    print("// written by scripts/gen_arc_tables.py.")
    print('#include "numeric/arc_tables.h"')
    print()
    print("namespace calc::numeric {")
    print()
    pi = pi_fixed()
    print(f"// atan at j / {STEPS}, j = 0..{STEPS}.")
    worst_atan = emit_table("arc_atan_rows", "atan", STEPS + 1, DEGREE, pi // 2)
    print()
    print(f"// asin at j / {STEPS}, j = 0..{STEPS // 2}.")
    worst_asin = emit_table("arc_asin_rows", "asin", STEPS // 2 + 1, DEGREE, pi // 2)
    print()
    emit_middle(pi)
    print()
    print("}  // namespace calc::numeric")
    import sys
    print(f"largest g ETA / f: atan 2^{math.log2(worst_atan):.2f}, asin 2^{math.log2(worst_asin):.2f}",
          file=sys.stderr)


if __name__ == "__main__":
    main()
