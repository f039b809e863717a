# The quotient of tan's fast path (tan in numeric/elementary_trig.cpp): N / D for
# double-doubles N = nh + nl and D = dh + dl (|nl| <= 2^-52 |nh|, the same for D),
# as q0 + q1 with i = 1/dh rounded, q0 = nh i rounded, q0 dh = ph + pl exactly
# (two_product), nh - ph exact (Sterbenz's lemma: q0 dh is within 4u of nh), the
# remainder r = ((nh - ph) - pl + nl) - q0 dl in three roundings and q1 = r i
# rounded; fast_two_sum(q0, q1) keeps q0 + q1 exactly. The relative error is the
# same at every scale (powers of two), so nh and dh are taken in [1, 2], where
# N / D >= 1/2 (1 - 2^-51): the absolute 2^-99 proved here is within 2^-98 (1 +
# 2^-50) of |N / D| and of |q0| (within 4u of it), the 2^-98 |q0| (with room) the
# code adds to its bound. The rewritings split the error as q1 - Rx / D, Rx = N -
# q0 D the exact remainder, into the roundings of q1, of i and of r, and D's low
# part.
@rnd = float<ieee_64, ne>;

nh = rnd(nh_);
nl = rnd(nl_);
dh = rnd(dh_);
dl = rnd(dl_);
i rnd= 1 / dh;
q0 rnd= nh * i;
# q0 dh = ph + pl exactly, ph the rounded product.
ph rnd= q0 * dh;
pl = q0 * dh - ph;
a = nh - ph;
b rnd= a - pl;
c rnd= b + nl;
e rnd= q0 * dl;
r rnd= c - e;
q1 rnd= r * i;
N = nh + nl;
D = dh + dl;
# The exact remainder: N / D = q0 + Rx / D.
Rx = N - q0 * D;

{ nh in [1, 2] /\ dh in [1, 2] /\ nl in [-1b-51, 1b-51] /\ dl in [-1b-51, 1b-51] ->
  q0 + q1 - N / D in [-1b-99, 1b-99] }

q0 + q1 - N / D -> q1 - Rx / D;
Rx -> a - pl + nl - q0 * dl;
q1 - Rx / D -> (q1 - r / dh) + (r - Rx) / dh + Rx * (1 / dh - 1 / D);
a -> (nh - q0 * dh) + pl;
nh - q0 * dh -> -((q0 - nh * i) * dh) - nh * ((i - 1 / dh) * dh);
1 / dh - 1 / D -> dl / (dh * D);
q1 - r / dh -> (q1 - r * i) + r * (i - 1 / dh);
