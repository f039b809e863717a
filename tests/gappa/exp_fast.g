# The roundings of exp's fast path (numeric/exp_core.h, exp_kernel) from the reduced
# argument r = rh + rl to the low part of the result: rh of 26 bits (so rh^2 is
# exact), |rh| <= 2^-9.528, |rl| <= 2^-25.6, the table's 2^(j/256) = top + rest with
# top in [1, 2] and |rest| <= 2^-26, and alo the exact error of the fast two-sum
# top + top rh (|alo| <= 2^-52), with
#   inner = rh c3 + rh^2 (c4 + rh c5),  q = rh^2 (c2 + inner),
#   s = q + (rl ((1 + rh) + q)) (1 + rl/2),
#   lo = ((alo + rest) + rest (rh + s)) + top s,
# each operation rounded, c2..c5 the minimax coefficients of numeric/exp_tables.h.
# Claim: lo is within 6.51e-22 (2^-70.38) of the same expression in exact
# arithmetic, Lo, and s within 2.18e-22 (2^-71.96) of its own, S. The code adds the
# approximation error of the polynomial (Sollya's supnorm) and the reduction's.
#
# The hints split s - S into s's last rounding, q's error, and the rl term's, and
# lo - Lo into the last rounding, the inner sums' and top + rest times s - S.
@rnd = float<ieee_64, ne>;

c2 = 0x1.fffffffffffdcp-2;
c3 = 0x1.5555555555544p-3;
c4 = 0x1.5555573b9eafcp-5;
c5 = 0x1.1111126916e5ep-7;

rh = rnd(rh_);
rl = rnd(rl_);
top = rnd(top_);
rest = rnd(rest_);
alo = rnd(alo_);

rh2 = rh * rh;
inner = rnd(rnd(rh * c3) + rnd(rh2 * rnd(c4 + rnd(rh * c5))));
q = rnd(rh2 * rnd(c2 + inner));
f = rnd(rnd(1 + rh) + q);
g = rnd(rl * f);
m = rnd(1 + 0.5 * rl);
s = rnd(q + rnd(g * m));
sums = rnd(rnd(alo + rest) + rnd(rest * rnd(rh + s)));
lo = rnd(sums + rnd(top * s));

Q = rh2 * (c2 + (rh * c3 + rh2 * (c4 + rh * c5)));
G = rl * (1 + rh + Q);
M = 1 + 0.5 * rl;
S = Q + G * M;
Lo = alo + rest + rest * (rh + S) + top * S;

{ rh in [-0.0013546, 0.0013546] /\ rl in [-1.97e-8, 1.97e-8] /\ top in [1, 2] /\
  rest in [-1.5e-8, 1.5e-8] /\ alo in [-2.3e-16, 2.3e-16]
  -> s - S in [-2.18e-22, 2.18e-22] /\ lo - Lo in [-6.51e-22, 6.51e-22] }

s - S -> (s - (q + g * m)) + (q - Q) + (g - G) * m + G * (m - M);
lo - Lo -> (lo - (sums + top * s)) + (sums - (alo + rest + rest * (rh + s))) + (rest + top) * (s - S);
