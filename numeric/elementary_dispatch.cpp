// numeric/elementary_dispatch.cpp: the routines of numeric/elementary.h, calling
// the form of each that the CPU takes (numeric/elementary_forms.h). Where both
// forms are built (x86, whose CPUs may lack the fused multiply-add), the choice is
// made at the first call, by the CPU's features, and kept: every later call goes
// through one pointer to a table of the form's routines. Where only one form is
// built (aarch64 and s390x have the fused multiply-add always; other CPUs get the
// plain form), the routines call it directly.
#include "numeric/elementary.h"

#include <atomic>

#include "numeric/elementary_form.h"
#include "numeric/elementary_forms.h"

namespace calc::numeric::elementary {

#if CALC_FUSED_DISPATCH

namespace {

struct Routines {
  double (*sin)(double);
  double (*cos)(double);
  double (*tan)(double);
  double (*asin)(double);
  double (*acos)(double);
  double (*atan)(double);
  double (*exp)(double);
  double (*log)(double);
  double (*log10)(double);
  double (*pow)(double, double);
};

constexpr Routines plain_routines{plain::sin,  plain::cos, plain::tan, plain::asin,  plain::acos,
                                  plain::atan, plain::exp, plain::log, plain::log10, plain::pow};
constexpr Routines fused_routines{fused::sin,  fused::cos, fused::tan, fused::asin,  fused::acos,
                                  fused::atan, fused::exp, fused::log, fused::log10, fused::pow};

bool cpu_has_fma() {
  // The CPU's FMA and AVX bits, and the system's saving of the AVX registers
  // (which the compiler's check includes).
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") != 0;
}

const Routines& chosen() { return cpu_has_fma() ? fused_routines : plain_routines; }

// Set at the first call. Constant-initialised, so that no call, not even one from
// another file's static initialiser, comes before it; atomic, for the threads of
// the tests' tools (a relaxed load is a plain one on these CPUs).
std::atomic<const Routines*> active{nullptr};

const Routines& routines() {
  const Routines* r = active.load(std::memory_order_relaxed);
  if (r == nullptr) [[unlikely]] {
    r = &chosen();
    active.store(r, std::memory_order_relaxed);
  }
  return *r;
}

}  // namespace

bool fused_form_available() { return cpu_has_fma(); }
bool fused_form() { return &routines() == &fused_routines; }
void force_plain_form(bool plain) {
  active.store(plain ? &plain_routines : &chosen(), std::memory_order_relaxed);
}

double sin(double x) { return routines().sin(x); }
double cos(double x) { return routines().cos(x); }
double tan(double x) { return routines().tan(x); }
double asin(double x) { return routines().asin(x); }
double acos(double x) { return routines().acos(x); }
double atan(double x) { return routines().atan(x); }
double exp(double x) { return routines().exp(x); }
double log(double x) { return routines().log(x); }
double log10(double x) { return routines().log10(x); }
double pow(double x, double y) { return routines().pow(x, y); }

#else

#if CALC_FUSED_ALWAYS
namespace form = fused;
#else
namespace form = plain;
#endif

bool fused_form_available() { return CALC_FUSED_ALWAYS != 0; }
bool fused_form() { return CALC_FUSED_ALWAYS != 0; }
void force_plain_form(bool /*plain*/) {}

double sin(double x) { return form::sin(x); }
double cos(double x) { return form::cos(x); }
double tan(double x) { return form::tan(x); }
double asin(double x) { return form::asin(x); }
double acos(double x) { return form::acos(x); }
double atan(double x) { return form::atan(x); }
double exp(double x) { return form::exp(x); }
double log(double x) { return form::log(x); }
double log10(double x) { return form::log10(x); }
double pow(double x, double y) { return form::pow(x, y); }

#endif

}  // namespace calc::numeric::elementary
