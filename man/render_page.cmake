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
# scdoc asks for no hyphenation and a ragged right edge before .TH, which resets both. Set again after it,
# and with no break after a hyphen either: an option (--exchange-window), a program's name (logbook-report) or
# a file name is never split at a line's end, and a long Russian word leaves no wide gaps. A no-break space
# (U+00A0, which the sources put inside a screen's string such as " Create a new file ? ") is groff's own, on
# every device.
set(after_th [[.nh
.ad l
.cflags 0 -
.char \[u00A0] \~
]])
string(FIND "${roff}" "\n.TH " th)
if(th LESS 0)
  message(FATAL_ERROR "${SOURCE}: no .TH line in scdoc's output")
endif()
math(EXPR th "${th} + 1")
string(SUBSTRING "${roff}" ${th} -1 from_th)
string(FIND "${from_th}" "\n" th_length)
math(EXPR body "${th} + ${th_length} + 1")
string(SUBSTRING "${roff}" 0 ${body} head)
string(SUBSTRING "${roff}" ${body} -1 tail)
set(roff "${head}${after_th}${tail}")
file(READ ${FALLBACK} fallback)
file(WRITE ${PAGE} "${fallback}${roff}")

