# The fast path's higher terms (numeric/elementary_arc.cpp, higher_terms) at
# asin's row j = 128 (c = 1/2), the row with the largest coefficients:
#   hh = h h, e0 = a1 + h a2, e1 = a3 + h a4, e2 = a5 + h a6,
#   p = (e0 + hh e1) + (hh hh) e2, shh = h hs,
#   T = shh a0 + (shh h) p,
# every operation rounded, as in the plain form (the build keeps contraction
# off; asin_fast_fused.g takes the fused form), against the exact s (a0 h^2 +
# ... + a6 h^8) with the row's (rounded) coefficients, written in the same order
# (TT). Claim: within
# 4u of it relatively for 0 < |h| <= 2^-9 and s = 1, that is (|TT| <= 0.3869
# h^2 at most) within 2^-61.37 |h| at |h| = 2^-9: below the 2^-61.05 |h| that
# scripts/gen_arc_tables.py counts for this row (its ROUNDINGS, which add the
# coefficients' own roundings and the addition into the low part, u (1 + 2^-40)
# sum n_k |a_k| 2^(-9 (k - 1))), and which the row's bound adds to the linear
# term's roundings and the truncation. s = +-2 scales every operation by a power
# of two exactly, and s = -1 mirrors them. h < 0 is the second claim, through g.
@rnd = float<ieee_64, ne>;

a0 = 0x1.8a2345cc04426p-2;
a1 = 0x1.06c22e8802d6ep-1;
a2 = 0x1.328d364958a56p-1;
a3 = 0x1.bbc51b62dcf93p-1;
a4 = 0x1.4ae18feda4c2cp+0;
a5 = 0x1.055e46aa8225bp+1;
a6 = 0x1.a8f48424a8f02p+1;

h = rnd(x);
hh = rnd(h * h);
e0 = rnd(a1 + rnd(h * a2));
e1 = rnd(a3 + rnd(h * a4));
e2 = rnd(a5 + rnd(h * a6));
p = rnd(rnd(e0 + rnd(hh * e1)) + rnd(rnd(hh * hh) * e2));
T = rnd(rnd(hh * a0) + rnd(rnd(hh * h) * p));
HH = h * h;
P = ((a1 + h * a2) + HH * (a3 + h * a4)) + (HH * HH) * (a5 + h * a6);
TT = HH * a0 + (HH * h) * P;

g = -rnd(y);
gg = rnd(g * g);
f0 = rnd(a1 + rnd(g * a2));
f1 = rnd(a3 + rnd(g * a4));
f2 = rnd(a5 + rnd(g * a6));
q = rnd(rnd(f0 + rnd(gg * f1)) + rnd(rnd(gg * gg) * f2));
S = rnd(rnd(gg * a0) + rnd(rnd(gg * g) * q));
GG = g * g;
Q = ((a1 + g * a2) + GG * (a3 + g * a4)) + (GG * GG) * (a5 + g * a6);
SS = GG * a0 + (GG * g) * Q;

{ h in [1b-60, 1b-9] /\ -g in [1b-60, 1b-9]
  -> (T - TT) / TT in [-1b-51, 1b-51] /\ (S - SS) / SS in [-1b-51, 1b-51] }

# For h < 0 the odd terms subtract: S's error is taken as that of its two
# addends, each relative, and SS kept away from 0 by its leading term.
SS -> GG * (a0 + g * Q);
S - SS -> (S - (rnd(gg * a0) + rnd(rnd(gg * g) * q))) + (rnd(gg * a0) - GG * a0) + (rnd(rnd(gg * g) * q) - (GG * g) * Q);
