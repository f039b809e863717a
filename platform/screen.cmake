# The screen half of the platform layer, velmora only. The pure pieces (teletype
# rules, key decoding) are shared by the real terminal and by the in-memory screen
# that the editor's tests link in its place.
add_library(calc_screen_core STATIC teletype.cpp key_decoder.cpp)
target_link_libraries(calc_screen_core PUBLIC calc_warnings)

if(WIN32)
  # The Windows console, through console_api.h; the tests build the same layer
  # with a simulated console in place of console_api_win32.cpp.
  set(calc_console_windows_sources ${CMAKE_CURRENT_LIST_DIR}/console_windows.cpp
      ${CMAKE_CURRENT_LIST_DIR}/console_keys.cpp ${CMAKE_CURRENT_LIST_DIR}/bios_data.cpp
      CACHE INTERNAL "")
  add_library(calc_screen STATIC ${calc_console_windows_sources} console_api_win32.cpp)
  target_link_libraries(calc_screen PUBLIC calc_screen_core calc_platform calc_warnings)
else()
  add_library(calc_screen STATIC terminal_posix.cpp bios_data.cpp)
  target_link_libraries(calc_screen PUBLIC calc_screen_core calc_platform calc_warnings)
endif()

if(CALC_BUILD_TESTS)
  # Reading past its queued keys fails the running GoogleTest test.
  include(${PROJECT_SOURCE_DIR}/cmake/googletest.cmake)
  add_library(calc_memory_screen STATIC memory_screen.cpp)
  target_link_libraries(calc_memory_screen PUBLIC calc_screen_core calc_platform calc_warnings
                        GTest::gtest)
endif()
