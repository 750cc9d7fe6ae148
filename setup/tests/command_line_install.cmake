# The command-line install: installs the build into a fresh prefix and runs
# the installed tessel on an installed example.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()
foreach(example swirl.tss ripple.tss emboss.tss posterize.tss tiles.png)
  if(NOT EXISTS ${PREFIX}/share/tessaline/examples/${example})
    message(FATAL_ERROR "${example} was not installed")
  endif()
endforeach()
set(examples ${PREFIX}/share/tessaline/examples)
execute_process(COMMAND ${PREFIX}/bin/tessel run ${examples}/swirl.tss ${examples}/tiles.png ${PREFIX}/out.png
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${PREFIX}/out.png)
  message(FATAL_ERROR "the installed tessel did not run the installed example: ${rc}\n${err}")
endif()
