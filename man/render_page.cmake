# Turns one scdoc source into a manual page: the version filled in, scdoc's roff with every non-ASCII
# character as a groff escape (preconv), and the Cyrillic fallbacks in front. DATE_EPOCH dates the page.
# cmake -DSCDOC=... -DPRECONV=... -DSOURCE=x.1.scd -DFALLBACK=cyrillic.tmac -DPAGE=x.1 -DVERSION=1.0.0
#       [-DDATE_EPOCH=seconds] -P render_page.cmake
foreach(var SCDOC PRECONV SOURCE FALLBACK PAGE VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render_page.cmake: ${var} is not set")
  endif()
endforeach()

set(PROJECT_VERSION ${VERSION})
configure_file(${SOURCE} ${PAGE}.scd @ONLY)
if(DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} ${DATE_EPOCH})
endif()
execute_process(COMMAND ${SCDOC} COMMAND ${PRECONV} -e utf-8 INPUT_FILE ${PAGE}.scd OUTPUT_VARIABLE roff
                RESULTS_VARIABLE statuses ERROR_VARIABLE errors)
if(NOT statuses STREQUAL "0;0" OR errors)
  message(FATAL_ERROR "${SOURCE}: scdoc or preconv failed: ${errors}")
endif()
# preconv's first line names its input, here "-"; without it groff names the page in its messages.
string(REGEX REPLACE "^\\.lf [^\n]*\n" "" roff "${roff}")
file(READ ${FALLBACK} fallback)
file(WRITE ${PAGE} "${fallback}${roff}")

