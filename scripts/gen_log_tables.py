#!/usr/bin/env python3
"""Writes numeric/log_tables.h and numeric/log_tables.cpp: what the logarithm's
triple-double tier (log_triple in numeric/log_core.h) adds to the tables of the fast
paths (scripts/gen_exp_log_tables.py, whose reduction factors r1 and r2 it shares).
Run from the top of the tree:
    python3 scripts/gen_log_tables.py h > numeric/log_tables.h
    python3 scripts/gen_log_tables.py cpp > numeric/log_tables.cpp

-log r of each factor is stored by the fast paths' tables as hi (a multiple of
2^-42) + lo (the double nearest the rest); this adds low, the double nearest what
is left, so that hi + lo + low is within 2^-149 of -log r. ln 2 gets the same third
part, 1 / ln 10 a triple-double, and log(1 + z) / z the coefficients of its Taylor
polynomial, the first ones as double-doubles. Every claim the C++ comments make of
these numbers is checked here with exact rational arithmetic.

The fast path's polynomial is Sollya's (/usr/bin/sollya, run as a subprocess):
fpminimax's doubles for g(z) = log(1 + z) - z + z^2/2 by c3 z^3 + ... + c8 z^8 over
the first reduction's range of z, and supnorm's certified bound on the relative
error, written beside them.
"""

import math
import shutil
import subprocess
import sys
from fractions import Fraction

import gen_exp_log_tables as base

P = base.P
fixed = base.fixed
nearest = base.nearest


def third_part(v, hi, lo):
    """The double nearest fixed-point v - hi - lo, and the bound left over."""
    rest = fixed(v) - Fraction(hi) - Fraction(lo)
    low = nearest(rest)
    return low, abs(rest - Fraction(low))


def minus_log_parts(r):
    v = -base.ln_fixed(r)
    hi, lo = base.split_at(v, 42)
    low, left = third_part(v, hi, lo)
    return hi, lo, low, left


# The factors are the fast paths' own: their hi and lo parts must be the entries
# of log_first and log_second.
FIRST = [minus_log_parts(r) for r in base.R1]
SECOND = [minus_log_parts(base.R2[j]) for j in range(-base.SECOND_HALF, base.SECOND_HALF + 1)]
for ours, theirs in zip(FIRST, base.FIRST):
    assert ours[:2] == theirs[1:3]
for ours, theirs in zip(SECOND, base.SECOND):
    assert ours[:2] == theirs[1:3]
TABLE_LEFT = max(left for *_, left in FIRST + SECOND)
TABLE_LOW = max(abs(low) for _, _, low, _ in FIRST + SECOND)
# The bounds log_triple's analysis takes: |low| <= 2^-96, the rest <= 2^-149.
assert TABLE_LOW <= 2.0 ** -96 and TABLE_LEFT <= Fraction(1, 1 << 149)
assert max(abs(lo) for _, lo, _, _ in FIRST + SECOND) <= 2.0 ** -43

LN2_LOW, LN2_LEFT = third_part(base.LN2, base.LN2_HI, base.LN2_LO)
assert abs(LN2_LOW) <= 2.0 ** -97 and LN2_LEFT <= Fraction(1, 1 << 150)
assert abs(base.LN2_LO) <= 2.0 ** -44

# 1 / ln 10 as a triple-double, within 2^-160 of itself relative.
INV_LN10 = (base.ONE << P) // base.LN10
INV_LN10_HI = nearest(fixed(INV_LN10))
INV_LN10_MI = nearest(fixed(INV_LN10) - Fraction(INV_LN10_HI))
INV_LN10_LO, INV_LN10_LEFT = third_part(INV_LN10, INV_LN10_HI, INV_LN10_MI)
assert (INV_LN10_HI, INV_LN10_MI) == base.INV_LN10
assert INV_LN10_LEFT <= Fraction(1, 1 << 160) * fixed(INV_LN10)

# log(1 + z) = z (1 - z/2 + z^2 P(z)), P(z) = sum over n = 3..10 of c_n z^(n-3) with
# c_n = (-1)^(n+1) / n: c3..c6 as double-doubles (within 2^-106 |c_n| relative: the
# nearest double and the double nearest the rest), c7..c10 as the nearest doubles.
DD_DEGREES = range(3, 7)
D_DEGREES = range(7, 11)


def coefficient(n):
    return Fraction((-1) ** (n + 1), n)


COEFFICIENTS_DD = []
for n in DD_DEGREES:
    c = coefficient(n)
    hi = nearest(c)
    lo = nearest(c - Fraction(hi))
    assert abs(c - Fraction(hi) - Fraction(lo)) <= abs(c) * Fraction(1, 1 << 106)
    COEFFICIENTS_DD.append((n, hi, lo))
COEFFICIENTS_D = [(n, nearest(coefficient(n))) for n in D_DEGREES]

# |z2| (the reduced argument after both factors) and the Taylor remainder of P:
# sum over n >= 11 of |z|^(n-3) / n <= |z|^8 / 11 / (1 - |z|), below 2^-114.
Z2_MAX = base.Z2_MAX
assert Z2_MAX <= Fraction(1, 1 << 13) and float(Z2_MAX) <= 2.0 ** -13.82
assert float(Z2_MAX) ** 8 / 11 / (1 - float(Z2_MAX)) <= 2.0 ** -114


def hexf(x):
    return float(x).hex()

# --- the fast path's polynomial (Sollya) ---------------------------------------------

FAST_DEGREES = range(3, 9)
# The range of z1 as a double at or above Z1_MAX.
FAST_Z_MAX = float(base.Z1_MAX)
if Fraction(FAST_Z_MAX) < base.Z1_MAX:
    FAST_Z_MAX = math.nextafter(FAST_Z_MAX, 1.0)
FAST_SOLLYA = f"""
prec = 300;
display = hexadecimal;
a = {FAST_Z_MAX.hex()};
I = [-a; a];
g = log1p(x) - x + x^2/2;
p = fpminimax(g, [|{", ".join(str(n) for n in FAST_DEGREES)}|], [|D...|], I, floating, relative);
for k from {FAST_DEGREES[0]} to {FAST_DEGREES[-1]} do print("coefficient", coeff(p, k));
s = supnorm(p, g, I, relative, 2^-24);
print("bound", sup(s));
quit;
"""


def run_sollya(script):
    sollya = shutil.which("sollya")
    if sollya is None:
        sys.exit("gen_log_tables.py: sollya not found")
    done = subprocess.run([sollya, "--warnonstderr"], input=script, capture_output=True, text=True, check=True)
    return [line.split() for line in done.stdout.splitlines() if line.strip()]


def hex_fraction(text):
    """A Fraction from Sollya's hexadecimal display (0x1.8p-3, or 0x1p-2)."""
    return Fraction(float.fromhex(text))


FAST_COEFFICIENTS = []
FAST_BOUND = None
for words in run_sollya(FAST_SOLLYA):
    if words[0] == "coefficient":
        FAST_COEFFICIENTS.append(float.fromhex(words[1]))
    elif words[0] == "bound":
        FAST_BOUND = float.fromhex(words[1])
assert len(FAST_COEFFICIENTS) == len(FAST_DEGREES) and FAST_BOUND is not None
# The analysis beside log_fast takes |p(z) - g(z)| <= 2^-53.9 |g(z)| and |p(z)| <=
# 0.3344 |z|^3 (so |g(z)| <= 0.3344 |z|^3 too: |g| <= |z|^3 / 3 + |z|^4 / 4 / (1 - |z|)).
assert FAST_BOUND <= 2.0 ** -53.9
assert FAST_Z_MAX <= 2.0 ** -8.4169 and abs(FAST_COEFFICIENTS[0] - 1 / 3) < 2.0 ** -40
assert float(Fraction(1, 3) + Fraction(FAST_Z_MAX) / 4 / (1 - Fraction(FAST_Z_MAX))) <= 0.3344



def emit_header():
    out = []
    w = out.append
    w("// numeric/log_tables.h, written by scripts/gen_log_tables.py: the fast")
    w("// logarithm's polynomial, and what the logarithm's triple-double tier adds to")
    w("// the fast paths' tables (numeric/exp_log_tables.h).")
    w("#pragma once")
    w("")
    w('#include "numeric/triple_double.h"')
    w("")
    w("namespace calc::numeric::exp_log {")
    w("")
    w("/// The third parts of -log r1 (log_first) and -log r2 (log_second): hi + lo +")
    w("/// low is within 2^-149 of -log r, and |low| <= 2^-96.")
    w(f"extern const double log_first_low[{len(FIRST)}];")
    w(f"extern const double log_second_low[{len(SECOND)}];")
    w("")
    w("/// ln 2 = ln2_hi + ln2_lo + ln2_low within 2^-150, |ln2_low| <= 2^-97.")
    w(f"inline constexpr double ln2_low = {hexf(LN2_LOW)};")
    w("")
    w("/// 1 / ln 10 as a triple-double, within 2^-160 of itself relative.")
    w(f"inline constexpr TripleDouble inverse_ln10_triple = {{{hexf(INV_LN10_HI)}, "
      f"{hexf(INV_LN10_MI)}, {hexf(INV_LN10_LO)}}};")
    w("")
    w("/// Taylor's coefficients (-1)^(n+1) / n of log(1 + z), n = 3..10: the first four")
    w("/// as double-doubles within 2^-106 of themselves relative, the others the nearest")
    w("/// doubles.")
    for n, hi, lo in COEFFICIENTS_DD:
        w(f"inline constexpr double log_triple_c{n}_hi = {hexf(hi)};")
        w(f"inline constexpr double log_triple_c{n}_lo = {hexf(lo)};")
    for n, c in COEFFICIENTS_D:
        w(f"inline constexpr double log_triple_c{n} = {hexf(c)};")
    w("")
    w("/// log_fast's polynomial: c3 z^3 + ... + c8 z^8 is within")
    w(f"/// {FAST_BOUND.hex()} (2^{math.log2(FAST_BOUND):.3f}) of log(1 + z) - z + z^2/2 relative,")
    w(f"/// for |z| <= {FAST_Z_MAX.hex()} (Sollya's fpminimax and supnorm).")
    for n, c in zip(FAST_DEGREES, FAST_COEFFICIENTS):
        w(f"inline constexpr double log_fast_c{n} = {hexf(c)};")
    w("")
    w("}  // namespace calc::numeric::exp_log")
    return "\n".join(out) + "\n"


def emit_source():
    out = []
    w = out.append
    w("// numeric/log_tables.cpp: the third parts of the logarithm's tables, written by")
    w("// scripts/gen_log_tables.py (logarithms in 320-bit fixed point, rounded to")
    w("// doubles).")
    w('#include "numeric/log_tables.h"')
    w("")
    w("namespace calc::numeric::exp_log {")
    w("")
    for name, rows in (("log_first_low", FIRST), ("log_second_low", SECOND)):
        w(f"const double {name}[{len(rows)}] = {{")
        for i in range(0, len(rows), 4):
            w("    " + " ".join(f"{hexf(low)}," for _, _, low, _ in rows[i:i + 4]))
        w("};")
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
        sys.exit("usage: gen_log_tables.py h|cpp")


if __name__ == "__main__":
    main()
