# The fast path's higher terms (numeric/elementary_arc.cpp, higher_terms) at
# atan's row j = 1 (c = 2^-8), the row whose bound is the largest against atan
# itself (2^-67.3 of it at |h| = 2^-9), with coefficients of both signs:
#   hh = h h, e0 = a1 + h a2, e1 = a3 + h a4, e2 = a5 + h a6,
#   p = (e0 + hh e1) + (hh hh) e2, shh = h hs,
#   T = shh a0 + (shh h) p,
# every operation rounded in the plain form (the build keeps contraction off),
# and in the fused one each of e0, e1, e2, the two steps of p and T's sum a
# fused multiply-add rounded once (Tf, Sf), against the exact s (a0 h^2 + ... +
# a6 h^8) with the row's (rounded) coefficients, written in the same order (TT,
# and TTf in the order of the fused form's sums). Claim: within
# 8u of it relatively for 0 < |h| <= 2^-9 and s = 1, for h < 0 too, where the
# h^3 term takes back up to a third of the h^2 term. |TT| <= h^2 (2^-9 + 2^-9/3
# + ...) <= 2^-17.58 |h| makes that 2^-67.58 |h|: below the 2^-67.30 |h|
# that scripts/gen_arc_tables.py counts for this row (its ROUNDINGS, which add
# the coefficients' own roundings and the addition into the low part), and
# which the row's bound adds to the linear term's roundings and the truncation.
# s = -1 (atan above 1) mirrors every operation. h < 0 is the second claim of
# each form, through g.
@rnd = float<ieee_64, ne>;

a0 = -0x1.fffc0005fff80p-9;
a1 = -0x1.554d556955300p-2;
a2 = 0x1.fff6001bffc40p-9;
a3 = 0x1.99819a099849ap-3;
a4 = -0x1.ffed55a9544d5p-9;
a5 = -0x1.24724a148e293p-3;
a6 = 0x1.ffe200c5fca61p-9;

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

# The fused form: each mul_add rounded once.
e0f = rnd(a1 + h * a2);
e1f = rnd(a3 + h * a4);
e2f = rnd(a5 + h * a6);
pf = rnd(rnd(hh * hh) * e2f + rnd(e0f + hh * e1f));
Tf = rnd(rnd(hh * h) * pf + rnd(hh * a0));
# TT in the fused form's order, the same value.
TTf = (HH * h) * ((HH * HH) * (a5 + h * a6) + ((a1 + h * a2) + HH * (a3 + h * a4))) + HH * a0;

f0f = rnd(a1 + g * a2);
f1f = rnd(a3 + g * a4);
f2f = rnd(a5 + g * a6);
qf = rnd(rnd(gg * gg) * f2f + rnd(f0f + gg * f1f));
Sf = rnd(rnd(gg * g) * qf + rnd(gg * a0));
Qf = (GG * GG) * (a5 + g * a6) + ((a1 + g * a2) + GG * (a3 + g * a4));
SSf = (GG * g) * Qf + GG * a0;

{ h in [1b-60, 1b-9] /\ -g in [1b-60, 1b-9]
  -> (T - TT) / TT in [-1b-50, 1b-50] /\ (S - SS) / SS in [-1b-50, 1b-50]
     /\ (Tf - TTf) / TTf in [-1b-50, 1b-50] /\ (Sf - SSf) / SSf in [-1b-50, 1b-50] }

# For h < 0 the odd terms subtract: S's error is taken as that of its two
# addends, each relative, and SS kept away from 0 by its leading term.
SS -> GG * (a0 + g * Q);
(S - SS) / SS -> ((S - SS) / GG) / (a0 + g * Q) { GG <> 0, a0 + g * Q <> 0 };
S - SS -> (S - (rnd(gg * a0) + rnd(rnd(gg * g) * q))) + (rnd(gg * a0) - GG * a0) + (rnd(rnd(gg * g) * q) - (GG * g) * Q);
SSf -> GG * (a0 + g * Qf);
Sf - SSf -> (Sf - (rnd(gg * g) * qf + rnd(gg * a0))) + (rnd(gg * a0) - GG * a0) + (rnd(gg * g) * qf - (GG * g) * Qf);
(Sf - SSf) / SSf -> ((Sf - SSf) / GG) / (a0 + g * Qf) { GG <> 0, a0 + g * Qf <> 0 };
