# Runs one tessel run command and checks its exit status, stderr and the
# output file: the same pixels as EXPECTED after success (compared decoded,
# so the compressor's choices do not matter), absent after failure. A report
# of the sanitizers fails every case.
#   -DCOMMAND="prog|arg|..." -DEXPECT_RC=N -DOUT=file [-DEXPECTED=file] [-DSTDERR_REGEX=re]
#   -DPYTHON=python3 -DSAME_PIXELS=same_pixels.py
string(REPLACE "|" ";" COMMAND "${COMMAND}")
file(REMOVE ${OUT})
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REPLACE "\r\n" "\n" err "${err}")
if(err MATCHES "runtime error:|Sanitizer")
  message(FATAL_ERROR "the sanitizers reported:\n${err}")
endif()
if(NOT rc STREQUAL EXPECT_RC)
  message(FATAL_ERROR "exit status ${rc}, expected ${EXPECT_RC}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
  message(FATAL_ERROR "stderr does not match '${STDERR_REGEX}':\n${err}")
endif()
if(EXPECT_RC STREQUAL "0")
  if(NOT EXISTS ${OUT})
    message(FATAL_ERROR "the run left no ${OUT}")
  endif()
  if(EXPECTED)
    execute_process(COMMAND ${PYTHON} ${SAME_PIXELS} ${OUT} ${EXPECTED} RESULT_VARIABLE differ OUTPUT_VARIABLE report)
    if(differ)
      message(FATAL_ERROR "${OUT} differs from ${EXPECTED}:\n${report}")
    endif()
  endif()
elseif(EXISTS ${OUT} OR EXISTS ${OUT}.part)
  message(FATAL_ERROR "a failed run left ${OUT} behind")
endif()
file(REMOVE ${OUT})
