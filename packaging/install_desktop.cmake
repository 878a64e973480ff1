# Run by `cmake --install`: writes a desktop entry straight into the install,
# its Exec= the program's installed path (GLib drops an entry whose bare
# name is not on PATH, and /usr/games often is not), so that --prefix DIR
# gets DIR's path. Each install writes only into its own prefix: installs of
# one tree side by side share no file.
foreach(dir BINDIR APPLICATIONS)
  if(NOT IS_ABSOLUTE "${FLINT_${dir}}")
    set(FLINT_${dir} "${CMAKE_INSTALL_PREFIX}/${FLINT_${dir}}")
  endif()
endforeach()
set(BINDIR "${FLINT_BINDIR}")
get_filename_component(name "${FLINT_DESKTOP_IN}" NAME_WLE)
set(out "$ENV{DESTDIR}${FLINT_APPLICATIONS}/${name}")
message(STATUS "Installing: ${out}")
configure_file("${FLINT_DESKTOP_IN}" "${out}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${out}")
