# The polynomial parts of sin's, cos's and tan's fast path (offset_of and sine_at
# in numeric/elementary_trig.cpp): A (cos t - 1) and B (sin t - t), each relative
# to its polynomial at t with exact coefficients, with t1 = t rounded (t = th +
# tl), the coefficients of numeric/trig_tables.h (the cosine's the doubles
# nearest Taylor's, their own roundings included here; the sine's Sollya's
# doubles, exact here) and A, B the table's head and tail added in one rounding.
# Taylor's remainder t^8/8! and the sine's minimax error (supnorm) are added
# beside the code. Positive t only: both parts are even or odd in t, and every
# rounding here is symmetric.
@rnd = float<ieee_64, ne>;

t1 = rnd(t);
u rnd= t1 * t1;
u2 rnd= u * u;
sin_3 = -0x1.5555555555529p-3;
sin_5 = 0x1.11110ecfe93e0p-7;
cos_4 = rnd(1 / 24);
cos_6 = rnd(-1 / 720);

ps rnd= t1 * u * (sin_3 + u * sin_5);
pc rnd= u * ((-0.5 + u * cos_4) + u2 * cos_6);
Mt2 = t * t;
Mps = t * Mt2 * (sin_3 + Mt2 * sin_5);
Mpc = Mt2 * ((-0.5 + Mt2 * (1 / 24)) + Mt2 * Mt2 * (-1 / 720));

# A and B rounded from their head and tail, then the products.
Ad = rnd(A);
Bd = rnd(B);
apc rnd= Ad * pc;
bps rnd= Bd * ps;

{ t in [1b-200, 1b-9] /\ A in [1b-10, 1] /\ B in [1b-10, 1] ->
  (apc - A * Mpc) / (A * Mpc) in [-15b-54, 15b-54] /\
  (bps - B * Mps) / (B * Mps) in [-9b-53, 9b-53] }
