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

# Two entries on one module file, as a hand-edited library may list them:
# adding under the second name or removing it leaves the first one's file.
fresh_work()
file(WRITE ${WORK}/half.tss "R=r/2;\r\n")
file(WRITE ${WORK}/invert.tss "R=255-r;\r\n")
step(add_half 0 ARGS library add Half ${WORK}/half.tss)
file(READ ${settings} reg)
string(REPLACE "\"Half\"=\"Tmod0001.tsm\"" "\"Half\"=\"Tmod0001.tsm\"\r\n\"Twin\"=\"Tmod0001.tsm\"" reg "${reg}")
file(WRITE ${settings} "${reg}")
file(READ ${modules}/Tmod0001.tsm half_module HEX)
step(run_half 0 ARGS run Half ${INPUT} ${WORK}/half.png --seed 1)
step(run_twin 0 ARGS run Twin ${INPUT} ${WORK}/twin.png --seed 1)
same(both_entries_read_the_shared_file ${WORK}/half.png ${WORK}/twin.png)
step(add_under_the_twin 0 ARGS library add Twin ${WORK}/invert.tss)
file(READ ${modules}/Tmod0001.tsm after HEX)
check(adding_keeps_the_shared_file half_module STREQUAL after)
step(run_half_again 0 ARGS run Half ${INPUT} ${WORK}/half_again.png --seed 1)
same(the_first_filter_is_unchanged ${WORK}/half.png ${WORK}/half_again.png)
file(READ ${settings} reg)
string(REPLACE "\"Half\"=\"Tmod0001.tsm\"" "\"Half\"=\"Tmod0001.tsm\"\r\n\"Triplet\"=\"Tmod0001.tsm\"" reg "${reg}")
file(WRITE ${settings} "${reg}")
step(remove_the_triplet 0 ARGS library remove Triplet)
check(removing_keeps_the_shared_file EXISTS ${modules}/Tmod0001.tsm)
step(run_half_after_remove 0 ARGS run Half ${INPUT} ${WORK}/half_after.png --seed 1)
same(the_first_filter_still_runs ${WORK}/half.png ${WORK}/half_after.png)

# A module holding one filter's text and another's code: run by name, it
# runs what its text compiles to, says so naming the filter, and leaves the
# file alone; exported, it is the text's own filter.
fresh_work()
file(WRITE ${WORK}/half.tss "R=r/2;\r\n")
file(WRITE ${WORK}/invert.tss "R=255-r;\r\n")
step(add_shown 0 ARGS library add Shown ${WORK}/half.tss)
step(add_other 0 ARGS library add Other ${WORK}/invert.tss)
file(READ ${modules}/Tmod0002.tsm other HEX)
file(SIZE ${WORK}/invert.tss other_text)
# The magic (12 bytes), then the half filter's text in place of the other's.
math(EXPR after_text "2 * (12 + ${other_text})")
string(SUBSTRING "${other}" 0 24 magic)
string(SUBSTRING "${other}" ${after_text} -1 rest)
file(READ ${WORK}/half.tss text HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" forged "${magic}${text}${rest}")
execute_process(COMMAND printf "${forged}" OUTPUT_FILE ${modules}/Tmod0001.tsm)
file(READ ${modules}/Tmod0001.tsm forged_module HEX)
step(run_forged_by_name 0 STDERR "filter 'Shown' is not what its source text compiles to; it was compiled again"
     ARGS run Shown ${INPUT} ${WORK}/forged.png --seed 1)
step(run_its_text 0 ARGS run ${WORK}/half.tss ${INPUT} ${WORK}/text.png --seed 1)
same(the_forged_module_runs_its_text ${WORK}/forged.png ${WORK}/text.png)
file(READ ${modules}/Tmod0001.tsm after HEX)
check(the_forged_module_is_left_alone forged_module STREQUAL after)
step(run_forged_file 1 STDERR "does not match its source" ARGS run ${modules}/Tmod0001.tsm ${INPUT} ${WORK}/x.png)
step(export_forged 0 ARGS library export Shown ${WORK}/shown.tsi)
step(run_exported 0 ARGS run ${WORK}/shown.tsi ${INPUT} ${WORK}/exported.png --seed 1)
same(the_export_is_the_texts_filter ${WORK}/exported.png ${WORK}/text.png)

# Inputs that are no regular files are refused before anything waits on them.
if(NOT WINDOWS)
  execute_process(COMMAND mkfifo ${WORK}/fifo.png ${WORK}/fifo.afs)
  file(MAKE_DIRECTORY ${WORK}/folder.png)
  foreach(case "convert_a_fifo|Cannot import Adobe source!.*fifo.afs|convert|${WORK}/fifo.afs|${WORK}/x.tss"
               "run_on_a_fifo|fifo.png.*not a regular file but a device or FIFO|run|${WORK}/half.tss|${WORK}/fifo.png|${WORK}/x.png"
               "run_with_a_fifo_mask|fifo.png.*not a regular file but a device or FIFO|run|${WORK}/half.tss|${INPUT}|${WORK}/x.png|--mask|${WORK}/fifo.png"
               "run_on_a_folder|folder.png.*not a regular file but a directory|run|${WORK}/half.tss|${WORK}/folder.png|${WORK}/x.png")
    string(REPLACE "|" ";" case "${case}")
    list(POP_FRONT case name expected)
    if(name MATCHES "^convert")
      set(rc 1)
    else()
      set(rc 2)
    endif()
    step(${name} ${rc} STDERR "${expected}" TIMEOUT 30 ARGS ${case})
  endforeach()
endif()
