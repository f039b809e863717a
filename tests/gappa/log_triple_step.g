# One step of log_triple's Horner scheme in double-doubles (log_horner_step,
# numeric/log_core.h): c + z s for c = ch + cl, z = zh + zl, s = sh + sl, each
# normalised: zh sh = phi + plo exactly (two_product), rest = plo + (zh sl + zl sh),
# ch + phi = thi + tlo exactly (a fast two-sum: |phi| is far below ch), lo = tlo +
# (cl + rest), each operation rounded, and the result thi + lo (the last fast
# two-sum is exact). The steps take c = c6..c3 (1/6 to 1/3 in magnitude) and s the
# previous value (c7..c4 and a little, of the other sign), |zh| <= 2^-13.82,
# |zl| <= u |zh|; by symmetry c > 0 and s < 0. Claim: within 3.1u^2 |c| of c + z s
# (u = 2^-53).
@rnd = float<ieee_64, ne>;
ch = rnd(chx);
cl = rnd(clx);
zh = rnd(zhx);
zl = rnd(zlx);
sh = rnd(shx);
sl = rnd(slx);
phi = rnd(zh * sh);
plo = zh * sh - phi;
a1 = rnd(zh * sl);
a2 = rnd(zl * sh);
v = rnd(a1 + a2);
rest = rnd(plo + v);
thi = rnd(ch + phi);
tlo = ch + phi - thi;
w = rnd(cl + rest);
lo = rnd(tlo + w);
R = thi + lo;
X = ch + cl + (zh + zl) * (sh + sl);
{ ch in [0.16, 0.34] /\ cl / ch in [-1b-53, 1b-53] /\ zh in [-0x1.2p-14, 0x1.2p-14]
  /\ zl in [-0x1.2p-67, 0x1.2p-67] /\ sh in [-0.26, -0.1] /\ sl / sh in [-1b-53, 1b-53]
  -> (R - X) / ch in [-3.8211e-32, 3.8211e-32] }
R - X -> (lo - (tlo + w)) + (w - (cl + rest)) + (rest - (plo + v)) + (v - (a1 + a2)) + (a1 - zh * sl) + (a2 - zl * sh) - zl * sl;
$ ch in 64;
