# The screen half of the platform layer, velmora only. The pure pieces (teletype
# rules, key decoding) are shared by the real terminal and by the in-memory screen
# that the editor's tests link in its place.
add_library(calc_screen_core STATIC teletype.cpp key_decoder.cpp)
target_link_libraries(calc_screen_core PUBLIC calc_warnings)

add_library(calc_screen STATIC terminal_posix.cpp)
target_link_libraries(calc_screen PUBLIC calc_screen_core calc_platform calc_warnings)

if(CALC_BUILD_TESTS)
  # Reading past its queued keys fails the running GoogleTest test.
  include(${PROJECT_SOURCE_DIR}/cmake/googletest.cmake)
  add_library(calc_memory_screen STATIC memory_screen.cpp)
  target_link_libraries(calc_memory_screen PUBLIC calc_screen_core calc_platform calc_warnings
                        GTest::gtest)
endif()
