# velmora's own part: the editor, history and screen pieces tested on the in-memory
# screen, and the real program tested on pseudo-terminals.
file(GLOB editor_test_sources CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_SOURCE_DIR}/unit/editor/*_test.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/unit/platform/*_test.cpp)
# With velmora's variant file, so that whole sessions run on the in-memory screen.
add_executable(calc_editor_tests ${editor_test_sources} ${PROJECT_SOURCE_DIR}/shell/variant_full.cpp)
# The editor before the memory screen, which provides the screen functions it calls.
target_link_libraries(calc_editor_tests PRIVATE calc_shell calc_editor calc_memory_screen
                      GTest::gtest GTest::gtest_main calc_warnings)
calc_discover_tests(calc_editor_tests DISCOVERY_TIMEOUT 30)

# A cross build leaves these out: the tests start velmora themselves (forkpty and
# exec, or tmux), and a program for another CPU only starts through qemu-user or
# wine from the shell, not from an emulated process's exec.
if(TARGET velmora AND NOT CMAKE_CROSSCOMPILING)
  # The real program on a pseudo-terminal whose other side is the test.
  add_executable(calc_pty_tests pty/pty_test.cpp)
  target_link_libraries(calc_pty_tests PRIVATE GTest::gtest GTest::gtest_main calc_warnings)
  target_compile_definitions(calc_pty_tests PRIVATE VELMORA_PATH="$<TARGET_FILE:velmora>")
  add_dependencies(calc_pty_tests velmora)
  calc_discover_tests(calc_pty_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)

  # The screen as a terminal emulator that does not reflow shows it: libvterm in the
  # test process. Without libvterm these tests are left out of the build; the test
  # command installs it.
  # (Not in a cross build: the build machine's library would not link.)
  option(CALC_REQUIRE_VTERM "Fail when libvterm is missing instead of leaving its tests out" OFF)
  if(NOT CMAKE_CROSSCOMPILING)
    find_package(PkgConfig QUIET)
    if(PkgConfig_FOUND)
      pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)
    endif()
  endif()
  if(CALC_REQUIRE_VTERM AND NOT VTERM_FOUND)
    message(FATAL_ERROR "libvterm (pkg-config vterm) is needed for the terminal screen tests")
  endif()
  if(VTERM_FOUND)
    add_executable(calc_vterm_tests pty/vterm_screen_test.cpp)
    target_link_libraries(calc_vterm_tests PRIVATE PkgConfig::VTERM GTest::gtest GTest::gtest_main
                          calc_warnings)
    target_compile_definitions(calc_vterm_tests PRIVATE VELMORA_PATH="$<TARGET_FILE:velmora>")
    add_dependencies(calc_vterm_tests velmora)
    gtest_discover_tests(calc_vterm_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 60)
  else()
    message(STATUS "libvterm not found: the tests on a non-reflowing terminal are left out")
  endif()

  # The screen as a real terminal emulator shows it; skipped without tmux.
  add_test(NAME pty.velmora.tmux_screen
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/pty/tmux_screen_test.sh $<TARGET_FILE:velmora>)
  set_tests_properties(pty.velmora.tmux_screen PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
