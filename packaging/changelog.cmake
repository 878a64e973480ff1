# Reads CHANGELOG.md and gives its releases in Debian's changelog format, so
# that the packages' changelog.Debian.gz is made from the one changelog kept
# in the tree. A release is a "## VERSION (YYYY-MM-DD)" heading followed by
# "- " items, each of which may go on over lines indented by two spaces.

# The day of the week of a date (Sakamoto's method), as Debian's date form
# names it.
function(flint_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR i "${month} - 1")
  list(GET offsets ${i} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR w "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  list(GET names ${w} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# flint_debian_changelog(FILE PACKAGE RELEASE MAINTAINER OUT_TEXT OUT_DATE):
# the whole changelog, and the newest release's date (YYYY-MM-DD).
function(flint_debian_changelog file package release maintainer out_text out_date)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  file(STRINGS ${file} lines)
  set(text "")
  set(entry "")
  set(newest "")
  set(trailer "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9][0-9.]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
      string(APPEND text "${entry}${trailer}")
      set(version ${CMAKE_MATCH_1})
      set(y ${CMAKE_MATCH_2})
      math(EXPR m "${CMAKE_MATCH_3}")
      math(EXPR d "${CMAKE_MATCH_4}")
      if(newest STREQUAL "")
        set(newest "${y}-${CMAKE_MATCH_3}-${CMAKE_MATCH_4}")
      endif()
      flint_weekday(${y} ${m} ${d} wd)
      math(EXPR mi "${m} - 1")
      list(GET months ${mi} mon)
      set(entry "${package} (${version}-${release}) unstable; urgency=medium\n\n")
      set(trailer
          "\n -- ${maintainer}  ${wd}, ${CMAKE_MATCH_4} ${mon} ${y} 00:00:00 +0000\n\n")
    elseif(NOT entry STREQUAL "" AND line MATCHES "^- (.*)$")
      string(APPEND entry "  * ${CMAKE_MATCH_1}\n")
    elseif(NOT entry STREQUAL "" AND line MATCHES "^  (.*)$")
      string(APPEND entry "    ${CMAKE_MATCH_1}\n")
    endif()
  endforeach()
  string(APPEND text "${entry}${trailer}")
  if(newest STREQUAL "")
    message(FATAL_ERROR "${file} names no release (a \"## VERSION (YYYY-MM-DD)\" heading)")
  endif()
  string(REGEX REPLACE "\n\n$" "\n" text "${text}")
  set(${out_text} "${text}" PARENT_SCOPE)
  set(${out_date} "${newest}" PARENT_SCOPE)
endfunction()
