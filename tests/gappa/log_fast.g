# log_fast's polynomial tail (numeric/log_core.h): z the reduced argument, exact,
# 2^-61 <= |z| <= 0x1.7f8p-9 (z = 0 gives a zero tail), z2 = z z and z3 = z2 z
# rounded, p = A + z2 (B + z2 C) with A = c3 + c4 z, B = c5 + c6 z, C = c7 + c8 z,
# each mul_add two roundings (plain form) or one (fused form), tail = z3 p
# rounded. g = log(1 + z) - z + z^2/2; Sollya's supnorm bounds the polynomial with
# these coefficients within 2^-53.9 of g relative (scripts/gen_log_tables.py), and
# |g| <= 0.3344 |z|^3. Claims: |tail - g| <= 2.0405u |z|^3 in both forms, and z3
# within 2.0001u of z^3 relative (u = 2^-53). The two signs of z are two chains.
@rnd = float<ieee_64, ne>;
c3 = 0x1.5555555555555p-2;
c4 = -0x1.0000000000000p-2;
c5 = 0x1.99999999c6503p-3;
c6 = -0x1.555555554f409p-3;
c7 = 0x1.24928f6f970e4p-3;
c8 = -0x1.000073cc639c8p-3;

# Positive: z positive.
zp = rnd(zxp);
z2p = rnd(zp * zp);
z3p = rnd(z2p * zp);
pp = rnd(rnd(z2p * rnd(rnd(z2p * rnd(rnd(c8 * zp) + c7)) + rnd(rnd(c6 * zp) + c5))) + rnd(rnd(c4 * zp) + c3));
pfp = rnd(z2p * rnd(z2p * rnd(c8 * zp + c7) + rnd(c6 * zp + c5)) + rnd(c4 * zp + c3));
tailp = rnd(z3p * pp);
tailfp = rnd(z3p * pfp);
Z3p = zp * zp * zp;
Tep = Z3p * (zp * zp * ((zp * zp) * (c8 * zp + c7) + (c6 * zp + c5)) + (c4 * zp + c3));

# Negative: z negative.
zn = rnd(zxn);
z2n = rnd(zn * zn);
z3n = rnd(z2n * zn);
pn = rnd(rnd(z2n * rnd(rnd(z2n * rnd(rnd(c8 * zn) + c7)) + rnd(rnd(c6 * zn) + c5))) + rnd(rnd(c4 * zn) + c3));
pfn = rnd(z2n * rnd(z2n * rnd(c8 * zn + c7) + rnd(c6 * zn + c5)) + rnd(c4 * zn + c3));
tailn = rnd(z3n * pn);
tailfn = rnd(z3n * pfn);
Z3n = zn * zn * zn;
Ten = Z3n * (zn * zn * ((zn * zn) * (c8 * zn + c7) + (c6 * zn + c5)) + (c4 * zn + c3));

{ zp in [1b-61, 0x1.7f8p-9] /\ (Tep - gp) / gp in [-1.0718e-16, 1.0718e-16] /\ gp / Z3p in [0.33, 0.3344] /\ zn in [-0x1.7f8p-9, -1b-61] /\ (Ten - gn) / gn in [-1.0718e-16, 1.0718e-16] /\ gn / Z3n in [0.33, 0.3344]
  -> (tailp - gp) / Z3p in [-2.2654e-16, 2.2654e-16] /\ (tailfp - gp) / Z3p in [-2.2654e-16, 2.2654e-16]
  /\ (z3p - Z3p) / Z3p in [-2.2206e-16, 2.2206e-16]
  /\ (tailn - gn) / Z3n in [-2.2654e-16, 2.2654e-16] /\ (tailfn - gn) / Z3n in [-2.2654e-16, 2.2654e-16]
  /\ (z3n - Z3n) / Z3n in [-2.2206e-16, 2.2206e-16] }

(tailp - gp) / Z3p -> ((tailp - Tep) / Tep) * (Tep / Z3p) + ((Tep - gp) / gp) * (gp / Z3p);
(tailfp - gp) / Z3p -> ((tailfp - Tep) / Tep) * (Tep / Z3p) + ((Tep - gp) / gp) * (gp / Z3p);
Tep / Z3p -> (gp / Z3p) * (1 + (Tep - gp) / gp);

(tailn - gn) / Z3n -> ((tailn - Ten) / Ten) * (Ten / Z3n) + ((Ten - gn) / gn) * (gn / Z3n);
(tailfn - gn) / Z3n -> ((tailfn - Ten) / Ten) * (Ten / Z3n) + ((Ten - gn) / gn) * (gn / Z3n);
Ten / Z3n -> (gn / Z3n) * (1 + (Ten - gn) / gn);
