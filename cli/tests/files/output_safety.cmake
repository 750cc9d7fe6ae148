# What tessel writes, when the output is a link, a FIFO or a device, when
# files lie at the temporary names, when an output names its own source, when
# it is standard output, and when the disk is full (a file size limit).
# Whatever fails leaves every file as it was and says which and why.
#   -DTESSEL=cmd|args  -DWORK=dir  -DTESTS=cli/tests  -DFIXTURES=dir
include(${TESTS}/steps.cmake)
fresh_work()
set(filter ${TESTS}/run/formula.tss)
set(input ${TESTS}/run/input.png)
set(run run ${filter} ${input})
step(reference 0 ARGS ${run} ${WORK}/reference.png --seed 1)

# A linked OUT stays a link; the file it leads to gets the image.
file(WRITE ${WORK}/real.png "old")
file(CREATE_LINK real.png ${WORK}/link.png SYMBOLIC)
step(run_through_a_link 0 ARGS ${run} ${WORK}/link.png --seed 1)
check(the_link_stays IS_SYMLINK ${WORK}/link.png)
same(the_linked_file_has_the_image ${WORK}/real.png ${WORK}/reference.png)

# An OUT.part of someone else's, or a link planted there, is left alone.
file(WRITE ${WORK}/kept.png.part "someone's file")
step(run_beside_a_part_file 0 ARGS ${run} ${WORK}/kept.png --seed 1)
holds(the_part_file_is_kept ${WORK}/kept.png.part "someone's file")
file(CREATE_LINK ${WORK}/victim ${WORK}/planted.png.part SYMBOLIC)
step(run_beside_a_planted_link 0 ARGS ${run} ${WORK}/planted.png --seed 1)
check(the_link_is_not_followed NOT EXISTS ${WORK}/victim)
same(the_output_is_written ${WORK}/planted.png ${WORK}/reference.png)

# A FIFO or a device is refused and stays what it is (our own node, never /dev).
execute_process(COMMAND mkfifo ${WORK}/fifo.png)
step(run_into_a_fifo 1 STDERR "fifo.png.*not a regular file.*\"-\" writes to standard output" TIMEOUT 60
  ARGS ${run} ${WORK}/fifo.png --seed 1)
execute_process(COMMAND test -p ${WORK}/fifo.png RESULT_VARIABLE not_fifo)
check(the_fifo_stays NOT not_fifo)
execute_process(COMMAND mknod ${WORK}/full c 1 7 RESULT_VARIABLE no_node ERROR_QUIET)
if(NOT no_node)
  step(run_into_a_device 1 STDERR "not a regular file" ARGS ${run} ${WORK}/full --seed 1)
  execute_process(COMMAND test -c ${WORK}/full RESULT_VARIABLE not_device)
  check(the_device_stays NOT not_device)
endif()
file(MAKE_DIRECTORY ${WORK}/folder.png)
step(run_into_a_folder 1 STDERR "not a regular file but a directory" ARGS ${run} ${WORK}/folder.png --seed 1)

# "-" is standard output.
execute_process(COMMAND ${tessel} ${run} - --seed 1 OUTPUT_FILE ${WORK}/stdout.png RESULT_VARIABLE rc)
check(run_to_standard_output rc EQUAL 0)
same(standard_output_has_the_image ${WORK}/stdout.png ${WORK}/reference.png)

# An output that names its own source is refused.
configure_file(${TESTS}/one.tss ${WORK}/one.tss COPYONLY)
step(compile_onto_its_source 2 STDERR "is the source FILE itself" ARGS compile ${WORK}/one.tss -o ${WORK}/one.tss)
same(the_source_is_kept ${WORK}/one.tss ${TESTS}/one.tss)
configure_file(${filter} ${WORK}/filter.tss COPYONLY)
step(run_onto_its_filter 2 STDERR "is the FILTER file itself" ARGS run ${WORK}/filter.tss ${input} ${WORK}/filter.tss)
same(the_filter_is_kept ${WORK}/filter.tss ${filter})

# A full disk: the old file stays whole, nothing is left beside it, and the
# command fails saying which file. 4 blocks are 4096 bytes.
string(REPEAT "x" 4000 long_comment)
file(WRITE ${WORK}/big.tss "/* ${long_comment} */\r\nR = 255 - r;\r\n")
step(small_interchange 0 ARGS compile ${TESTS}/one.tss -o ${WORK}/old.tsi.before)
configure_file(${WORK}/old.tsi.before ${WORK}/old.tsi COPYONLY)
function(full_disk name blocks target)
  limited(${blocks} rc err ARGS ${ARGN})
  file(GLOB leftovers ${target}.tmp*)
  if(NOT rc EQUAL 1 OR NOT err MATCHES "${target}" OR leftovers)
    message(SEND_ERROR "${name}: exit ${rc}, leftovers [${leftovers}]\n  stderr: ${err}")
  else()
    message(STATUS "ok ${name}")
  endif()
endfunction()
full_disk(compile_on_a_full_disk 4 ${WORK}/old.tsi compile ${WORK}/big.tss -o ${WORK}/old.tsi)
same(compile_keeps_the_old_file ${WORK}/old.tsi ${WORK}/old.tsi.before)

step(add_big 0 ARGS library add Big ${WORK}/big.tss)
configure_file(${WORK}/old.tsi.before ${WORK}/old.tsi COPYONLY)
full_disk(export_on_a_full_disk 4 ${WORK}/old.tsi library export Big ${WORK}/old.tsi --overwrite)
same(export_keeps_the_old_file ${WORK}/old.tsi ${WORK}/old.tsi.before)

# A Filter Factory text of 2000 bytes converts to more than one block.
string(REPEAT "r+" 500 sum)
file(WRITE ${WORK}/long.afs "%RGB-1.0\r0\r0\r0\r0\r0\r0\r0\r0\r${sum}r\r${sum}g\r${sum}b\ra\r")
file(WRITE ${WORK}/old.tss "old")
full_disk(convert_on_a_full_disk 1 ${WORK}/old.tss convert ${WORK}/long.afs ${WORK}/old.tss --overwrite)
holds(convert_keeps_the_old_file ${WORK}/old.tss "old")

file(WRITE ${WORK}/old.png "old")
full_disk(run_on_a_full_disk 1 ${WORK}/old.png ${run} ${WORK}/old.png --seed 1)
holds(run_keeps_the_old_file ${WORK}/old.png "old")
