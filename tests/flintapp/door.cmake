# The door's stream is read back by libvterm and drawn by ansilove, its
# pictures loaded through SDL2_image.
pkg_check_modules(DOOR_SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
if(TARGET flintapp_door_stream_test)
  target_link_libraries(flintapp_door_stream_test PRIVATE e2e_harness PkgConfig::DOOR_SDL2_IMAGE
                                                          PkgConfig::SDL2)
  target_compile_definitions(flintapp_door_stream_test PRIVATE
      ANSILOVE_WORK_DIR="${CMAKE_CURRENT_BINARY_DIR}/ansilove")
endif()
