# The product y log x in pow's fast path (numeric/elementary_pow.cpp, pow_positive),
# plain form: n = n.hi + n.lo the normalised logarithm, n.hi = l1 + l2' with l1 its
# top 26 bits (|l2'| < 2^-25 |n.hi|), y l1 = p.hi + p.lo exactly (the exact
# products of y's halves by l1 and their fast two-sum), and
#   l2 = l2' + n.lo,  w = p.lo + y l2,  t = p.hi + w (an exact fast two-sum),
# each operation rounded. Every operation scales exactly by powers of two (nothing
# comes near the subnormals), so y and n.hi are taken in [1, 2].
# Claim: t is within 1.03e-23 (2^-76.36) of y n relative to y n.hi. (The fused
# form, y n.hi exact by a fused multiply-add and w in one rounding, is far inside.)
#
# The hint splits the error into w's rounding, y l2's and l2's; the bisection on y
# and n.hi keeps the absolute errors and the divisor y n.hi together.
@rnd = float<ieee_64, ne>;

y = rnd(y_);
nhi = rnd(nhi_);
nlo = rnd(nlo_);
l2p = rnd(l2p_);
l1 = nhi - l2p;
phi = rnd(y * l1);
plo = y * l1 - phi;
l2 = rnd(l2p + nlo);
m = rnd(y * l2);
w = rnd(plo + m);
E = (phi + w - y * (nhi + nlo)) / (y * nhi);

{ y in [1, 2] /\ nhi in [1, 2] /\ nlo in [-2.23e-16, 2.23e-16] /\ l2p in [-2.99e-8, 2.99e-8]
  -> E in [-1.03e-23, 1.03e-23] }

E -> ((w - (plo + m)) + (m - y * l2) + y * (l2 - (l2p + nlo))) / (y * nhi);
E $ y in 16, nhi in 16;
