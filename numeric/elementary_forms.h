// numeric/elementary_forms.h: the routines of numeric/elementary.h in each of their
// forms (numeric/form.h): `plain` from IEEE additions and multiplications alone,
// `fused` with the fused multiply-add where the CPU has one. The kernels' files
// define the form they are built in; numeric/elementary_dispatch.cpp calls the one
// the CPU takes. Both give the same bits.
#pragma once

namespace calc::numeric::elementary {

namespace plain {
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
}  // namespace plain

namespace fused {
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);
}  // namespace fused

}  // namespace calc::numeric::elementary
