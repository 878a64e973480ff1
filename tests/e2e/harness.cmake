# The pseudo-terminal harness the end-to-end tests of both programs link,
# and the in-memory terminal emulator the renderer's tests read back with.
if(NOT TARGET PkgConfig::VTERM)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
endif()
add_library(e2e_harness STATIC
  ${CMAKE_CURRENT_LIST_DIR}/harness/vterm_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/harness/pty_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/harness/bbs_stream.cpp)
target_include_directories(e2e_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR}/harness)
target_link_libraries(e2e_harness PUBLIC PkgConfig::VTERM PRIVATE util)

# The harness's own test: the real terminal backend through a probe program.
add_executable(tty_probe ${CMAKE_CURRENT_LIST_DIR}/harness/tty_probe.cpp)
target_link_libraries(tty_probe PRIVATE console)
set_target_properties(tty_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_executable(e2e_tty_terminal_test ${CMAKE_CURRENT_LIST_DIR}/harness/tty_terminal_test.cpp)
target_link_libraries(e2e_tty_terminal_test PRIVATE e2e_harness GTest::gtest_main)
target_compile_definitions(e2e_tty_terminal_test PRIVATE TTY_PROBE_BIN="$<TARGET_FILE:tty_probe>")
add_dependencies(e2e_tty_terminal_test tty_probe)
gtest_discover_tests(e2e_tty_terminal_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
