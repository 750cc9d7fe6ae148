# Helpers of the command-line story scripts, which run tessel many times in
# one work directory. Scripts are given -DTESSEL=cmd|args and -DWORK=dir;
# `tessel` is the command as a list.
#   fresh_work()              an empty WORK with a settings file and library of its own
#   step(NAME RC [STDOUT text] [STDERR regex] [TIMEOUT s] ARGS ...)
#   same(NAME A B)            the two files are byte for byte the same
#   holds(NAME FILE TEXT)     the file exists and holds exactly TEXT
#   check(NAME CONDITION...)  an if() condition that must hold
#   limited(BLOCKS RESULT_VAR ERROR_VAR ARGS ...)  tessel under `ulimit -f BLOCKS`
set(failures 0)
string(REPLACE "|" ";" tessel "${TESSEL}")

macro(fresh_work)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  set(ENV{TESSALINE_SETTINGS} ${WORK}/settings.reg)
  set(ENV{TESSALINE_HOME} ${WORK}/home)
endmacro()

function(step name rc)
  cmake_parse_arguments(S "" "STDOUT;STDERR;TIMEOUT" "ARGS" ${ARGN})
  set(timeout)
  if(S_TIMEOUT)
    set(timeout TIMEOUT ${S_TIMEOUT})
  endif()
  execute_process(COMMAND ${tessel} ${S_ARGS} RESULT_VARIABLE got OUTPUT_VARIABLE out ERROR_VARIABLE err ${timeout})
  string(REPLACE "\r\n" "\n" out "${out}")
  string(REPLACE "\r\n" "\n" err "${err}")
  set(bad "")
  if(NOT got STREQUAL rc)
    set(bad "exit ${got}, expected ${rc}")
  elseif(DEFINED S_STDOUT AND NOT out STREQUAL S_STDOUT)
    set(bad "stdout [${out}], expected [${S_STDOUT}]")
  elseif(DEFINED S_STDERR AND NOT err MATCHES "${S_STDERR}")
    set(bad "stderr does not match ${S_STDERR}")
  endif()
  if(bad)
    message(SEND_ERROR "${name}: ${bad}\n  stderr: ${err}")
  else()
    message(STATUS "ok ${name}")
  endif()
endfunction()

function(same name a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differ)
  if(differ)
    message(SEND_ERROR "${name}: ${a} and ${b} differ")
  else()
    message(STATUS "ok ${name}")
  endif()
endfunction()

# The file exists and holds exactly text.
function(holds name path text)
  set(content "<missing>")
  if(EXISTS ${path} AND NOT IS_DIRECTORY ${path})
    file(READ ${path} content)
  endif()
  if(content STREQUAL text)
    message(STATUS "ok ${name}")
  else()
    message(SEND_ERROR "${name}: ${path} holds [${content}], expected [${text}]")
  endif()
endfunction()

macro(check name)
  if(${ARGN})
    message(STATUS "ok ${name}")
  else()
    message(SEND_ERROR "${name}: does not hold: ${ARGN}")
  endif()
endmacro()

# A Windows program cannot ignore the size-limit signal as tessel does on
# Linux, so under Wine the shell ignores it for it. Wine's server must be
# running before the limit is set, or it would start under the limit too: a
# first tessel --help starts it, and it outlives that call by seconds.
set(under_wine FALSE)
list(GET tessel 0 tessel_first)
if(tessel_first MATCHES "wine")
  set(under_wine TRUE)
endif()

function(limited blocks result_var error_var)
  cmake_parse_arguments(L "" "" "ARGS" ${ARGN})
  set(prefix "")
  if(under_wine)
    set(prefix "\"$1\" \"$2\" --help >/dev/null 2>&1; trap '' XFSZ; ")
  endif()
  execute_process(COMMAND bash -c "${prefix}ulimit -f ${blocks}; exec \"$@\"" limited ${tessel} ${L_ARGS}
    RESULT_VARIABLE got ERROR_VARIABLE err OUTPUT_QUIET)
  set(${result_var} "${got}" PARENT_SCOPE)
  set(${error_var} "${err}" PARENT_SCOPE)
endfunction()

# The inode and modification time of a file: changed by any rewrite.
function(file_identity path out_var)
  execute_process(COMMAND stat -c "%i %Y" ${path} OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(${out_var} "${id}" PARENT_SCOPE)
endfunction()
