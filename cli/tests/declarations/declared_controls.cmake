# A source's declared controls on the command line: run, library add and
# compile take them; control options override them, brought into range.
# -DTESSEL=cmd|args  -DWORK=dir  -DINPUT=image  -DHERE=this directory  -DPYTHON=python3
include(${HERE}/../steps.cmake)
fresh_work()

set(declared ${HERE}/declared.tss)
set(plain ${HERE}/plain.tss)
# What the declarations give, spelled out for the same code without them.
set(declared_values --slider 1=40 --slider 3=5 --check 2=1 --selector 1 --seed 3)

function(fields name file expected)
  execute_process(COMMAND ${PYTHON} ${HERE}/definition_fields.py ${file} OUTPUT_VARIABLE got RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT got STREQUAL expected)
    message(SEND_ERROR "${name}: stored controls\n${got}expected\n${expected}")
  else()
    message(STATUS "ok ${name}")
  endif()
endfunction()

# tessel run: the declared defaults, an option over them, and a value outside
# the declared range (or the default 0..255) brought into it with a warning.
step(run_declared 0 STDERR "^$" ARGS run ${declared} ${INPUT} ${WORK}/declared.png --seed 3)
step(run_spelled_out 0 ARGS run ${plain} ${INPUT} ${WORK}/spelled.png ${declared_values})
same(run_takes_the_declared_defaults ${WORK}/declared.png ${WORK}/spelled.png)
step(run_declared_override 0 ARGS run ${declared} ${INPUT} ${WORK}/override.png --seed 3 --slider 1=70 --check 2=0)
step(run_spelled_override 0 ARGS run ${plain} ${INPUT} ${WORK}/override_plain.png ${declared_values} --slider 1=70 --check 2=0)
same(options_override_the_declarations ${WORK}/override.png ${WORK}/override_plain.png)
step(run_clamped_to_declared 0
  STDERR "^tessel run: warning: --slider 1=1000 lies outside the range 0..100 of slider 1; 100 is used\ntessel run: warning: --slider 3=-11 lies outside the range -10..10 of slider 3; -10 is used\n$"
  ARGS run ${declared} ${INPUT} ${WORK}/clamped.png --seed 3 --slider 1=1000 --slider 3=-11)
step(run_at_the_ends 0 ARGS run ${declared} ${INPUT} ${WORK}/ends.png --seed 3 --slider 1=100 --slider 3=-10)
same(clamped_values_are_the_range_ends ${WORK}/clamped.png ${WORK}/ends.png)
step(run_clamped_to_default_range 0
  STDERR "^tessel run: warning: --slider 2=-5 lies outside the range 0..255 of slider 2; 0 is used\n$"
  ARGS run ${plain} ${INPUT} ${WORK}/plain_clamped.png --slider 2=-5)

# tessel compile: a line it cannot read is named with its line, and the
# compile goes on; the declarations compile to the code of the plain source.
step(compile_bad_lines 0
  STDERR "^[^\n]*bad_lines.tss:2: warning: the default 400 of slider 1 is outside its range 0..100\n[^\n]*bad_lines.tss:4: warning: unknown declaration 'knob 3' [(]slider, check, selector, colours, colour, coordinates, point[)]\n$"
  ARGS compile ${HERE}/bad_lines.tss)
execute_process(COMMAND ${tessel} compile ${declared} --dump OUTPUT_VARIABLE dump_declared)
execute_process(COMMAND ${tessel} compile ${plain} --dump OUTPUT_VARIABLE dump_plain)
check(declarations_are_comments_to_the_compiler dump_declared STREQUAL dump_plain)

# tessel library add: a new filter gets the declared controls, with the
# sliders and check boxes its code reads enabled, and starts from the
# declared values.
step(add_declared 0 ARGS library add Declared ${declared})
step(run_stored 0 ARGS run Declared ${INPUT} ${WORK}/stored.png --seed 3)
same(stored_filter_starts_from_the_declarations ${WORK}/stored.png ${WORK}/declared.png)
step(export_declared 0 ARGS library export Declared ${WORK}/declared.tsi)
fields(stored_controls ${WORK}/declared.tsi "slider 1 1 0 100 40 0 Strength:
slider 2 0 0 255 0 0 Slider 2:
slider 3 1 -10 10 5 0 Third:
slider 4 0 0 255 0 0 Slider 4:
slider 5 1 0 255 0 0 Slider 5:
slider 6 0 0 255 0 0 Slider 6:
slider 7 0 0 255 0 0 Slider 7:
slider 8 0 0 255 0 0 Slider 8:
check 1 0 Check 1
check 2 1 Flip
check 3 1 Check 3
selector 1 Red|Green
colours 2 coordinates 1
")
# A plain source: exactly the controls its code reads.
step(add_plain 0 ARGS library add Plain ${plain})
step(export_plain 0 ARGS library export Plain ${WORK}/plain.tsi)
fields(read_controls_enabled ${WORK}/plain.tsi "slider 1 1 0 255 0 0 Slider 1:
slider 2 0 0 255 0 0 Slider 2:
slider 3 1 0 255 0 0 Slider 3:
slider 4 0 0 255 0 0 Slider 4:
slider 5 1 0 255 0 0 Slider 5:
slider 6 0 0 255 0 0 Slider 6:
slider 7 0 0 255 0 0 Slider 7:
slider 8 0 0 255 0 0 Slider 8:
check 1 0 Check 1
check 2 1 Check 2
check 3 1 Check 3
selector 1 
colours 6 coordinates 1
")
# The standalone's control options override the declarations; a value
# option is brought into its slider's range with a warning.
step(add_with_options 0
  STDERR "^tessel library add: warning: --slider 3=99 lies outside the range -10..10 of slider 3; 10 is used\n$"
  ARGS library add Optioned ${declared} --slider 1=Power:,0,50,20 --slider 3=99 --check 3=Keep --colours 4 --coordinates 3)
step(export_optioned 0 ARGS library export Optioned ${WORK}/optioned.tsi)
fields(options_override_declarations ${WORK}/optioned.tsi "slider 1 1 0 50 20 0 Power:
slider 2 0 0 255 0 0 Slider 2:
slider 3 0 -10 10 10 0 Third:
slider 4 0 0 255 0 0 Slider 4:
slider 5 0 0 255 0 0 Slider 5:
slider 6 0 0 255 0 0 Slider 6:
slider 7 0 0 255 0 0 Slider 7:
slider 8 0 0 255 0 0 Slider 8:
check 1 0 Check 1
check 2 0 Flip
check 3 1 Keep
selector 1 Red|Green
colours 4 coordinates 3
")
step(library_option_elsewhere 2 STDERR "the control options belong to add, not to list"
  ARGS library list --colours 2)
step(library_bad_slider 2 STDERR "--slider wants K=LABEL,LO,HI\\[,DEFAULT\\] or K=V"
  ARGS library add X ${plain} --slider 1=A,5,2)
