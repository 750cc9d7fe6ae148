# tessel compile FILE -o OUT.tsi: the interchange file is 2265 + n + L bytes
# (source length n, code length L) and starts with its magic; a failed compile
# writes nothing.
#   -DTESSEL="prog|..."  -DSOURCE_DIR=dir  -DOUT_DIR=dir
string(REPLACE "|" ";" TESSEL "${TESSEL}")
set(out ${OUT_DIR}/compile_o.tsi)
file(REMOVE ${out})
execute_process(COMMAND ${TESSEL} compile ${SOURCE_DIR}/one.tss -o ${out} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "compile -o failed with ${rc}")
endif()
file(SIZE ${out} size)
if(NOT size EQUAL 2283)  # "R = 1;": n = 6, L = 12
  message(FATAL_ERROR "interchange file has ${size} bytes, expected 2283")
endif()
file(READ ${out} magic LIMIT 10)
if(NOT magic STREQUAL "//TSI1.08\n")
  message(FATAL_ERROR "bad magic '${magic}'")
endif()

set(bad ${OUT_DIR}/compile_o_failed.tsi)
file(REMOVE ${bad})
execute_process(COMMAND ${TESSEL} compile ${SOURCE_DIR}/syntax_error.tss -o ${bad} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 1 OR EXISTS ${bad})
  message(FATAL_ERROR "a failed compile must exit 1 and write nothing (exit ${rc})")
endif()
