# The window's own keys: the screenshot test reads the PNG back with
# SDL2_image, and the shortcuts are tried on a real window under Xvfb through
# a probe program that reports what the demo and the window see.
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
if(TARGET stroller2_window_screenshot_test)
  target_link_libraries(stroller2_window_screenshot_test PRIVATE PkgConfig::SDL2_IMAGE
                                                                 PkgConfig::SDL2)
endif()

add_executable(stroller2_window_probe ${CMAKE_CURRENT_LIST_DIR}/window_probe.cpp)
target_link_libraries(stroller2_window_probe PRIVATE stroller2_lib PkgConfig::SDL2_IMAGE
                                                     PkgConfig::SDL2)
add_test(NAME stroller2_window_shortcuts
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_shortcuts.sh
                 $<TARGET_FILE:stroller2_window_probe>)
set_tests_properties(stroller2_window_shortcuts PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# A request the X server refuses while the window is open: the test makes it
# through Xlib on a private Xvfb.
pkg_check_modules(TEST_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(stroller2_x_refusal_test PRIVATE PkgConfig::TEST_X11)
target_include_directories(stroller2_x_refusal_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e/harness)

# The window opened by mode 0x13 and closed by the text mode, seen through the
# X tools on a private Xvfb.
target_include_directories(stroller2_window_mode_test PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e/harness)
