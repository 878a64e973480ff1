# stroller2 end to end: the dialogue in a pseudo-terminal, the window on a
# private Xvfb, keys through xdotool. Exits 77 (skipped) without Xvfb.
if(TARGET stroller2 AND TARGET e2e_harness AND TARGET stroller2_lib)
  add_executable(e2e_stroller2 ${CMAKE_CURRENT_LIST_DIR}/stroller2_test.cpp)
  # The test clicks the window's close button as a window manager does, through Xlib.
  pkg_check_modules(E2E_X11 REQUIRED IMPORTED_TARGET x11)
  target_link_libraries(e2e_stroller2 PRIVATE e2e_harness stroller2_lib GTest::gtest
                                              PkgConfig::E2E_X11)
  target_compile_definitions(e2e_stroller2 PRIVATE
    STROLLER2_BIN="$<TARGET_FILE:stroller2>" STROLLER2_RES="${CMAKE_BINARY_DIR}/res")
  add_dependencies(e2e_stroller2 stroller2)
  if(TARGET pictures)
    add_dependencies(e2e_stroller2 pictures)
  endif()
  add_test(NAME e2e_stroller2 COMMAND e2e_stroller2)
  set_tests_properties(e2e_stroller2 PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
