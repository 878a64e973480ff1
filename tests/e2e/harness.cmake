# The pseudo-terminal harness the end-to-end tests of both programs link,
# and the in-memory terminal emulator the renderer's tests read back with.
if(NOT TARGET PkgConfig::VTERM)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
endif()
add_library(e2e_harness STATIC
  ${CMAKE_CURRENT_LIST_DIR}/harness/vterm_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/harness/pty_session.cpp)
target_include_directories(e2e_harness PUBLIC ${CMAKE_CURRENT_LIST_DIR}/harness)
target_link_libraries(e2e_harness PUBLIC PkgConfig::VTERM PRIVATE util)
