# The real programs when things go wrong: closed input, hangups, signals, a
# terminal too small, floods of keys, unwritable files; damaged pictures and
# no window system for the demo.
if(TARGET flintapp AND TARGET e2e_harness
   AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/faults_flintapp_test.cpp)
  add_executable(e2e_faults_flintapp ${CMAKE_CURRENT_LIST_DIR}/faults_flintapp_test.cpp)
  target_link_libraries(e2e_faults_flintapp PRIVATE e2e_harness console util GTest::gtest_main)
  target_compile_definitions(e2e_faults_flintapp PRIVATE FLINTAPP_BIN="$<TARGET_FILE:flintapp>")
  add_dependencies(e2e_faults_flintapp flintapp)
  gtest_discover_tests(e2e_faults_flintapp DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
endif()

if(TARGET stroller2 AND TARGET e2e_harness AND TARGET stroller2_lib
   AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/faults_stroller2_test.cpp)
  add_executable(e2e_faults_stroller2 ${CMAKE_CURRENT_LIST_DIR}/faults_stroller2_test.cpp)
  target_link_libraries(e2e_faults_stroller2 PRIVATE e2e_harness stroller2_lib GTest::gtest_main)
  target_compile_definitions(e2e_faults_stroller2 PRIVATE
    STROLLER2_BIN="$<TARGET_FILE:stroller2>" STROLLER2_RES="${CMAKE_BINARY_DIR}/res")
  add_dependencies(e2e_faults_stroller2 stroller2)
  if(TARGET pictures)
    add_dependencies(e2e_faults_stroller2 pictures)
  endif()
  gtest_discover_tests(e2e_faults_stroller2 DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 180)
endif()
