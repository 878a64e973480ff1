# FLiNTAPP's shell (title, menu, farewell) in a pseudo-terminal.
if(TARGET flintapp)
  add_executable(e2e_flintapp_shell_test ${CMAKE_CURRENT_LIST_DIR}/flintapp_shell_test.cpp)
  target_link_libraries(e2e_flintapp_shell_test PRIVATE e2e_harness GTest::gtest_main)
  target_compile_definitions(e2e_flintapp_shell_test PRIVATE
    FLINTAPP_BIN="$<TARGET_FILE:flintapp>"
    E2E_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(e2e_flintapp_shell_test flintapp)
  gtest_discover_tests(e2e_flintapp_shell_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endif()
