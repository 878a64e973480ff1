# The io test also feeds SDL key and mouse events through the SDL input side.
if(TARGET stroller2_io_test)
  target_link_libraries(stroller2_io_test PRIVATE PkgConfig::SDL2)
endif()
