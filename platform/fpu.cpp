// platform/fpu.cpp: the floating-point fault flags through <cfenv>.
#include "platform/fpu.h"

#include <cfenv>

namespace calc::platform {
namespace {
constexpr int fault_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

void fpu_clear() {
  // Testing first keeps the common case (nothing raised) to one cheap read.
  if (std::fetestexcept(fault_flags) != 0) std::feclearexcept(fault_flags);
}

bool fpu_faulted() { return std::fetestexcept(fault_flags) != 0; }

}  // namespace calc::platform
