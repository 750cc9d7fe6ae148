# One library shared by the 32-bit and the 64-bit tessel: each runs what the
# other stored, with the same images, and both store the same 32-bit code.
# A filter with raw 32-bit machine code runs only in the 32-bit build.
# -DTESSEL32=cmd|args  -DTESSEL64=cmd|args  -DWORK=dir  -DINPUT=image  -DHERE=this directory
set(TESSEL ${TESSEL32})
include(${HERE}/../steps.cmake)
string(REPLACE "|" ";" tessel32 "${TESSEL32}")
string(REPLACE "|" ";" tessel64 "${TESSEL64}")
fresh_work()
set(controls --slider 1=200 --slider 2=7 --seed 5)

set(tessel ${tessel32})
step(add_in_32 0 ARGS library add Mix ${HERE}/filter.tss)
step(run_in_32 0 ARGS run Mix ${INPUT} ${WORK}/mix32.png ${controls})
step(export_in_32 0 ARGS library export Mix ${WORK}/mix32.tsi)
file(WRITE ${WORK}/raw.tss "mcx86 { 0x90 }\nR = 5;\n")
step(add_raw_in_32 0 ARGS library add Raw ${WORK}/raw.tss)
step(run_raw_in_32 0 ARGS run Raw ${INPUT} ${WORK}/raw32.png)

set(tessel ${tessel64})
step(run_in_64 0 ARGS run Mix ${INPUT} ${WORK}/mix64.png ${controls})
same(a_32_bit_filter_gives_the_same_image_in_64 ${WORK}/mix32.png ${WORK}/mix64.png)
step(run_32_bit_interchange_in_64 0 ARGS run ${WORK}/mix32.tsi ${INPUT} ${WORK}/tsi64.png ${controls})
same(a_32_bit_interchange_file_gives_the_same_image ${WORK}/mix32.png ${WORK}/tsi64.png)
step(raw_code_refused_in_64 1 STDERR "mcx86 machine code runs only in the 32-bit plug-in" ARGS run Raw ${INPUT} ${WORK}/raw64.png)
check(nothing_written_for_refused_code NOT EXISTS ${WORK}/raw64.png)
step(add_in_64 0 ARGS library add Again ${HERE}/filter.tss)
step(export_in_64 0 ARGS library export Again ${WORK}/again64.tsi)

set(tessel ${tessel32})
step(run_64_bit_filter_in_32 0 ARGS run Again ${INPUT} ${WORK}/again32.png ${controls})
same(a_64_bit_filter_gives_the_same_image_in_32 ${WORK}/mix32.png ${WORK}/again32.png)
step(run_64_bit_interchange_in_32 0 ARGS run ${WORK}/again64.tsi ${INPUT} ${WORK}/tsi32.png ${controls})
same(a_64_bit_interchange_file_gives_the_same_image ${WORK}/mix32.png ${WORK}/tsi32.png)
# The 64-bit build stores the 32-bit code too: the interchange files are the same.
same(both_builds_store_the_same_code ${WORK}/mix32.tsi ${WORK}/again64.tsi)


