# The renderer's output is read back by libvterm, an emulator we did not
# write; its wrapper lives with the end-to-end harness.
if(NOT TARGET PkgConfig::VTERM)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
endif()
if(TARGET console_renderer_test)
  target_link_libraries(console_renderer_test PRIVATE e2e_harness)
endif()
