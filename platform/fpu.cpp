// platform/fpu.cpp: the floating-point fault flags.
#include "platform/fpu.h"

#include <cfenv>
#include <cstdint>

namespace calc::platform {

#if defined(__x86_64__) || defined(__i386__)

// The calculator's arithmetic runs on the x87 unit (long double), rounding included,
// so its status word holds every flag that matters: reading it alone costs far less
// than <cfenv>, which also reads and writes the SSE control register.
namespace {
constexpr std::uint16_t x87_invalid = 0x01;
constexpr std::uint16_t x87_divide_by_zero = 0x04;
constexpr std::uint16_t x87_overflow = 0x08;
}  // namespace

bool fpu_faulted() {
  std::uint16_t word;
  asm volatile("fnstsw %0" : "=am"(word));
  return (word & (x87_invalid | x87_divide_by_zero | x87_overflow)) != 0;
}

void fpu_clear() {
  if (fpu_faulted()) asm volatile("fnclex");
}

#else

namespace {
constexpr int fault_flags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
}

void fpu_clear() {
  // Testing first keeps the common case (nothing raised) to one cheap read.
  if (std::fetestexcept(fault_flags) != 0) std::feclearexcept(fault_flags);
}

bool fpu_faulted() { return std::fetestexcept(fault_flags) != 0; }

#endif

}  // namespace calc::platform
