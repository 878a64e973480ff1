# The programs' command-line options: --help and --version, the true-colour
# and CP437 styles, and flintapp as a door over pipes.
if(TARGET flintapp AND TARGET e2e_harness)
  add_executable(e2e_options_test ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp)
  target_link_libraries(e2e_options_test PRIVATE e2e_harness console GTest::gtest_main)
  target_compile_definitions(e2e_options_test PRIVATE
    FLINTAPP_BIN="$<TARGET_FILE:flintapp>"
    E2E_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  add_dependencies(e2e_options_test flintapp)
  if(TARGET stroller2)
    target_compile_definitions(e2e_options_test PRIVATE STROLLER2_BIN="$<TARGET_FILE:stroller2>")
    add_dependencies(e2e_options_test stroller2)
  endif()
  gtest_discover_tests(e2e_options_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endif()
