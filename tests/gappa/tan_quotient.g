# tan's quotient step (numeric/elementary_trig.cpp, tan): N = Nh + Nl and
# D = Dh + Dl are the double-double sine and cosine (or cosine and sine) that
# sine_at gives, normalised (|Nl| <= u |Nh|, |Dl| <= u |Dh|, u = 2^-53), and
#   inverse = 1 / Dh rounded, q0 = Nh inverse rounded,
#   q0 Dh = phi + plo exactly (two_product),
#   rest = (((Nh - phi) - plo) + Nl) - q0 Dl, each operation rounded,
#   q1 = rest inverse rounded, and q0 + q1 exactly (fast_two_sum).
# Claim: q0 + q1 is within 30u^2 of N / D, relatively, and within 2^-100 |q0|,
# the term the code adds to its error bound.
#
# Every operation scales exactly by powers of two (nothing here comes near the
# subnormals for the sines and cosines tan takes), so Nh and Dh are taken in
# [1, 2]. The hints split the error into the remainder's roundings, q1's rounding
# and inverse's error relative to 1 / D; the dichotomy on Nh and Dh keeps the
# terms that scale with N and D together.
@rnd = float<ieee_64, ne>;

Nh = rnd(nh);
Nl = rnd(nl);
Dh = rnd(dh);
Dl = rnd(dl);

inverse = rnd(1 / Dh);
q0 = rnd(Nh * inverse);
phi = rnd(q0 * Dh);
plo = q0 * Dh - phi;
t1 = rnd(Nh - phi);
t2 = rnd(t1 - plo);
t3 = rnd(t2 + Nl);
t4 = rnd(q0 * Dl);
rest = rnd(t3 - t4);
q1 = rnd(rest * inverse);

N = Nh + Nl;
D = Dh + Dl;
Q = q0 + q1;
R = N - q0 * D;
E = (Q - N / D) / (N / D);

{ Nh in [1, 2] /\ Dh in [1, 2] /\ Nl / Nh in [-1b-53, 1b-53] /\ Dl / Dh in [-1b-53, 1b-53]
  -> E in [-30b-106, 30b-106] /\ (Q - N / D) / q0 in [-1b-100, 1b-100] }

# q0 Dh is within 2u of Nh, so Nh - phi is exact (Sterbenz).
Nh - q0 * Dh -> - Nh * ((q0 - Nh * (1 / Dh)) / (Nh * (1 / Dh)));
# The remainder rest against the exact N - q0 D: its four roundings.
rest - R -> (rest - (t3 - t4)) + (t3 - (t2 + Nl)) + (t2 - (t1 - plo)) + (t1 - (Nh - phi)) - (t4 - q0 * Dl);
# inverse against 1 / D: its rounding and Dl.
inverse * D - 1 -> ((inverse - 1 / Dh) / (1 / Dh)) + ((inverse - 1 / Dh) / (1 / Dh)) * (Dl / Dh) + Dl / Dh;
# N / D = q0 + R / D, so Q - N / D = q1 - R / D.
E -> (q1 - rest * inverse) * (D / N) + (rest / N) * (inverse * D - 1) + (rest - R) / N;
(Q - N / D) / q0 -> E * ((N / D) / q0);
$ Nh in 16, Dh in 4;
