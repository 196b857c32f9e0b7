# Compresses a file as Debian ships manual pages and changelogs: gzip -9n (best compression, no name and no
# time stamp in the header, so that the same input always gives the same bytes).
# cmake -DGZIP=/usr/bin/gzip -DIN=file -DOUT=file.gz -P debian_gzip.cmake
execute_process(COMMAND ${GZIP} -9 -n -c INPUT_FILE ${IN} OUTPUT_FILE ${OUT}.tmp RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUT}.tmp)
  message(FATAL_ERROR "${IN}: gzip failed")
endif()
file(RENAME ${OUT}.tmp ${OUT})
