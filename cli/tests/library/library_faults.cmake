# The library under faults and careless use: commands that only read write
# nothing, leftovers of interrupted writes are cleaned up, a lowered
# "ModuleCount" overwrites no module, a linked settings file stays a link, a
# FIFO in its place hangs nothing, an unwritable module folder is named with
# its reason and lists no half-stored filter, a large library lists quickly,
# and on Windows a name the code page cannot hold is refused.
#   -DTESSEL=cmd|args  -DWORK=dir  -DTESTS=cli/tests  [-DWINDOWS=ON]
include(${TESTS}/steps.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(settings ${WORK}/settings.reg)
set(modules ${WORK}/home/TSModuls)
set(ENV{TESSALINE_SETTINGS} ${settings})
set(ENV{TESSALINE_HOME} ${WORK}/home)
set(filter ${TESTS}/library/filter.tss)
set(input ${TESTS}/run/input.png)

step(add_a 0 ARGS library add A ${filter})

# Listing, running by name and exporting read: the settings file is not rewritten.
file_identity(${settings} before)
step(list 0 STDOUT "A\n" ARGS library list)
step(run_by_name 0 ARGS run A ${input} ${WORK}/a.png --seed 1)
step(export 0 ARGS library export A ${WORK}/a.tsi)
file_identity(${settings} after)
check(readers_leave_the_settings_alone before STREQUAL after)

# What an interrupted write left is removed by the next changing command only.
file(WRITE ${settings}.tmp4242 "half")
file(WRITE ${modules}/Tmod0001.tsm.tmp4242 "half")
step(list_with_leftovers 0 ARGS library list)
check(a_reader_removes_nothing EXISTS ${settings}.tmp4242 AND EXISTS ${modules}/Tmod0001.tsm.tmp4242)
step(add_b 0 ARGS library add B ${filter})
check(a_change_removes_the_leftovers NOT EXISTS ${settings}.tmp4242 AND NOT EXISTS ${modules}/Tmod0001.tsm.tmp4242)

# A "ModuleCount" lowered below the modules in use hands out none of them.
file(READ ${settings} text)
string(REGEX REPLACE "\"ModuleCount\"=dword:[0-9a-f]+" "\"ModuleCount\"=dword:00000001" text "${text}")
file(WRITE ${settings} "${text}")
file(READ ${modules}/Tmod0001.tsm module_a HEX)
file(READ ${modules}/Tmod0002.tsm module_b HEX)
file(WRITE ${WORK}/c.tss "R = 255 - r;\r\n")
step(add_c_with_a_low_count 0 ARGS library add C ${WORK}/c.tss)
file(READ ${modules}/Tmod0001.tsm module_a_after HEX)
file(READ ${modules}/Tmod0002.tsm module_b_after HEX)
check(no_module_is_overwritten module_a STREQUAL module_a_after AND module_b STREQUAL module_b_after)
step(list_three 0 STDOUT "A\nB\nC\n" ARGS library list)

# A large library (50 000 values) lists in seconds.
execute_process(COMMAND awk "BEGIN { printf \"Windows Registry Editor Version 5.00\\r\\n\\r\\n\"
  printf \"[HKEY_CURRENT_USER\\\\Software\\\\Dravik\\\\Tessaline]\\r\\n\\r\\n\"
  printf \"[HKEY_CURRENT_USER\\\\Software\\\\Dravik\\\\Tessaline\\\\Filters]\\r\\n\"
  for (i = 1; i <= 50000; i++) printf \"\\\"Filter %d\\\"=\\\"Tmod%d.tsm\\\"\\r\\n\", i, i }"
  OUTPUT_FILE ${WORK}/large.reg)
set(ENV{TESSALINE_SETTINGS} ${WORK}/large.reg)
execute_process(COMMAND ${tessel} library list RESULT_VARIABLE rc OUTPUT_VARIABLE listed TIMEOUT 30)
string(REGEX MATCHALL "Filter [0-9]+" listed "${listed}")
list(LENGTH listed count)
check(a_large_library_lists_in_time rc EQUAL 0 AND count EQUAL 50000)

# A linked settings file stays a link; the file it leads to is changed.
file(MAKE_DIRECTORY ${WORK}/real)
file(RENAME ${settings} ${WORK}/real/settings.reg)
file(CREATE_LINK real/settings.reg ${WORK}/linked.reg SYMBOLIC)
set(ENV{TESSALINE_SETTINGS} ${WORK}/linked.reg)
step(add_through_a_linked_settings_file 0 ARGS library add D ${filter})
check(the_settings_link_stays IS_SYMLINK ${WORK}/linked.reg)
file(READ ${WORK}/real/settings.reg text)
check(the_linked_settings_have_the_filter text MATCHES "\n\"D\"=\"Tmod")

# A FIFO where the settings file should be: every command ends at once, saying so.
execute_process(COMMAND mkfifo ${WORK}/fifo.reg)
set(ENV{TESSALINE_SETTINGS} ${WORK}/fifo.reg)
step(list_with_a_fifo 1 STDERR "fifo.reg.*not a regular file" TIMEOUT 60 ARGS library list)
step(add_with_a_fifo 1 STDERR "fifo.reg.*not a regular file" TIMEOUT 60 ARGS library add E ${filter})
step(run_with_a_fifo 1 STDERR "fifo.reg.*not a regular file" TIMEOUT 60 ARGS run E ${input} ${WORK}/e.png)
execute_process(COMMAND test -p ${WORK}/fifo.reg RESULT_VARIABLE not_fifo)
check(the_settings_fifo_stays NOT not_fifo)

# A module folder that cannot be written: the path and the reason are told,
# and the filter is not listed without its module.
set(ENV{TESSALINE_SETTINGS} ${WORK}/real/settings.reg)
file(WRITE ${WORK}/blocker "a file, not a folder")
file(READ ${WORK}/real/settings.reg text)
string(REGEX REPLACE "\"BaseModuleDirectory\"=\"[^\r\n]*\"" "\"BaseModuleDirectory\"=\"${WORK}/blocker/TSModuls\"" text "${text}")
file(WRITE ${WORK}/real/settings.reg "${text}")
step(add_into_an_unwritable_folder 1
  STDERR "Could not open file for writing!\n.*blocker/TSModuls[/\\\\]Tmod[0-9]+\\.tsm'?: .*[a-z]"
  ARGS library add F ${filter})
step(list_without_the_failed_filter 0 STDOUT "A\nB\nC\nD\n" ARGS library list)

if(WINDOWS)
  # Wine reads the arguments as UTF-8; the code page (1252) holds no Omega.
  set(ENV{LC_ALL} C.UTF-8)
  file(READ ${WORK}/real/settings.reg text)
  string(REGEX REPLACE "\"BaseModuleDirectory\"=\"[^\r\n]*\"" "\"BaseModuleDirectory\"=\"${modules}\"" text "${text}")
  file(WRITE ${WORK}/real/settings.reg "${text}")
  step(add_o1 0 ARGS library add O1 ${filter})
  step(add_omega1 1 STDERR "code page cannot store" ARGS library add "Ω1" ${WORK}/c.tss)
  step(remove_omega1 1 STDERR "code page cannot store" ARGS library remove "Ω1")
  step(o1_is_kept 0 STDOUT "A\nB\nC\nD\nO1\n" ARGS library list)
endif()
