// platform/fpu.h: the floating-point fault flags (invalid, divide-by-zero, overflow),
// tested around each arithmetic operation instead of trapping.
#pragma once

namespace calc::platform {

/// Lowers the three fault flags if any of them is raised.
void fpu_clear();

/// True when invalid, divide-by-zero or overflow was raised since the last clear.
/// Underflow and inexact never count.
bool fpu_faulted();

}  // namespace calc::platform
