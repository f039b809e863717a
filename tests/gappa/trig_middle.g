#@-Eprecision=400
# The middle tier of sin, cos and tan (numeric/trig_middle.h): how the relative
# errors of its triple-double steps compose. Each step's own bound comes from
# numeric/triple_double.h (td_mul within 2^-150 of the product, td_add within
# 2^-153 of the sum of the magnitudes), the table's and the coefficients'
# 2^-158.9 from the table script, Horner's 2^-151 and the reduction's 2^-149.9
# from the comments beside them; here they are error terms e (|e| below those
# bounds) and the chain is the code's:
#   cos t = 1 + (w q), w = t^2 (1 + ew), q within eq, the product em1, the sum ea1;
#   sin t = t + ((t w) p), the products em2 and em3, p within ep, the sum ea2,
#   here divided by t (td_mul's bounds hold for t's products, t exact);
#   R = A cos t + B sin t, A and B within eA and eB, the products em4 and em5,
#   the sum ea3, with a = A cos t / R and b = B sin t / R = 1 - a in [0, 2.005]
#   and [-1.005, 1] (|a| + |b| <= 3.01, the comment's bound), and the
#   reduction's error ez on top;
#   tan = N / D, N and D within that, the quotient within 2^-150.

# cos t and sin t / t, in terms of T2 = t^2.
Wq = T2 * (1 + ew) * (q * (1 + eq)) * (1 + em1);
Cex = 1 + T2 * q;
Cap = (1 + Wq) + ea1 * (1 - Wq);
TWp = T2 * (1 + ew) * (1 + em2) * (p * (1 + ep)) * (1 + em3);
Sex = 1 + T2 * p;
Sap = (1 + TWp) + ea2 * (1 - TWp);

# R relative to its exact value, the terms' shares a and b = 1 - a, and the sum's
# error relative to R (at most 3.01 times its bound, with room for the terms' own
# errors).
Ra = (a * (1 + eA) * (1 + ec) * (1 + em4) + (1 - a) * (1 + eB) * (1 + es) * (1 + em5) + ea3 * 3.02) * (1 + ez);
# tan from two such values.
Tq = (1 + eN) / (1 + eD) * (1 + ediv);

{ T2 in [1b-400, 0x1.00000000002p-18] /\ q in [-0.5, -0.4999998] /\ p in [-0x1.5555555555556p-3, -0x1.5555p-3] /\
  ew in [-1b-150, 1b-150] /\ eq in [-1b-151, 1b-151] /\ em1 in [-1b-150, 1b-150] /\ ea1 in [-1b-153, 1b-153] /\
  em2 in [-1b-150, 1b-150] /\ ep in [-1b-151, 1b-151] /\ em3 in [-1b-150, 1b-150] /\ ea2 in [-1b-153, 1b-153] /\
  a in [0, 2.005] /\ eA in [-0x1.1p-159, 0x1.1p-159] /\ eB in [-0x1.1p-159, 0x1.1p-159] /\
  ec in [-0x1.1p-153, 0x1.1p-153] /\ es in [-0x1.2p-153, 0x1.2p-153] /\
  em4 in [-1b-150, 1b-150] /\ em5 in [-1b-150, 1b-150] /\ ea3 in [-1b-153, 1b-153] /\ ez in [-0x1.35p-150, 0x1.35p-150] /\
  eN in [-0x1.9ap-148, 0x1.9ap-148] /\ eD in [-0x1.9ap-148, 0x1.9ap-148] /\ ediv in [-1b-150, 1b-150] ->
  (Cap - Cex) / Cex in [-0x1.1p-153, 0x1.1p-153] /\
  (Sap - Sex) / Sex in [-0x1.1p-153, 0x1.1p-153] /\
  Ra - 1 in [-0x1.9ap-148, 0x1.9ap-148] /\
  Tq - 1 in [-1b-146, 1b-146] }

(Cap - Cex) / Cex -> (Wq - T2 * q + ea1 * (1 - Wq)) / Cex;
(Sap - Sex) / Sex -> (TWp - T2 * p + ea2 * (1 - TWp)) / Sex;
Wq - T2 * q -> T2 * q * ((1 + ew) * (1 + eq) * (1 + em1) - 1);
TWp - T2 * p -> T2 * p * ((1 + ew) * (1 + em2) * (1 + ep) * (1 + em3) - 1);
Ra - 1 -> (a * ((1 + eA) * (1 + ec) * (1 + em4) - 1) + (1 - a) * ((1 + eB) * (1 + es) * (1 + em5) - 1) + ea3 * 3.02) * (1 + ez) + ez;
