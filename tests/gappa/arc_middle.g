# The middle tier's polynomial (numeric/arc_middle.h, angle): at the reduced
# argument r (|r| <= 2^-9 (1 + 2^-41)), with z = r^2,
#   atan(r) - e_t = r + r^3 (-1/3 + z B),  B = 1/5 - z/7 + z^2/9 - z^3/11 + z^4/13,
# evaluated as the code does: z by td_mul (within 2^-150) and its two high parts
# (2^-103.9 with the low part dropped), B by Horner's scheme in double-doubles
# (b4 = -1/11 + z/13 in doubles within 2^-56 absolutely, then each double-double
# step within 10u^2 and its coefficient within u^2), A = -1/3 + z B (dd_mul within
# 7u^2, td_add within 2^-153 (1/3 + |z B|)), r^3 A by two td_mul (2^-150 each)
# and r + r^3 A by td_add (2^-153 (|r| + |r^3 A|)). Each operation's bound is the
# one its comment in numeric/double_double.h, numeric/triple_double.h or
# numeric/arc_middle.h proves; the script checks that they compose to the 2^-136
# |r| the comment of angle counts (against the truncation's 2^-129.9 |r|).
# td_add's 2^-153 (1/3 + |z B|) is below 2^-154 (|z B| <= 2^-20), and 2^-153 (|r|
# + |r^3 A|) below 2^-152 |r|. r is taken in [2^-130, 2^-9 (1 + 2^-41)] (r < 0 is the mirror image; r = 0
# gives 0 exactly).

Z = r * r;
B4 = -1 / 11 + Z / 13;
B3 = 1 / 9 + Z * B4;
B2 = -1 / 7 + Z * B3;
B1 = 1 / 5 + Z * B2;
Aex = -1 / 3 + Z * B1;

zd = Z * (1 + ed);
zt = Z * (1 + et);
b4 = -1 / 11 + zd / 13 + d4;
b3x = 1 / 9 + zd * b4;
b3 = b3x * (1 + e3);
b2x = -1 / 7 + zd * b3;
b2 = b2x * (1 + e2);
b1x = 1 / 5 + zd * b2;
b1 = b1x * (1 + e1);
zbx = zd * b1;
zb = zbx * (1 + em);
A = -1 / 3 + zb + da;
zr = zt * (1 + t1);
T = zr * A * (1 + t2);
# (P - Exact) / r for P = r + r T + r gp and Exact = r + r Z Aex.
D = T + gp - Z * Aex;

{ r in [1b-130, 0x1.00000000002p-9]
  /\ ed in [-1b-103, 1b-103] /\ et in [-1b-150, 1b-150] /\ d4 in [-1b-56, 1b-56]
  /\ e3 in [-11b-106, 11b-106] /\ e2 in [-11b-106, 11b-106] /\ e1 in [-11b-106, 11b-106]
  /\ em in [-7b-106, 7b-106] /\ da in [-1b-154, 1b-154]
  /\ t1 in [-1b-150, 1b-150] /\ t2 in [-1b-150, 1b-150] /\ gp in [-1b-152, 1b-152]
  -> D in [-1b-136, 1b-136] }

zd - Z -> Z * ed;
zt - Z -> Z * et;
b4 - B4 -> (zd - Z) / 13 + d4;
b3 - B3 -> (b3x - B3) + b3x * e3;
b3x - B3 -> (zd - Z) * b4 + Z * (b4 - B4);
b2 - B2 -> (b2x - B2) + b2x * e2;
b2x - B2 -> (zd - Z) * b3 + Z * (b3 - B3);
b1 - B1 -> (b1x - B1) + b1x * e1;
b1x - B1 -> (zd - Z) * b2 + Z * (b2 - B2);
zb - Z * B1 -> (zbx - Z * B1) + zbx * em;
A - Aex -> (zb - Z * B1) + da;
zr - Z -> Z * et + zt * t1;
T - Z * Aex -> (zr * A - Z * Aex) + zr * A * t2;
D -> (T - Z * Aex) + gp;
