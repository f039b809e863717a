#!/usr/bin/env python3
"""Writes numeric/exp_tables.h and numeric/exp_tables.cpp: the fast path's minimax
polynomial (numeric/exp_core.h) and the tables and constants of the exponential's
triple-double tier (numeric/exp_middle.h), computed here with Python's integers and
fractions and, for the polynomial, Sollya (/usr/bin/sollya: fpminimax for the
coefficients, supnorm for a certified bound on the approximation error). Run from
the top of the tree:
    python3 scripts/gen_exp_tables.py h > numeric/exp_tables.h
    python3 scripts/gen_exp_tables.py cpp > numeric/exp_tables.cpp

The tier reduces t = k ln2/256 + r, looks 2^(j/256) up as a triple-double and sums
Taylor's series of exp(r) to r^10. Every property the C++ code relies on (the bit
count of the step's high part, the accuracy of each rounded constant) is checked
here with exact rational arithmetic.
"""

import math
import subprocess
import sys
from fractions import Fraction

P = 400  # fraction bits of the fixed-point values
ONE = 1 << P


def atanh_fixed(q):
    """atanh(q) * 2^P for a Fraction 0 <= q <= 1/4, within a few hundred units."""
    x = (q.numerator << P) // q.denominator
    x2 = (x * x) >> P
    total, term, k = 0, x, 1
    while term != 0:
        total += term // k
        term = (term * x2) >> P
        k += 2
    return total


LN2 = 2 * atanh_fixed(Fraction(1, 3))


def exp_fixed(a):
    """exp(a / 2^P) * 2^P for a fixed-point 0 <= a < 2^P."""
    total, term, n = ONE, ONE, 1
    while term != 0:
        term = (term * a >> P) // n
        total += term
        n += 1
    return total


def significant_bits(q):
    """The number of significant bits of a nonzero dyadic rational q."""
    q = abs(q)
    n, d = q.numerator, q.denominator
    assert d & (d - 1) == 0, "not dyadic"
    while n % 2 == 0:
        n //= 2
    return n.bit_length()


def doubles(q, count):
    """q (a Fraction) as `count` doubles, each the nearest to what the ones before
    leave (Python's division of integers rounds correctly), and the rest."""
    parts = []
    for _ in range(count):
        d = float(q)
        parts.append(d)
        q -= Fraction(d)
    return parts, q


def log2_abs(q):
    return math.log2(abs(float(q))) if q != 0 else -math.inf


# --- 2^(j/256) as triple-doubles --------------------------------------------------

STEPS = 256
TABLE = []
TABLE_WORST = -math.inf  # the largest |2^(j/256) - (hi + mi + lo)| relative, as a power of two
for j in range(STEPS):
    exact = Fraction(exp_fixed(j * LN2 // STEPS), ONE)
    parts, rest = doubles(exact, 3)
    TABLE.append(parts)
    # The fixed point's own error (a few hundred units of 2^-400) is far below this.
    if rest:
        TABLE_WORST = max(TABLE_WORST, log2_abs(rest / exact))
assert TABLE_WORST < -158

# --- ln 2 / 256 in three parts ----------------------------------------------------

STEP = Fraction(LN2, ONE * STEPS)
# The high part, a multiple of 2^-42 below 2^-8.5: 34 significant bits, so that k
# times it is exact for |k| < 2^19.
STEP_HI = Fraction(round(STEP * (1 << 42)), 1 << 42)
assert significant_bits(STEP_HI) <= 34
(STEP_MI, STEP_LO), STEP_REST = doubles(STEP - STEP_HI, 2)
assert abs(Fraction(STEP_MI)) < Fraction(1, 1 << 43)
assert abs(Fraction(STEP_LO)) < Fraction(1, 1 << 96)
STEP_REST_LOG2 = log2_abs(STEP_REST)
assert STEP_REST_LOG2 < -150
INVERSE_STEP = float(1 / STEP)

# --- Taylor's coefficients 1/n! ------------------------------------------------------

DOUBLE_DOUBLE_TERMS = range(3, 7)
DOUBLE_TERMS = range(7, 11)
COEFFICIENTS = {}
for n in DOUBLE_DOUBLE_TERMS:
    exact = Fraction(1, math.factorial(n))
    (hi, lo), rest = doubles(exact, 2)
    assert abs(rest) <= exact * Fraction(1, 1 << 106)
    COEFFICIENTS[n] = (hi, lo)
for n in DOUBLE_TERMS:
    exact = Fraction(1, math.factorial(n))
    (d,), rest = doubles(exact, 1)
    assert abs(rest) <= exact * Fraction(1, 1 << 53)
    COEFFICIENTS[n] = (d,)


# --- the fast path's polynomial ---------------------------------------------------

# exp(r) - 1 - r ~ c2 r^2 + c3 r^3 + c4 r^4 + c5 r^5 for |r| <= 2^-9.528 (the fast
# path's reduced argument, half a step of ln2/256 with room for the rounding of k and
# a low part), each coefficient a double: Sollya's fpminimax, and supnorm's enclosure
# of the absolute error. Sollya prints every double in hexadecimal, exactly.
FAST_BOUND_LOG2 = -9.528
FAST_DEGREES = (2, 3, 4, 5)
SOLLYA_SCRIPT = f"""
a = 2^({FAST_BOUND_LOG2});
g = exp(x) - 1 - x;
p = fpminimax(g, [|{", ".join(map(str, FAST_DEGREES))}|], [|{", ".join("D" for _ in FAST_DEGREES)}|], [-a; a], floating, absolute);
e = supnorm(p, g, [-a; a], absolute, 2^-20);
display = hexadecimal;
{"".join(f"print(coeff(p, {n}));" for n in FAST_DEGREES)}
print(sup(e));
quit;
"""


def sollya(script):
    """The lines Sollya prints for the script (its banner line dropped)."""
    done = subprocess.run(["sollya", "--flush"], input=script, capture_output=True, text=True, check=True)
    lines = [line.strip() for line in done.stdout.splitlines()]
    return [line for line in lines if line and not line.startswith("Display mode")]


def from_hex(text):
    """A number Sollya printed in hexadecimal (0x1.8p-3, possibly with more digits
    than a double has) as a Fraction."""
    sign = -1 if text.startswith("-") else 1
    text = text.lstrip("-")
    mantissa, exponent = text[2:].split("p")
    whole, _, fraction = mantissa.partition(".")
    value = Fraction(int(whole + fraction, 16), 16 ** len(fraction))
    return sign * value * Fraction(2) ** int(exponent)


FAST_LINES = sollya(SOLLYA_SCRIPT)
assert len(FAST_LINES) == len(FAST_DEGREES) + 1, FAST_LINES
FAST_COEFFICIENTS = [from_hex(line) for line in FAST_LINES[:-1]]
for c in FAST_COEFFICIENTS:
    assert Fraction(float(c)) == c, "not a double"
FAST_ERROR = from_hex(FAST_LINES[-1])
FAST_ERROR_LOG2 = math.log2(float(FAST_ERROR))
# numeric/exp_core.h counts on this bound in exp_error's sum.
assert FAST_ERROR < Fraction(2) ** -71.3


def hexf(x):
    return float(x).hex()


def emit_header():
    out = []
    w = out.append
    w("// numeric/exp_tables.h: the tables and constants of the exponential's")
    w("// triple-double tier (numeric/exp_middle.h), written by scripts/gen_exp_tables.py.")
    w("#pragma once")
    w("")
    w('#include "numeric/triple_double.h"')
    w("")
    w("namespace calc::numeric::exp_log {")
    w("")
    w("/// The fast path's polynomial: c2 r^2 + c3 r^3 + c4 r^4 + c5 r^5 is within")
    w(f"/// 2^{FAST_ERROR_LOG2:.2f} of exp(r) - 1 - r for |r| <= 2^{FAST_BOUND_LOG2} (Sollya's fpminimax and")
    w("/// supnorm).")
    for n, c in zip(FAST_DEGREES, FAST_COEFFICIENTS):
        w(f"inline constexpr double exp_fast_c{n} = {hexf(c)};")
    w("")
    w("/// 2^(j/256) for j in [0, 256) as triple-doubles, each part the double nearest")
    w(f"/// what the ones before leave: within 2^{TABLE_WORST:.1f} of 2^(j/256) relative.")
    w(f"extern const TripleDouble exp_triple_table[{STEPS}];")
    w("")
    w("/// 256 / ln 2, and ln 2 / 256 = step_hi + step_mi + step_lo within")
    w(f"/// 2^{STEP_REST_LOG2:.1f}: step_hi a multiple of 2^-42 of 34 significant bits (k step_hi")
    w("/// is exact for |k| < 2^19), |step_mi| < 2^-43, |step_lo| < 2^-96.")
    w(f"inline constexpr double exp_triple_inverse_step = {hexf(INVERSE_STEP)};")
    w(f"inline constexpr double exp_triple_step_hi = {hexf(STEP_HI)};")
    w(f"inline constexpr double exp_triple_step_mi = {hexf(STEP_MI)};")
    w(f"inline constexpr double exp_triple_step_lo = {hexf(STEP_LO)};")
    w("")
    w("/// Taylor's coefficients 1/n! of exp: n = 3..6 as double-doubles within 2^-106")
    w("/// of themselves relative, n = 7..10 the nearest doubles.")
    for n in DOUBLE_DOUBLE_TERMS:
        hi, lo = COEFFICIENTS[n]
        w(f"inline constexpr double exp_triple_c{n}_hi = {hexf(hi)};")
        w(f"inline constexpr double exp_triple_c{n}_lo = {hexf(lo)};")
    for n in DOUBLE_TERMS:
        w(f"inline constexpr double exp_triple_c{n} = {hexf(COEFFICIENTS[n][0])};")
    w("")
    w("}  // namespace calc::numeric::exp_log")
    return "\n".join(out) + "\n"


def emit_source():
    out = []
    w = out.append
    w("// numeric/exp_tables.cpp: the tables of the exponential's triple-double tier,")
    w("// written by scripts/gen_exp_tables.py (exponentials in 400-bit fixed point,")
    w("// rounded to triple-doubles).")
    w('#include "numeric/exp_tables.h"')
    w("")
    w("namespace calc::numeric::exp_log {")
    w("")
    w("// clang-format off")
    w(f"const TripleDouble exp_triple_table[{STEPS}] = {{")
    for hi, mi, lo in TABLE:
        w(f"    {{{hexf(hi)}, {hexf(mi)}, {hexf(lo)}}},")
    w("};")
    w("// clang-format on")
    w("")
    w("}  // namespace calc::numeric::exp_log")
    return "\n".join(out) + "\n"


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else ""
    if what == "h":
        sys.stdout.write(emit_header())
    elif what == "cpp":
        sys.stdout.write(emit_source())
    else:
        sys.exit("usage: gen_exp_tables.py h|cpp")


if __name__ == "__main__":
    main()
