# With CALC_HARDEN, every target is built with Debian's full set of hardening flags
# on top of calc_warnings: a position-independent executable (with CALC_STATIC a
# static one, linked so by cmake/program.cmake), read-only relocations bound at
# start-up (-z relro -z now), the stack protector, stack-clash protection,
# control-flow protection where the CPU has it (x86), and _FORTIFY_SOURCE. A flag
# the compiler or linker does not know stops the configure step, so that a
# hardened build never quietly lacks one.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(CheckPIESupported)

check_pie_supported(LANGUAGES CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "CALC_HARDEN: the compiler cannot link position-independent executables")
endif()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

function(calc_harden_compile flag)
  string(MAKE_C_IDENTIFIER "CALC_HAS${flag}" result)
  check_cxx_compiler_flag(${flag} ${result})
  if(NOT ${result})
    message(FATAL_ERROR "CALC_HARDEN: the compiler does not take ${flag}")
  endif()
  target_compile_options(calc_warnings INTERFACE ${flag})
endfunction()

function(calc_harden_link flag)
  string(REPLACE "LINKER:" "CALC_HAS_LINK" result "${flag}")
  string(MAKE_C_IDENTIFIER "${result}" result)
  check_linker_flag(CXX ${flag} ${result})
  if(NOT ${result})
    message(FATAL_ERROR "CALC_HARDEN: the linker does not take ${flag}")
  endif()
  target_link_options(calc_warnings INTERFACE ${flag})
endfunction()

calc_harden_compile(-fstack-protector-strong)
calc_harden_compile(-fstack-clash-protection)
# Fortified string and memory calls need the optimiser; a build type without it
# gets a warning from the C library's headers, not protection. Any level set
# before (a packager's CPPFLAGS) gives way to this one.
target_compile_options(calc_warnings INTERFACE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
calc_harden_link(LINKER:-z,relro)
calc_harden_link(LINKER:-z,now)

check_cxx_source_compiles([=[
#if !defined(__x86_64__) && !defined(__i386__)
#error no control-flow protection on this CPU
#endif
int main() { return 0; }
]=] CALC_TARGET_X86)
if(CALC_TARGET_X86)
  calc_harden_compile(-fcf-protection)
  # Every object compiled here carries the marks of indirect-branch tracking and
  # the shadow stack, but the linker keeps them only when every input has them, and
  # Debian 12's C start-up files (Scrt1.o, rcrt1.o, crti.o, crtn.o) and static C
  # library have none: the programs are marked as their own code is built. The
  # loader turns both features on only when every library loaded carries the marks
  # too; a static program's start-up code, from a C library built without them,
  # never does.
  calc_harden_link(LINKER:-z,ibt)
  calc_harden_link(LINKER:-z,shstk)
endif()
