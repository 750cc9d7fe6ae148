# A user story of the plug-in in the test host: a library made with the
# command line, the story run through the host, and the picture compared
# with what the command line makes of the same filter and settings.
#   -DTESSEL=cmd|args  -DHOST=cmd|args  -DPLUGIN=file  -DSTORY=file  -DWORK=dir
#   -DEXAMPLES=dir  -DSHOTS=dir  -DPYTHON=exe  -DSAME=same_pixels.py
#   -DADD=name|file  -DRUN=args of `tessel run` after FILTER IN OUT
if(NOT DEFINED ENV{DISPLAY} OR "$ENV{DISPLAY}" STREQUAL "")
  message(FATAL_ERROR "the test host needs an X display: set DISPLAY (tools/run-tests.sh starts Xvfb)")
endif()
string(REPLACE "|" ";" tessel "${TESSEL}")
string(REPLACE "|" ";" host "${HOST}")
string(REPLACE "|" ";" add "${ADD}")
string(REPLACE "|" ";" run "${RUN}")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK} ${SHOTS})
set(ENV{TESSALINE_SETTINGS} ${WORK}/settings.reg)
set(ENV{TESSALINE_HOME} ${WORK}/home)

function(run_step name)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: exit ${rc}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
endfunction()

list(GET add 0 name)
list(GET add 1 source)
run_step("library add" ${tessel} library add ${name} ${source})
run_step("story" ${host} ${PLUGIN} ${EXAMPLES}/tiles.png ${WORK}/host.png --script ${STORY} --set SHOTS=${SHOTS})
run_step("tessel run" ${tessel} run ${source} ${EXAMPLES}/tiles.png ${WORK}/cli.png ${run})
run_step("same pixels" ${PYTHON} ${SAME} ${WORK}/host.png ${WORK}/cli.png)
