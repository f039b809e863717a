#!/usr/bin/env python3
"""Writes numeric/exp_log_tables.h and numeric/exp_log_tables.cpp: the tables and
constants of the fast paths of exp, log, log10 and pow, computed here with Python's
integers and fractions. Run from the top of the tree:
    python3 scripts/gen_exp_log_tables.py h > numeric/exp_log_tables.h
    python3 scripts/gen_exp_log_tables.py cpp > numeric/exp_log_tables.cpp

The logarithm reduces x = 2^e m, m in [0.708, 1.416), by a first factor r1 from
m's top bits (log_first), so that z1 = m r1 - 1 is small and exact, then, for pow,
by a second factor r2 from z1 (log_second), so that z2 = m r1 r2 - 1 is smaller
still. The exponential takes x = k ln2/256 + r and looks 2^(j/256) up (exp2_table).
Every property the C++ code relies on (the sizes of r1 and r2 in bits, the bounds
on z1, z2 and r) is checked here with exact rational arithmetic, and the bounds
are written into the header for the error analyses.
"""

import math
import struct
import sys
from fractions import Fraction

P = 320  # fraction bits of the fixed-point values
ONE = 1 << P


def bits_to_double(b):
    return struct.unpack("<d", struct.pack("<Q", b))[0]


def nearest(q):
    """q (a Fraction) rounded to the nearest double; Python's int division rounds correctly."""
    return float(q)


def significant_bits(q):
    """The number of significant bits of a nonzero dyadic rational q."""
    q = abs(q)
    n, d = q.numerator, q.denominator
    assert d & (d - 1) == 0, "not dyadic"
    while n % 2 == 0:
        n //= 2
    return n.bit_length()


def atanh_fixed(q):
    """atanh(q) * 2^P for a Fraction |q| <= 1/4, within a few hundred units."""
    if q < 0:
        return -atanh_fixed(-q)
    x = (q.numerator << P) // q.denominator
    x2 = (x * x) >> P
    total, term, k = 0, x, 1
    while term != 0:
        total += term // k
        term = (term * x2) >> P
        k += 2
    return total


def ln_fixed(q):
    """ln(q) * 2^P for a Fraction q in [1/2, 2]: 2 atanh((q - 1) / (q + 1))."""
    return 2 * atanh_fixed((q - 1) / (q + 1))


LN2 = 2 * atanh_fixed(Fraction(1, 3))
LN10 = 3 * LN2 + 2 * atanh_fixed(Fraction(1, 9))


def exp_fixed(a):
    """exp(a / 2^P) * 2^P for a fixed-point 0 <= a < 2^P."""
    total, term, n = ONE, ONE, 1
    while term != 0:
        term = (term * a >> P) // n
        total += term
        n += 1
    return total


def fixed(v):
    return Fraction(v, ONE)


def split_at(v, grid_bits):
    """(hi, lo) for the fixed-point v: hi the nearest multiple of 2^-grid_bits, lo the
    double nearest the rest."""
    unit = P - grid_bits
    n = (v + (1 << (unit - 1))) >> unit
    hi = Fraction(n, 1 << grid_bits)
    lo = nearest(fixed(v) - hi)
    assert float(hi) == hi
    return float(hi), lo


def dd(v):
    """The double-double nearest the fixed-point v."""
    hi = nearest(fixed(v))
    lo = nearest(fixed(v) - Fraction(hi))
    return hi, lo


# --- the logarithm's first reduction ---------------------------------------------

LOG_BITS = 8
LOG_SIZE = 1 << LOG_BITS
LOG_CENTER = 149  # the index whose interval holds 1, in its middle
LOG_OFFSET = 0x3FF0000000000000 - (LOG_CENTER << 44) - (1 << 43)
# m = x's bits minus e << 52 lies in [offset, 2 offset); the index is the top 8
# fraction bits of (bits - offset).
assert 0x3FF0000000000000 - LOG_OFFSET == (LOG_CENTER << 44) + (1 << 43)


def first_interval(k):
    low = Fraction(bits_to_double(LOG_OFFSET + (k << 44)))
    high = Fraction(bits_to_double(LOG_OFFSET + ((k + 1) << 44) - 1))  # the last double in it
    return low, high


def choose_r1(k):
    """r1 for index k: 9 significant bits, a multiple of 2^-9 below 1 and of 2^-8
    above, with the largest |m r1 - 1| over the interval as small as it goes."""
    low, high = first_interval(k)
    if k == LOG_CENTER:
        return Fraction(1)
    assert high < 1 or low > 1
    grid = Fraction(1, 512) if low > 1 else Fraction(1, 256)
    ideal = 2 / (low + high)
    n = round(ideal / grid)
    best = None
    for c in range(n - 3, n + 4):
        r = c * grid
        worst = max(abs(low * r - 1), abs(high * r - 1))
        if best is None or worst < best[0]:
            best = (worst, r)
    return best[1]


R1 = [choose_r1(k) for k in range(LOG_SIZE)]
Z1_MAX = Fraction(0)
Z1_OVER_LOG = 0.0  # the largest |z1|^3 / |log x| at e = 0 outside the center
LOG_MIN_AWAY = 1.0  # the smallest |log m| over the intervals other than the center
for k, r in enumerate(R1):
    low, high = first_interval(k)
    worst = max(abs(low * r - 1), abs(high * r - 1))
    Z1_MAX = max(Z1_MAX, worst)
    assert significant_bits(r) <= 9
    # m r1 is a multiple of 2^-61: m of 2^-53 (below 1) or 2^-52, r1 of 2^-8 or 2^-9.
    unit = Fraction(1, 256) if r > 1 else Fraction(1, 512)
    assert (r / unit).denominator == 1
    if k != LOG_CENTER:
        away = min(abs(math.log(low)), abs(math.log(high)))
        LOG_MIN_AWAY = min(LOG_MIN_AWAY, away)
        Z1_OVER_LOG = max(Z1_OVER_LOG, float(worst) ** 3 / away)
# z1 exact in a double: a multiple of 2^-61 below 2^-8.
assert Z1_MAX < Fraction(1, 256)
# Outside the center, |-log r1| (its high part) is at least every |z1| of its
# interval, so that e ln2 - log r1 and z1 add by a fast two-sum even at e = 0.
LOG_R1_MIN = 1.0
for k, r in enumerate(R1):
    if k == LOG_CENTER:
        continue
    low, high = first_interval(k)
    hi = abs(split_at(-ln_fixed(r), 42)[0])
    assert hi >= max(abs(low * r - 1), abs(high * r - 1))
    LOG_R1_MIN = min(LOG_R1_MIN, hi)

# --- the logarithm's second reduction (pow) ----------------------------------------

SECOND_HALF = 32  # j = round(z1 2^13) in [-32, 32]
SECOND_STEP = Fraction(1, 1 << 13)
R2_GRID = Fraction(1, 1 << 14)
# z1 as the fast path sees it (m r1 rounded, then 1 subtracted) is within 2^-53 of z1.
Z1_SLACK = Fraction(1, 1 << 52)


def choose_r2(j):
    """r2 = 1 + t for z1 near j 2^-13: t a multiple of 2^-14, |(1 + z1) r2 - 1| as
    small as it goes over the z1 that round to j."""
    if j == 0:
        return Fraction(1)
    c = j * SECOND_STEP
    low = max(c - SECOND_STEP / 2 - Z1_SLACK, -Z1_MAX)
    high = min(c + SECOND_STEP / 2 + Z1_SLACK, Z1_MAX)
    ideal = 2 / (2 + low + high)
    n = round(ideal / R2_GRID)
    best = None
    for cand in range(n - 3, n + 4):
        r = cand * R2_GRID
        worst = max(abs((1 + low) * r - 1), abs((1 + high) * r - 1))
        if best is None or worst < best[0]:
            best = (worst, r)
    return best[1]


R2 = {j: choose_r2(j) for j in range(-SECOND_HALF, SECOND_HALF + 1)}
Z2_MAX = Fraction(0)
for j, r in R2.items():
    c = j * SECOND_STEP
    low = max(c - SECOND_STEP / 2 - Z1_SLACK, -Z1_MAX)
    high = min(c + SECOND_STEP / 2 + Z1_SLACK, Z1_MAX)
    if low > high:
        continue
    Z2_MAX = max(Z2_MAX, abs((1 + low) * r - 1), abs((1 + high) * r - 1))
    assert significant_bits(r) <= 15
assert abs(Z1_MAX * (1 << 13)) < SECOND_HALF
# r1 r2 has at most 24 significant bits, so m's top 29 bits times it are exact.
R12_BITS = max(significant_bits(r1 * r2) for r1 in R1 for r2 in R2.values())
assert R12_BITS <= 24

# --- the exponential ---------------------------------------------------------------

EXP_BITS = 8
EXP_SIZE = 1 << EXP_BITS


def exp2_entry(j):
    """2^(j/256) as top + rest: top the nearest multiple of 2^-25 (26 bits, so that
    its products with 26-bit numbers are exact), rest the double nearest the rest."""
    v = exp_fixed(j * LN2 >> EXP_BITS)
    top, rest = split_at(v, 25)
    assert significant_bits(Fraction(top)) <= 26 and abs(rest) <= 2.0 ** -26
    # |2^(j/256) - top - rest| <= half an ulp of rest <= 2^-80 <= 2^-80 2^(j/256)
    assert abs(fixed(v) - Fraction(top) - Fraction(rest)) <= Fraction(1, 1 << 80)
    return top, rest


EXP_TABLE = [exp2_entry(j) for j in range(EXP_SIZE)]
# ln2 / 256 in two parts: the first a multiple of 2^-42 (34 bits), so that k times it
# is exact for |k| < 2^19.
EXP_STEP_HI, EXP_STEP_LO = split_at(LN2 >> EXP_BITS, 42)
assert significant_bits(Fraction(EXP_STEP_HI)) <= 34
EXP_INV_STEP = nearest(Fraction(1 << EXP_BITS) / fixed(LN2))
# r = x - k ln2/256 with k the nearest integer to x 256/ln2 (computed in doubles):
# |r| at most half a step and a little.
R_MAX = fixed(LN2 >> (EXP_BITS + 1)) * (1 + Fraction(1, 1 << 30))

LN2_HI, LN2_LO = split_at(LN2, 42)
assert significant_bits(Fraction(LN2_HI)) <= 42
INV_LN10 = dd((ONE << P) // LN10)

# The entries of the logarithm's tables: r and -log r, the latter with its high
# part a multiple of 2^-42 (so that e ln2_hi and the high parts add exactly).
FIRST = [(float(r),) + split_at(-ln_fixed(r), 42) for r in R1]
SECOND = [(float(R2[j]),) + split_at(-ln_fixed(R2[j]), 42) for j in range(-SECOND_HALF, SECOND_HALF + 1)]
assert FIRST[LOG_CENTER] == (1.0, 0.0, 0.0) and SECOND[SECOND_HALF] == (1.0, 0.0, 0.0)
# In log_precise, big = e ln2_hi - (log r1)_hi - (log r2)_hi is 0 or at least every
# |z2| (|log x| >= 2^-10 off the center, and at the center |(log r2)_hi| >= 2^-13.1
# for j != 0), so big + z2 is a fast two-sum.
assert min(abs(hi) for _, hi, _ in SECOND if hi != 0) > float(Z2_MAX)
assert LOG_MIN_AWAY - 1.01 * float(Z2_MAX) > float(Z2_MAX)


def log2_of(q):
    return math.log2(float(q))


def hexf(x):
    return float(x).hex()


def emit_header():
    out = []
    w = out.append
    w("// numeric/exp_log_tables.h: the tables and constants of the fast paths of exp,")
    w("// log, log10 and pow, written by scripts/gen_exp_log_tables.py.")
    w("#pragma once")
    w("")
    w("#include <cstdint>")
    w("")
    w('#include "numeric/double_double.h"')
    w("")
    w("namespace calc::numeric::exp_log {")
    w("")
    w("/// A reduction factor r of the logarithm and -log r, the latter split into a")
    w("/// multiple of 2^-42 and the double nearest the rest.")
    w("struct LogStep {")
    w("  double r;")
    w("  double minus_log_hi;")
    w("  double minus_log_lo;")
    w("};")
    w("")
    w("/// x's bits minus e << 52 give m in [offset, 2 offset), offset 0.708; the top")
    w("/// 8 fraction bits of (x's bits - this) index log_first.")
    w(f"inline constexpr std::uint64_t log_offset = 0x{LOG_OFFSET:016X}u;")
    w(f"inline constexpr int log_index_bits = {LOG_BITS};")
    w("/// The index whose interval [1 - 2^-10, 1 + 2^-9) holds 1: r1 = 1, log r1 = 0.")
    w(f"inline constexpr int log_center = {LOG_CENTER};")
    w("/// r1 (9 significant bits: a multiple of 2^-9 when below 1, of 2^-8 above) for")
    w(f"/// each index. z1 = m r1 - 1 is a multiple of 2^-61 with |z1| <= 2^{log2_of(Z1_MAX):.4f},")
    w("/// so exact in a double. Outside the center, |log m| >= "
      f"2^{math.log2(LOG_MIN_AWAY):.4f} and")
    w(f"/// |z1|^3 / |log m| <= 2^{math.log2(Z1_OVER_LOG):.4f}; there |-log r1| >= "
      f"2^{math.log2(LOG_R1_MIN):.4f} and it is")
    w("/// at least every |z1| of its interval.")
    w(f"extern const LogStep log_first[{LOG_SIZE}];")
    w("")
    w("/// r2 = 1 + t (t a multiple of 2^-14) for j = round(z1 2^13) in [-32, 32], at")
    w("/// log_second[j + 32]; z1 may be off by 2^-52 when j is taken. r1 r2 has at most")
    w(f"/// {R12_BITS} significant bits and z2 = m r1 r2 - 1 has |z2| <= 2^{log2_of(Z2_MAX):.4f}.")
    w(f"inline constexpr int log_second_half = {SECOND_HALF};")
    w(f"extern const LogStep log_second[{2 * SECOND_HALF + 1}];")
    w("")
    w("/// 2^(j/256) = top + rest: top a multiple of 2^-25 (26 significant bits), rest")
    w("/// below 2^-26 and the sum within 2^-80 of 2^(j/256).")
    w("struct Exp2Step {")
    w("  double top;")
    w("  double rest;")
    w("};")
    w(f"extern const Exp2Step exp2_table[{EXP_SIZE}];")
    w("")
    w("/// ln 2 as a multiple of 2^-42 (42 significant bits: e ln2_hi is exact for")
    w("/// |e| < 2^11) and the double nearest the rest.")
    w(f"inline constexpr double ln2_hi = {hexf(LN2_HI)};")
    w(f"inline constexpr double ln2_lo = {hexf(LN2_LO)};")
    w("")
    w("/// 256 / ln 2, and ln 2 / 256 as a multiple of 2^-42 (34 significant bits:")
    w("/// k step_hi is exact for |k| < 2^19) and the double nearest the rest.")
    w(f"inline constexpr double exp_inverse_step = {hexf(EXP_INV_STEP)};")
    w(f"inline constexpr double exp_step_hi = {hexf(EXP_STEP_HI)};")
    w(f"inline constexpr double exp_step_lo = {hexf(EXP_STEP_LO)};")
    w(f"/// |r| <= 2^{log2_of(R_MAX):.4f} after the reduction.")
    w("")
    w("/// 1 / ln 10 as a double-double.")
    w(f"inline constexpr double inverse_ln10_hi = {hexf(INV_LN10[0])};")
    w(f"inline constexpr double inverse_ln10_lo = {hexf(INV_LN10[1])};")
    w("")
    w("/// Taylor coefficients: (-1)^(n+1) / n of log(1 + z), each the nearest double.")
    for n in range(3, 7):
        w(f"inline constexpr double log_c{n} = {hexf(Fraction((-1) ** (n + 1), n))};")
    w("")
    w("}  // namespace calc::numeric::exp_log")
    return "\n".join(out) + "\n"


def emit_source():
    out = []
    w = out.append
    w("// numeric/exp_log_tables.cpp: the tables of exp, log, log10 and pow, written by")
    w("// scripts/gen_exp_log_tables.py (logarithms and exponentials in 320-bit fixed")
    w("// point, rounded to doubles).")
    w('#include "numeric/exp_log_tables.h"')
    w("")
    w("namespace calc::numeric::exp_log {")
    w("")
    w(f"const LogStep log_first[{LOG_SIZE}] = {{")
    for r, hi, lo in FIRST:
        w(f"    {{{hexf(r)}, {hexf(hi)}, {hexf(lo)}}},")
    w("};")
    w("")
    w(f"const LogStep log_second[{2 * SECOND_HALF + 1}] = {{")
    for r, hi, lo in SECOND:
        w(f"    {{{hexf(r)}, {hexf(hi)}, {hexf(lo)}}},")
    w("};")
    w("")
    w(f"const Exp2Step exp2_table[{EXP_SIZE}] = {{")
    for hi, lo in EXP_TABLE:
        w(f"    {{{hexf(hi)}, {hexf(lo)}}},")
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
        sys.exit("usage: gen_exp_log_tables.py h|cpp")


if __name__ == "__main__":
    main()
