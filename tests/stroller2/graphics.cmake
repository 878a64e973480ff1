# The picture tests need the generated pictures, the PCX cross-check needs
# SDL2_image, and the window test runs a real window under Xvfb.
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
foreach(t stroller2_pcx_test stroller2_sprite_test stroller2_screen_test stroller2_machine_test
          stroller2_pictures_test)
  if(TARGET ${t} AND TARGET pictures)
    add_dependencies(${t} pictures)
  endif()
endforeach()
# The pictures test runs the generator again to see it write the same bytes.
if(TARGET stroller2_pictures_test AND TARGET make_pictures)
  target_compile_definitions(stroller2_pictures_test PRIVATE
                             MAKE_PICTURES="$<TARGET_FILE:make_pictures>")
endif()
if(TARGET stroller2_pcx_test)
  target_link_libraries(stroller2_pcx_test PRIVATE PkgConfig::SDL2_IMAGE PkgConfig::SDL2)
endif()

add_executable(stroller2_show_picture ${CMAKE_CURRENT_LIST_DIR}/show_picture.cpp)
target_link_libraries(stroller2_show_picture PRIVATE stroller2_lib PkgConfig::SDL2_IMAGE
                                                     PkgConfig::SDL2)
if(TARGET pictures)
  add_dependencies(stroller2_show_picture pictures)
endif()
add_test(NAME stroller2_window_shows_the_picture
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:stroller2_show_picture>
                 ${CMAKE_BINARY_DIR}/res)
set_tests_properties(stroller2_window_shows_the_picture PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
