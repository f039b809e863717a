// numeric/arc_middle_tier.h: the middle tiers of atan, asin and acos in each form
// (numeric/form.h), for the tests: each gives true with the correctly rounded
// result in `out` when its bound decides it, false when the argument must go on to
// the accurate path. They take the arguments the fast paths take past their
// shortcuts: 2^-27 <= |x| < 2^53 for atan, 2^-26 <= |x| < 1 for asin and 2^-55
// <= |x| < 1 for acos.
#pragma once

namespace calc::numeric::elementary {

namespace plain {
bool atan_middle(double x, double& out);
bool asin_middle(double x, double& out);
bool acos_middle(double x, double& out);
}  // namespace plain

namespace fused {
bool atan_middle(double x, double& out);
bool asin_middle(double x, double& out);
bool acos_middle(double x, double& out);
}  // namespace fused

}  // namespace calc::numeric::elementary
