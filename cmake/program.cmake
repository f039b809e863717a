# calc_program(<target> plain|full [FIRST <library>...]) declares velmina (plain)
# or velmora (full), or a test's copy of one: program_main.cpp and the variant's
# file over the shared shell and the variant's console writers (velmina's output
# buffer, velmora's editor and screen), linked as CALC_STATIC says. The libraries
# after FIRST come ahead of the program's own on the link line: an object library
# of a test (the fault injection's system calls) whose objects stand in for those
# of the same names in the static libraries, which the linker then never takes.

# Statically linked, a program maps no shared libraries at start-up: it starts in
# about half the time and needs about a third of the memory. A hardened build
# links it as a static position-independent executable, which relocates itself to
# a random address as the loader would place a dynamically linked one.
set(calc_static_link)
if(CALC_STATIC)
  set(calc_static_link -static)
  if(CALC_HARDEN AND NOT WIN32)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -static-pie CALC_HAS_STATIC_PIE)
    if(NOT CALC_HAS_STATIC_PIE)
      message(FATAL_ERROR "CALC_HARDEN with CALC_STATIC: the compiler cannot link with -static-pie")
    endif()
    set(calc_static_link -static-pie)
  endif()
endif()

function(calc_program target variant)
  cmake_parse_arguments(arg "" "" "FIRST" ${ARGN})
  if(variant STREQUAL plain)
    set(writers calc_output_buffer)
  elseif(variant STREQUAL full)
    set(writers calc_editor calc_screen)
  else()
    message(FATAL_ERROR "calc_program(${target}): the variant is plain or full, not '${variant}'")
  endif()
  add_executable(${target} ${PROJECT_SOURCE_DIR}/shell/program_main.cpp
                 ${PROJECT_SOURCE_DIR}/shell/variant_${variant}.cpp)
  target_link_libraries(${target} PRIVATE ${arg_FIRST} calc_shell ${writers} calc_warnings)
  # Given with the libraries, the link's kind comes after the -pie that CMake puts
  # among the link options of a position-independent executable: the compiler
  # takes the last of -pie and -static-pie, and a -pie after -static-pie would make
  # the program dynamic again.
  target_link_libraries(${target} PRIVATE ${calc_static_link})
endfunction()
