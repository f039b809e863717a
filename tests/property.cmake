# The digit routines of numeric/ against an independent exact reference over many
# doubles. Labelled "property"; optimised builds without sanitizers check a few
# million values, the others about 200,000, and so do builds that ask for the short
# runs (the cross builds whose tests run under qemu-user, some ten times slower).
option(CALC_PROPERTY_SHORT "Check the short property runs in optimised builds too" OFF)
add_executable(calc_property_tests
               ${CMAKE_CURRENT_SOURCE_DIR}/property/digits_property_test.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/reference/exact_decimal.cpp)
target_link_libraries(calc_property_tests PRIVATE calc_numeric calc_captured_output
                      GTest::gtest GTest::gtest_main calc_warnings)
if(CALC_SANITIZE OR CALC_FUZZ OR CALC_PROPERTY_SHORT)
  set(calc_property_thorough 0)
else()
  set(calc_property_thorough $<IF:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,1,0>)
endif()
target_compile_definitions(calc_property_tests PRIVATE
                           CALC_PROPERTY_THOROUGH=${calc_property_thorough})
calc_discover_tests(calc_property_tests DISCOVERY_TIMEOUT 30
                     PROPERTIES LABELS property TIMEOUT 600)

# The integer 64-bit-mantissa arithmetic of numeric/extended against the x87 unit
# it stands in for: only where long double is the x87 format, and natively (under
# wine its millions of floating-point environment calls take minutes).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$" AND NOT CMAKE_CROSSCOMPILING)
  add_executable(calc_extended_property_tests
                 ${CMAKE_CURRENT_SOURCE_DIR}/property/extended_property_test.cpp)
  target_link_libraries(calc_extended_property_tests PRIVATE calc_numeric calc_captured_output
                        GTest::gtest GTest::gtest_main calc_warnings)
  target_compile_definitions(calc_extended_property_tests PRIVATE
                             CALC_PROPERTY_THOROUGH=${calc_property_thorough})
  calc_discover_tests(calc_extended_property_tests DISCOVERY_TIMEOUT 30
                      PROPERTIES LABELS property TIMEOUT 600)
endif()

# The ten elementary routines of numeric/ against the committed reference table of
# MPFR's results: on every host, the cross-built ones under their emulators. The
# table's path is compiled in (qemu-user and wine both read the build machine's
# files).
set(calc_elementary_reference ${CMAKE_CURRENT_SOURCE_DIR}/property/elementary_reference.txt)
set(calc_elementary_hard_cases ${CMAKE_CURRENT_SOURCE_DIR}/property/elementary_hard_cases.txt)
add_library(calc_elementary_cases STATIC ${CMAKE_CURRENT_SOURCE_DIR}/reference/elementary_cases.cpp)
target_link_libraries(calc_elementary_cases PUBLIC calc_numeric calc_warnings)
add_executable(calc_elementary_reference_tests
               ${CMAKE_CURRENT_SOURCE_DIR}/property/elementary_reference_test.cpp)
# The numeric layer writes results through the console's writers, which a program
# links with its own output; in the tests the captured output stands in for them.
target_link_libraries(calc_elementary_reference_tests PRIVATE calc_elementary_cases calc_captured_output
                      GTest::gtest GTest::gtest_main calc_warnings)
target_compile_definitions(calc_elementary_reference_tests PRIVATE
                           CALC_ELEMENTARY_REFERENCE="${calc_elementary_reference}")
calc_discover_tests(calc_elementary_reference_tests DISCOVERY_TIMEOUT 30
                    PROPERTIES LABELS property TIMEOUT 600)

# Where both forms of the elementary routines are built (CALC_FUSED_DISPATCH: a
# plain form and a fused one, chosen at start-up by the CPU), the tests of their
# results run once in the form chosen and again, named with the suffix .plain_form, with
# the plain form forced: the environment of support/elementary_form_environment.cpp,
# linked into their binaries, reads CALC_ELEMENTARY_FORM.
if(CALC_FUSED_DISPATCH)
  add_library(calc_elementary_form_environment OBJECT
              ${CMAKE_CURRENT_SOURCE_DIR}/support/elementary_form_environment.cpp)
  target_link_libraries(calc_elementary_form_environment PUBLIC calc_numeric GTest::gtest calc_warnings)
endif()
function(calc_both_forms target)
  if(NOT CALC_FUSED_DISPATCH)
    return()
  endif()
  target_link_libraries(${target} PRIVATE calc_elementary_form_environment)
  set(plain_properties ENVIRONMENT CALC_ELEMENTARY_FORM=plain LABELS property TIMEOUT 600)
  if(WIN32)
    add_test(NAME ${target}.plain_form COMMAND ${target})
    set_tests_properties(${target}.plain_form PROPERTIES ${plain_properties})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 30 TEST_SUFFIX .plain_form PROPERTIES ${plain_properties})
  endif()
endfunction()
calc_both_forms(calc_elementary_reference_tests)

# The same routines against MPFR itself, natively (no host of a cross build has
# MPFR for the target): MPFR and GMP are test-only libraries, the programs link
# neither. calc_elementary_tool writes the reference table and the hard cases and
# makes the long runs (scripts/elementary_tables.sh, scripts/elementary_long_run.sh).
# Without MPFR these tests are left out and a plain build still configures; the
# test command asks for them with CALC_REQUIRE_MPFR.
option(CALC_REQUIRE_MPFR "Fail when MPFR is missing instead of leaving its tests out" OFF)
if(NOT CMAKE_CROSSCOMPILING)
  find_path(CALC_MPFR_INCLUDE_DIR mpfr.h)
  find_library(CALC_MPFR_LIBRARY mpfr)
  find_library(CALC_GMP_LIBRARY gmp)
  if(CALC_MPFR_INCLUDE_DIR AND CALC_MPFR_LIBRARY AND CALC_GMP_LIBRARY)
    add_library(calc_elementary_oracle STATIC
                ${CMAKE_CURRENT_SOURCE_DIR}/reference/elementary_mpfr.cpp
                ${CMAKE_CURRENT_SOURCE_DIR}/reference/elementary_arguments.cpp)
    target_include_directories(calc_elementary_oracle PUBLIC ${CALC_MPFR_INCLUDE_DIR})
    target_link_libraries(calc_elementary_oracle PUBLIC calc_elementary_cases
                          ${CALC_MPFR_LIBRARY} ${CALC_GMP_LIBRARY})

    add_executable(calc_elementary_property_tests
                   ${CMAKE_CURRENT_SOURCE_DIR}/property/elementary_property_test.cpp)
    target_link_libraries(calc_elementary_property_tests PRIVATE calc_elementary_oracle
                          calc_captured_output GTest::gtest GTest::gtest_main calc_warnings)
    target_compile_definitions(calc_elementary_property_tests PRIVATE
                               CALC_PROPERTY_THOROUGH=${calc_property_thorough}
                               CALC_ELEMENTARY_REFERENCE="${calc_elementary_reference}"
                               CALC_ELEMENTARY_HARD_CASES="${calc_elementary_hard_cases}")
    calc_discover_tests(calc_elementary_property_tests DISCOVERY_TIMEOUT 30
                        PROPERTIES LABELS property TIMEOUT 600)
    calc_both_forms(calc_elementary_property_tests)

    add_executable(calc_elementary_tool
                   ${CMAKE_CURRENT_SOURCE_DIR}/reference/elementary_tool.cpp
                   ${CMAKE_CURRENT_SOURCE_DIR}/reference/elementary_hard_search.cpp)
    target_link_libraries(calc_elementary_tool PRIVATE calc_elementary_oracle calc_captured_output
                          calc_warnings)
  elseif(CALC_REQUIRE_MPFR)
    message(FATAL_ERROR "MPFR and GMP (Debian: libmpfr-dev) are needed for "
                        "calc_elementary_property_tests and calc_elementary_tool, which "
                        "CALC_REQUIRE_MPFR keeps from being left out")
  else()
    string(CONCAT calc_mpfr_missing
           "MPFR or GMP not found: calc_elementary_property_tests (the ten elementary "
           "routines bit for bit against MPFR over seeded arguments of every family, "
           "their exact and hard cases, and the check that the committed reference table "
           "is MPFR's) and calc_elementary_tool (scripts/elementary_tables.sh, "
           "scripts/elementary_long_run.sh) are left out, and the routines are checked "
           "against the committed reference table only. Debian's libmpfr-dev brings them "
           "back.")
    message(STATUS "${calc_mpfr_missing}")
  endif()
endif()
