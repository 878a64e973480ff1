# Lists the built site's files for the page and its offline worker:
#   cmake -DSITE=<site> -DWORKER=<web/page/sw.js> -P site_list.cmake
# writes <site>/files.json, each file's size in bytes under its path and the
# site's version, and <site>/sw.js, the worker with that version and the
# list of files it keeps. The version is a digest of every file's name and
# contents: any change to the site is a new worker, whose cache replaces the
# old one. The compressed copies are the same files and are not listed;
# neither are the list and the worker themselves. Each output is written only
# when it changed, so that a build that changed nothing changes nothing.
if(NOT SITE OR NOT WORKER)
  message(FATAL_ERROR "usage: cmake -DSITE=<site> -DWORKER=<sw.js> -P site_list.cmake")
endif()

file(GLOB_RECURSE names RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
list(FILTER names EXCLUDE REGEX "\\.(gz|br|new)$")
list(REMOVE_ITEM names sw.js files.json)
list(SORT names)

set(digests "")
set(sizes "")
set(paths "")
foreach(name ${names})
  if(name MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${SITE}/${name}: a file name with a quote or a backslash cannot be listed")
  endif()
  file(SHA256 ${SITE}/${name} digest)
  file(SIZE ${SITE}/${name} size)
  string(APPEND digests "${name} ${digest}\n")
  if(sizes)
    string(APPEND sizes ",\n")
    string(APPEND paths ",\n")
  endif()
  string(APPEND sizes "    \"${name}\": ${size}")
  string(APPEND paths "  \"${name}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)

set(list_file ${SITE}/files.json)
file(WRITE ${list_file}.new "{\n  \"version\": \"${version}\",\n  \"files\": {\n${sizes}\n  }\n}\n")
configure_file(${list_file}.new ${list_file} COPYONLY)
file(REMOVE ${list_file}.new)

set(SITE_VERSION ${version})
set(SITE_FILES "[\n${paths},\n  \"files.json\"\n]")
configure_file(${WORKER} ${SITE}/sw.js @ONLY)
