# The library as a hostile user leaves it: stored values outside their
# ranges, modules whose code is not what their text compiles to, two entries
# on one module file, absurd module counts, inputs that are no regular files.
#   -DTESSEL=cmd|args  -DWORK=dir  -DINPUT=image  -DHERE=this directory
cmake_policy(SET CMP0007 NEW)
include(${HERE}/../steps.cmake)
fresh_work()
set(settings ${WORK}/settings.reg)
set(modules ${WORK}/home/TSModuls)

# The settings value of a filter as the main dialog stores it, with slider 1
# at value and everything else 0.
function(store_slider1 name value)
  math(EXPR word "${value} & 0xFFFFFFFF" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${word}" 2 -1 word)
  string(LENGTH "${word}" digits)
  while(digits LESS 8)
    string(PREPEND word "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  string(TOLOWER "${word}" word)
  string(SUBSTRING "${word}" 6 2 b0)
  string(SUBSTRING "${word}" 4 2 b1)
  string(SUBSTRING "${word}" 2 2 b2)
  string(SUBSTRING "${word}" 0 2 b3)
  set(values "${b0},${b1},${b2},${b3}")
  foreach(i RANGE 2 24)
    string(APPEND values ",00,00,00,00")
  endforeach()
  file(READ ${settings} reg)
  string(REGEX REPLACE "\"-sl@id#er-${name}\"=hex:[^\"]*" "\"-sl@id#er-${name}\"=hex:${values}\r\n" reg "${reg}")
  file(WRITE ${settings} "${reg}")
endfunction()

# Stored slider values are brought into the slider's range (0..255 here), as
# the dialog shows them, and each one brought in is named.
file(WRITE ${WORK}/clamp.tss "R=ctl(0)/4+1;\r\nG=g;\r\nB=b;\r\n")
step(add_clamp 0 ARGS library add Clamp ${WORK}/clamp.tss)
foreach(case "1000;255;slider 1 lies outside 0..255; 255 is used" "-5;0;slider 1 lies outside 0..255; 0 is used"
             "100;100;none")
  list(GET case 0 stored)
  list(GET case 1 used)
  list(GET case 2 warning)
  store_slider1(Clamp ${stored})
  step(stored_${stored}_runs 0 ARGS run Clamp ${INPUT} ${WORK}/stored.png --seed 1)
  step(given_${used}_runs 0 ARGS run ${WORK}/clamp.tss ${INPUT} ${WORK}/given.png --seed 1 --slider 1=${used})
  same(stored_${stored}_runs_as_${used} ${WORK}/stored.png ${WORK}/given.png)
  execute_process(COMMAND ${tessel} run Clamp ${INPUT} ${WORK}/stored.png ERROR_VARIABLE err)
  if(NOT warning STREQUAL "none")
    check(stored_${stored}_is_named err MATCHES "warning: library filter 'Clamp': the stored value ${stored} of ${warning}")
  else()
    check(stored_${stored}_is_not_named NOT err MATCHES "warning")
  endif()
endforeach()
# A value given on the command line is the user's own and is left as given.
step(given_1000_runs 0 ARGS run Clamp ${INPUT} ${WORK}/given.png --seed 1 --slider 1=1000)
step(given_1000_from_source 0 ARGS run ${WORK}/clamp.tss ${INPUT} ${WORK}/source.png --seed 1 --slider 1=1000)
same(given_values_are_not_clamped ${WORK}/given.png ${WORK}/source.png)
