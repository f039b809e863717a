#!/usr/bin/env python3
"""Writes numeric/trig_tables.h and numeric/trig_tables.cpp: the constants and
tables of sin, cos and tan, computed here with Python's integers.

- The bits of 2/pi for the argument reduction of any finite double (Payne and
  Hanek's method), as 64-bit words.
- pi/2 in pieces of 26 bits for Cody and Waite's reduction of moderate
  arguments, pi/2 as a double-double, 2/pi as a double.
- sin(j/256) and cos(j/256) for j = 0..256, each a 26-bit head and a double.
- The fast path's polynomials: the sine's by Sollya's fpminimax (sollya must be
  on the PATH), the cosine's Taylor coefficients.
- For the middle tier: pi/2, sin(j/256), cos(j/256) and the Taylor
  coefficients as triple-doubles.

It also finds, by continued fractions, how near a double x >= 1 comes to a
multiple of pi/2, and checks that the reductions' windows of 2/pi cover it.
Run from the top of the tree:
    python3 scripts/gen_trig_tables.py [FOLDER]
FOLDER, numeric/ of the tree by default, is where the two files are written.
"""

import math
import pathlib
import shutil
import subprocess
import sys

from gen_constants import atan_inverse

TWO_OVER_PI_WORDS = 36  # 2304 bits of 2/pi: exponents up to 1023 and 18-word windows
TABLE_STEPS = 256  # table points j / 256
TABLE_LAST = 256  # j = 0..256: |z| up to 1 (|z| <= pi/4 after any reduction)
MIDDLE_TERMS = 6  # the middle tier's Taylor terms after the first
FIXED = 320  # fraction bits of the table's fixed-point computation


def pi_fixed(bits):
    """floor(pi * 2^bits), found with 64 guard bits and checked against 128."""
    def approx(guard):
        scale = bits + guard
        value = 16 * atan_inverse(5, scale) - 4 * atan_inverse(239, scale)
        return value >> guard
    a, b = approx(64), approx(128)
    assert a == b, "pi: guard bits too few"
    return a


def two_over_pi_fixed(bits):
    """floor(2/pi * 2^bits), from pi to 64 more bits than needed, checked twice."""
    def approx(extra):
        p = pi_fixed(bits + extra)  # floor(pi * 2^(bits+extra))
        # 2/pi * 2^bits = 2^(2 bits + extra + 1) / (pi * 2^(bits + extra)).
        low = (1 << (2 * bits + extra + 1)) // (p + 1)
        high = (1 << (2 * bits + extra + 1)) // p
        assert low == high, "2/pi: guard bits too few"
        return low
    a, b = approx(64), approx(96)
    assert a == b
    return a


def hexfloat(v):
    """A C++ hexadecimal literal of the double v."""
    if v == 0.0:
        return "0.0"
    return float.hex(v)


def to_double(numerator, shift):
    """numerator / 2^shift rounded to the nearest double (Python's integer
    division rounds correctly)."""
    return numerator / (1 << shift) if shift >= 0 else float(numerator << -shift)


def double_double(value, shift, error):
    """(hi, lo) with hi the double nearest value / 2^shift and lo the double
    nearest the rest; value is within `error` units of the exact number, which
    must not change either rounding."""
    hi = to_double(value, shift)
    for v in (value - error, value + error):
        assert to_double(v, shift) == hi, "too near a rounding boundary"
    hi_fixed = exact_fixed(hi, shift)
    rest = value - hi_fixed
    lo = to_double(rest, shift)
    for v in (rest - error, rest + error):
        assert to_double(v, shift) == lo, "too near a rounding boundary"
    return hi, lo


def head_and_rest(value, shift, error):
    """(hi, lo) with hi the value / 2^shift rounded to 26 significant bits and lo
    the double nearest the rest, for a positive value within `error` units."""
    if value == 0:
        return 0.0, 0.0
    drop = value.bit_length() - 26  # value's bits below its top 26
    hi_fixed = ((value + (1 << (drop - 1))) >> drop) << drop
    for v in (value - error, value + error):
        assert ((v + (1 << (drop - 1))) >> drop) << drop == hi_fixed, "too near a rounding boundary"
    hi = to_double(hi_fixed, shift)
    assert exact_fixed(hi, shift) == hi_fixed
    rest = value - hi_fixed
    lo = to_double(rest, shift)
    for v in (rest - error, rest + error):
        assert to_double(v, shift) == lo, "too near a rounding boundary"
    return hi, lo


def triple_double(value, shift):
    """(hi, mi, lo), each the double nearest what the ones before leave of
    value / 2^shift, for a value of at least 2^(shift-400) within 2^10 units: |mi| <=
    2^-53 |hi|, |lo| <= 2^-53 |mi|, and the sum within 2^-53 |lo| + 2^10 units,
    below 2^-158.9 of the value."""
    parts = []
    rest = value
    for _ in range(3):
        part = to_double(rest, shift)
        parts.append(part)
        rest -= exact_fixed(part, shift) if part else 0
    assert value == 0 or abs(rest) * 2**158.9 < value
    return tuple(parts)


def factorial_triple(n, sign):
    """sign/n! as (hi, mi, lo), within 2^-158.9 of it."""
    scale = 400
    value = (1 << scale) // math.factorial(n)
    hi, mi, lo = triple_double(value, scale)
    return (sign * hi, sign * mi, sign * lo)


def exact_fixed(d, shift):
    """The double d times 2^shift, which must be a whole number."""
    numerator, denominator = d.as_integer_ratio()
    scaled = numerator << shift
    assert scaled % denominator == 0
    return scaled // denominator


def sin_cos_fixed(j):
    """sin(j/256) and cos(j/256) times 2^(FIXED+32) by their Taylor series in
    integers, each within 1024 units: each term's two truncations and its
    predecessor's error times j/256/n keep it within 4 units, and there are
    fewer than 100 terms."""
    scale = FIXED + 32
    x = j << (scale - 8)  # j / 256 in fixed point
    one = 1 << scale
    s, c = 0, 0
    term = one  # x^n / n!
    n = 0
    while term:
        if n % 4 == 0:
            c += term
        elif n % 4 == 1:
            s += term
        elif n % 4 == 2:
            c -= term
        else:
            s -= term
        n += 1
        term = term * x // one // n
    return s, c, scale


def continued_fraction_minimum(a, b, limit):
    """For alpha = a / b in [0, 1): the least ||m alpha|| (distance to the
    nearest integer) over 1 <= m < limit, and that m. The best approximations
    of alpha are its convergents, so the minimum is at the last convergent
    denominator below limit."""
    p0, q0, p1, q1 = 0, 1, 1, 0  # convergents p/q: p_{-2}/q_{-2}, p_{-1}/q_{-1}
    num, den = a, b
    best = None
    while den:
        t = num // den
        num, den = den, num - t * den
        p0, q0, p1, q1 = p1, q1, t * p1 + p0, t * q1 + q0
        if q1 >= limit:
            break
        if q1 >= 1:
            best = q1
    # alpha * q - p for the last convergent below the limit, exactly.
    q = best
    dist = abs(a * q - ((a * q + b // 2) // b) * b)
    return dist, q


def closest_approach(two_over_pi, bits):
    """The least |x 2/pi - k| over doubles x = m 2^e >= 1 (m < 2^53) and whole k,
    as (numerator, denominator, m, e), together with its least over x <= 2^27."""
    overall, moderate = None, None
    for e in range(-52, 972):
        # alpha = frac(2^e * 2/pi) = frac(two_over_pi * 2^e / 2^bits)
        if e >= 0:
            a, b = (two_over_pi << e) % (1 << bits), 1 << bits
        else:
            a, b = two_over_pi, 1 << (bits - e)
        dist, m = continued_fraction_minimum(a, b, 1 << 53)
        entry = (dist, b, m, e)
        if overall is None or dist * overall[1] < overall[0] * b:
            overall = entry
        if e <= 27 - 53 and (moderate is None or dist * moderate[1] < moderate[0] * b):
            moderate = entry
    return overall, moderate


SINE_SOLLYA = """
prec = 200!;
display = hexadecimal!;
I = [2^-80; 2^-9 * (1 + 2^-40)];
p = fpminimax(sin(x), [|3, 5|], [|D, D|], I, floating, relative, x);
print(coeff(p, 3));
print(coeff(p, 5));
print(sup(supnorm(p, sin(x), I, relative, 2^-20)));
quit;
"""


def sine_minimax():
    """sin t ~ t + s3 t^3 + s5 t^5 with double coefficients by Sollya's fpminimax,
    relative error least over 0 < t <= 2^-9 (1 + 2^-40) (the polynomial and the sine
    are odd), and its certified bound by supnorm: (s3, s5, log2 of the bound
    rounded up to hundredths)."""
    sollya = shutil.which("sollya")
    if sollya is None:
        sys.exit("gen_trig_tables.py: sollya not found")
    result = subprocess.run([sollya, "--warnonstderr"], input=SINE_SOLLYA, capture_output=True,
                            text=True, check=True)
    lines = [line.strip() for line in result.stdout.splitlines() if line.strip()]
    assert len(lines) == 3, result.stdout
    s3, s5 = float.fromhex(lines[0]), float.fromhex(lines[1])
    bound = float.fromhex(lines[2])
    # The bound's double is within an ulp of Sollya's upper bound; the hundredths
    # rounded up cover far more.
    return s3, s5, math.ceil(math.log2(bound) * 100 + 1) / 100


def log2_of(num, den):
    return math.log2(num) - math.log2(den)


def main():
    if len(sys.argv) > 2:
        sys.exit("usage: gen_trig_tables.py [FOLDER]")
    folder = (pathlib.Path(sys.argv[1]) if len(sys.argv) > 1
              else pathlib.Path(__file__).resolve().parent.parent / "numeric")
    two_bits = 64 * TWO_OVER_PI_WORDS
    tpi = two_over_pi_fixed(two_bits)
    assert tpi.bit_length() == two_bits  # 2/pi = 0.101..., its first bit set
    words = [(tpi >> (64 * (TWO_OVER_PI_WORDS - 1 - i))) & ((1 << 64) - 1)
             for i in range(TWO_OVER_PI_WORDS)]

    bits = 400
    half_pi = pi_fixed(bits) >> 1  # floor(pi/2 * 2^bits)

    # Cody and Waite's pieces: c1..c4 of 26 bits each (bits 2^0 to 2^-103 of pi/2),
    # c5 the double nearest the rest.
    pieces = []
    rest = half_pi
    for i in range(4):
        keep = 25 + 26 * i  # fraction bits up to the piece's last one
        piece = (rest >> (bits - keep)) << (bits - keep)
        pieces.append(to_double(piece, bits))
        assert exact_fixed(pieces[-1], bits) == piece
        rest -= piece
    pieces.append(to_double(rest, bits))
    tail = rest - exact_fixed(pieces[-1], bits)
    tail_log2 = log2_of(abs(tail) + 2, 1 << bits)
    assert tail_log2 < -156

    pio2_hi, pio2_lo = double_double(half_pi, bits, 2)
    pio2_td = triple_double(half_pi, bits)
    two_over_pi_double = to_double(tpi, two_bits)

    table = []
    triple_table = []
    for j in range(TABLE_LAST + 1):
        s, c, scale = sin_cos_fixed(j)
        error = 1024 if j else 0  # sin 0 and cos 0 come out exactly
        sh, sl = head_and_rest(s, scale, error)
        table.append((sh, sl) + head_and_rest(c, scale, error) + (-sh, -sl))
        triple_table.append(triple_double(s, scale) + triple_double(c, scale))

    sine_3, sine_5, sine_error_log2 = sine_minimax()

    overall, moderate = closest_approach(tpi, two_bits)
    worst_log2 = log2_of(overall[0], overall[1])
    moderate_log2 = log2_of(moderate[0], moderate[1])
    # The fast path's window of four words leaves an error below 2^(55 - 256) in
    # x 2/pi mod 4; relative to the least |x 2/pi - k| it must stay below 2^-130.
    assert 55 - 256 - worst_log2 < -130

    worst_x = overall[2] * 2.0 ** overall[3]
    moderate_x = moderate[2] * 2.0 ** moderate[3]

    h = []
    h.append("// numeric/trig_tables.h: constants and tables of sin, cos and tan, written by")
    h.append("// scripts/gen_trig_tables.py (pi by Machin's formula, sines and cosines by")
    h.append("// their Taylor series, all in integers).")
    h.append("#pragma once")
    h.append("")
    h.append("#include <cstdint>")
    h.append("")
    h.append("namespace calc::numeric::trig {")
    h.append("")
    h.append("/// 2/pi rounded to a double, for the quadrant's estimate.")
    h.append(f"inline constexpr double two_over_pi = {hexfloat(two_over_pi_double)};")
    h.append("")
    h.append("/// pi/2 = pio2_1 + ... + pio2_5 within 2^-156: the first four have 26")
    h.append("/// significant bits each (bits 2^0 to 2^-103 of pi/2), so their products")
    h.append("/// with a whole number below 2^27 are exact; the fifth is the double")
    h.append("/// nearest the rest.")
    for i, piece in enumerate(pieces):
        h.append(f"inline constexpr double pio2_{i + 1} = {hexfloat(piece)};")
    h.append("")
    h.append("/// pi/2 as a double-double: hi the double nearest pi/2, lo the double")
    h.append("/// nearest the rest; within 2^-107 of pi/2.")
    h.append(f"inline constexpr double pio2_hi = {hexfloat(pio2_hi)};")
    h.append(f"inline constexpr double pio2_lo = {hexfloat(pio2_lo)};")
    h.append("")
    h.append("/// pi/2 as a triple-double, each part the double nearest what the ones")
    h.append("/// before leave: within 2^-158.9 of pi/2.")
    h.append(f"inline constexpr double pio2_triple[3] = {{{hexfloat(pio2_td[0])}, {hexfloat(pio2_td[1])},")
    h.append(f"                                          {hexfloat(pio2_td[2])}}};")
    h.append("")
    h.append("/// Taylor coefficients of the middle tier as triple-doubles (each within")
    h.append("/// 2^-158.9 of its fraction): (-1)^i / (2i+3)! for sine_triple[i] and")
    h.append("/// (-1)^(i+1) / (2i+2)! for cosine_triple[i], i = 0..5:")
    h.append("/// sin t = t (1 + t^2 (s[0] + t^2 (s[1] + ...))), cos t = 1 + t^2 (c[0] + ...).")
    h.append(f"inline constexpr int middle_terms = {MIDDLE_TERMS};")
    for name, first in (("sine_triple", 3), ("cosine_triple", 2)):
        h.append(f"inline constexpr double {name}[middle_terms][3] = {{")
        for i in range(MIDDLE_TERMS):
            coefficient = factorial_triple(first + 2 * i, -1 if i % 2 == 0 else 1)
            h.append(f"    {{{', '.join(hexfloat(v) for v in coefficient)}}},")
        h.append("};")
    h.append("")
    h.append("/// The fast path's polynomials on |t| <= 2^-9 (1 + 2^-40): for the sine Sollya's")
    h.append("/// fpminimax, sin t ~ t + t^3 (sin_3 + t^2 sin_5), relative error below")
    h.append(f"/// 2^{sine_error_log2:.2f} (supnorm, certified); for the cosine Taylor's coefficients,")
    h.append("/// each the double nearest its fraction, cos t = 1 + t^2 (cos_2 + t^2 (cos_4 +")
    h.append("/// t^2 cos_6)) + ..., the remainder below t^8/8!.")
    h.append(f"inline constexpr double sin_3 = {hexfloat(sine_3)};")
    h.append(f"inline constexpr double sin_5 = {hexfloat(sine_5)};")
    h.append(f"inline constexpr double sine_minimax_error_log2 = {sine_error_log2:.2f};")
    for name, value in (("cos_2", -1 / 2), ("cos_4", 1 / 24), ("cos_6", -1 / 720)):
        h.append(f"inline constexpr double {name} = {hexfloat(value)};")
    h.append("")
    h.append("/// sin(j/256) and cos(j/256) for j = 0..256, each as hi + lo: hi the value")
    h.append("/// rounded to 26 significant bits (so that its product with a double of 27")
    h.append("/// bits is exact), lo the double nearest the rest (within 2^-79 of the value")
    h.append("/// in all). A row is")
    h.append("/// {sin hi, sin lo, cos hi, cos lo, -sin hi, -sin lo}: at 0 the pair")
    h.append("/// (sin, cos), at 2 the pair (cos, -sin).")
    h.append(f"inline constexpr int table_steps = {TABLE_STEPS};")
    h.append(f"inline constexpr int table_size = {TABLE_LAST + 1};")
    h.append("extern const double sin_cos_table[table_size][6];")
    h.append("")
    h.append("/// sin(j/256) and cos(j/256) for j = 0..256 as triple-doubles, for the middle")
    h.append("/// tier: a row is {sin hi, sin mi, sin lo, cos hi, cos mi, cos lo}, each")
    h.append("/// value within 2^-158.9 of the exact one.")
    h.append("extern const double sin_cos_triple[table_size][6];")
    h.append("")
    h.append("/// The fraction bits of 2/pi, most significant first: word w holds the bits")
    h.append("/// of weight 2^-(64w+1) down to 2^-(64w+64).")
    h.append(f"inline constexpr int two_over_pi_words = {TWO_OVER_PI_WORDS};")
    h.append("extern const std::uint64_t two_over_pi_bits[two_over_pi_words];")
    h.append("")
    h.append("/// The nearest a double x >= 1 comes to a multiple of pi/2, by continued")
    h.append("/// fractions over every binade: |x 2/pi - k| >= 2^closest_approach_log2 for")
    h.append(f"/// every whole k, reached at x = {overall[2]} * 2^{overall[3]}")
    h.append(f"/// ({worst_x:.17g}); below 2^27 the least is 2^{moderate_log2:.2f},")
    h.append(f"/// at x = {moderate[2]} * 2^{moderate[3]} ({moderate_x:.17g}).")
    # Rounded down, so that the bound holds.
    h.append(f"inline constexpr double closest_approach_log2 = {math.floor(worst_log2 * 100) / 100:.2f};")
    h.append("")
    h.append("}  // namespace calc::numeric::trig")

    c = []
    c.append("// numeric/trig_tables.cpp: the tables of numeric/trig_tables.h, written by")
    c.append("// scripts/gen_trig_tables.py.")
    c.append('#include "numeric/trig_tables.h"')
    c.append("")
    c.append("namespace calc::numeric::trig {")
    c.append("")
    c.append("const double sin_cos_table[table_size][6] = {")
    for j, row in enumerate(table):
        values = ", ".join(hexfloat(v) for v in row[:4])
        negated = ", ".join(hexfloat(v) for v in row[4:])
        c.append(f"    {{{values},")
        c.append(f"     {negated}}},  // {j}")
    c.append("};")
    c.append("")
    c.append("const double sin_cos_triple[table_size][6] = {")
    for j, row in enumerate(triple_table):
        c.append(f"    {{{', '.join(hexfloat(v) for v in row[:3])},")
        c.append(f"     {', '.join(hexfloat(v) for v in row[3:])}}},  // {j}")
    c.append("};")
    c.append("")
    c.append("const std::uint64_t two_over_pi_bits[two_over_pi_words] = {")
    for i in range(0, len(words), 3):
        line = ", ".join(f"0x{w:016X}u" for w in words[i:i + 3])
        c.append(f"    {line},")
    c.append("};")
    c.append("")
    c.append("}  // namespace calc::numeric::trig")

    (folder / "trig_tables.h").write_text("\n".join(h) + "\n")
    (folder / "trig_tables.cpp").write_text("\n".join(c) + "\n")


if __name__ == "__main__":
    main()
