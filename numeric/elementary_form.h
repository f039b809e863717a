// numeric/elementary_form.h: which form of the elementary routines runs. Each
// routine exists in a plain form, built from IEEE additions and multiplications
// alone, and on CPUs with a fused multiply-add in a fused form that uses it. Both
// give the same bits (each result is the correctly rounded one); only their speed
// and which arguments need the slower paths differ. The form is chosen once, by
// the CPU's features; tests and benchmarks may force the plain one.
#pragma once

namespace calc::numeric::elementary {

/// True when this build and CPU have the fused form.
bool fused_form_available();

/// True when the routines run in their fused form now.
bool fused_form();

/// Makes the routines run in their plain form (true) even where the fused one is
/// available, or gives the choice back to the CPU (false). Not for use while
/// another thread calls the routines.
void force_plain_form(bool plain);

}  // namespace calc::numeric::elementary
