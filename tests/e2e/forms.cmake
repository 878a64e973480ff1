# The questionnaires end to end: the real flintapp in a pseudo-terminal
# answers the artist form, and its file on disk is compared with the fixture.
if(TARGET flintapp AND TARGET e2e_harness)
  add_executable(e2e_forms ${CMAKE_CURRENT_LIST_DIR}/forms_test.cpp)
  target_link_libraries(e2e_forms PRIVATE e2e_harness console GTest::gtest_main)
  target_include_directories(e2e_forms PRIVATE ${PROJECT_SOURCE_DIR}/tests/flintapp)
  target_compile_definitions(e2e_forms PRIVATE
    FLINTAPP_BIN="$<TARGET_FILE:flintapp>"
    FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/flintapp/fixtures"
    FLINTAPP_HQ_PHONE="${FLINTAPP_HQ_PHONE}")
  add_dependencies(e2e_forms flintapp)
  gtest_discover_tests(e2e_forms DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
endif()
