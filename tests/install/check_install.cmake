# Installs the build into a fresh prefix and checks that everything a user
# runs or reads is where the README says: the programs, the pictures the demo
# needs beside it, and a man page for each.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(files bin/flintapp share/man/man6/flintapp.6.gz share/doc/flintapp/copyright
          share/doc/flintapp/changelog.Debian.gz share/applications/flintapp.desktop)
set(programs flintapp)
if(STROLLER2)
  list(APPEND files bin/stroller2 share/stroller2/ship.res share/stroller2/b0.res
       share/stroller2/b1.res share/stroller2/b2.res share/stroller2/b3.res
       share/man/man6/stroller2.6.gz share/doc/stroller2/copyright
       share/doc/stroller2/changelog.Debian.gz share/applications/stroller2.desktop
       share/icons/hicolor/128x128/apps/stroller2.png)
  list(APPEND programs stroller2)
endif()
foreach(f ${files})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()
foreach(program ${programs})
  execute_process(COMMAND ${PREFIX}/bin/${program} --version
                  RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out MATCHES "^${program} ")
    message(FATAL_ERROR "installed ${program} --version said \"${out}\" (status ${status})")
  endif()
endforeach()
file(REMOVE_RECURSE ${PREFIX})
