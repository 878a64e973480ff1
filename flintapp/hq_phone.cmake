# The headquarters board's phone number, a build setting of every build of
# the application generator, checked here once.
set(FLINTAPP_HQ_PHONE "8o4.555.o1o9" CACHE STRING
    "The headquarters board's phone number: 3.3.4 digits, every zero written as o")
if(NOT FLINTAPP_HQ_PHONE MATCHES "^[1-9o][1-9o][1-9o]\\.[1-9o][1-9o][1-9o]\\.[1-9o][1-9o][1-9o][1-9o]$")
  message(FATAL_ERROR "FLINTAPP_HQ_PHONE must be three, three and four digits separated by dots, "
                      "with every zero written as the letter o (like 8o4.555.o1o9); got '${FLINTAPP_HQ_PHONE}'")
endif()
