# Writes logbook-report's bash completion to OUT: what PROGRAM help --completion bash prints, in the C
# locale so that the file is the same on every machine.
set(ENV{LC_ALL} C)
set(ENV{LANGUAGE} "")
get_filename_component(dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${PROGRAM} help --completion bash OUTPUT_FILE ${OUT}.new RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.new)
  message(FATAL_ERROR "${PROGRAM} help --completion bash failed: ${status}")
endif()
file(RENAME ${OUT}.new ${OUT})
