# FLiNTAPP as a BBS door end to end: Debian's telnet client through
# Debian's telnetd, and through a socket handed over as DOOR32.SYS says;
# two callers at once; drop files the door refuses.
if(TARGET flintapp AND TARGET e2e_harness)
  add_executable(door_listener ${CMAKE_CURRENT_LIST_DIR}/harness/door_listener.cpp)
  set_target_properties(door_listener PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_executable(e2e_door_test ${CMAKE_CURRENT_LIST_DIR}/door_test.cpp)
  target_link_libraries(e2e_door_test PRIVATE e2e_harness console GTest::gtest_main)
  target_include_directories(e2e_door_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/flintapp)
  target_compile_definitions(e2e_door_test PRIVATE
    FLINTAPP_BIN="$<TARGET_FILE:flintapp>"
    DOOR_LISTENER_BIN="$<TARGET_FILE:door_listener>"
    FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/flintapp/fixtures"
    FLINTAPP_HQ_PHONE="${FLINTAPP_HQ_PHONE}")
  add_dependencies(e2e_door_test flintapp door_listener)
  gtest_discover_tests(e2e_door_test DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
endif()
