# The doubles' part of exp's triple-double tier (numeric/exp_middle.h, exp_triple):
# the Taylor terms r^7/7! to r^10/10! as
#   d = c7 + r.hi (c8 + r.hi (c9 + r.hi c10)),
# each operation rounded, the coefficients the nearest doubles to 1/n!
# (numeric/exp_tables.h), and r = r.hi + rm the reduced argument, |r.hi| <=
# 2^-9.528 and |rm| <= 2^-52 |r.hi| (the dropped middle and low parts).
# Claim: d is within 1.46e-20 (2^-65.89) of 1/7! + r/8! + r^2/9! + r^3/10! at the exact r.
#
# The hint splits the error into the roundings (d against the same chain in exact
# arithmetic, Dr) and the rounded coefficients with the dropped rm, a polynomial
# in r.hi and rm written out.
@rnd = float<ieee_64, ne>;

c7 = 0x1.a01a01a01a01ap-13;
c8 = 0x1.a01a01a01a01ap-16;
c9 = 0x1.71de3a556c734p-19;
c10 = 0x1.27e4fb7789f5cp-22;

r = rnd(r_);
d = rnd(c7 + rnd(r * rnd(c8 + rnd(r * rnd(c9 + rnd(r * c10))))));
Dr = c7 + r * (c8 + r * (c9 + r * c10));
x = r + rm;
D = 1 / 5040 + x * (1 / 40320 + x * (1 / 362880 + x * (1 / 3628800)));

{ r in [-0.0013546, 0.0013546] /\ rm in [-3.01e-19, 3.01e-19]
  -> d - D in [-1.46e-20, 1.46e-20] }

d - D -> (d - Dr) + (Dr - D);
Dr - D -> (c7 - 1 / 5040) + r * (c8 - 1 / 40320) + r * r * (c9 - 1 / 362880) + r * r * r * (c10 - 1 / 3628800)
          - rm * (1 / 40320 + (2 * r + rm) / 362880 + (3 * r * r + 3 * r * rm + rm * rm) / 3628800);
