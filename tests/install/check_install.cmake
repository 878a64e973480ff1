# Installs the build into a fresh prefix and checks that everything a user
# runs or reads is where the README says: the programs, the pictures the demo
# needs beside it, a man page, a desktop entry that runs the installed
# program and AppStream metainfo for each.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(files bin/flintapp share/man/man6/flintapp.6.gz share/doc/flint_stroller/README.md
          share/doc/flint_stroller/LICENSE share/applications/flintapp.desktop
          share/metainfo/org.example.flint_stroller.flintapp.metainfo.xml)
set(programs flintapp)
if(STROLLER2)
  list(APPEND files bin/stroller2 share/stroller2/ship.res share/stroller2/b0.res
       share/stroller2/b1.res share/stroller2/b2.res share/stroller2/b3.res
       share/man/man6/stroller2.6.gz share/applications/stroller2.desktop
       share/metainfo/org.example.flint_stroller.stroller2.metainfo.xml
       share/icons/hicolor/128x128/apps/stroller2.png)
  list(APPEND programs stroller2)
endif()
foreach(f ${files})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(program ${programs})
  # The desktop entry runs the program where this install put it.
  file(STRINGS ${PREFIX}/share/applications/${program}.desktop exec REGEX "^Exec=")
  if(NOT exec STREQUAL "Exec=${PREFIX}/bin/${program}")
    message(FATAL_ERROR "${program}.desktop says \"${exec}\", not Exec=${PREFIX}/bin/${program}")
  endif()
  execute_process(COMMAND ${PREFIX}/bin/${program} --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^${program} ")
    message(FATAL_ERROR "installed ${program} --version said \"${out}\" (status ${status})")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
