// Byte offsets that the fast paths of the 32-bit glue read through the
// VariableBlock, which is the first member of the RunContext. Plain
// defines, so that the assembly can include them; routine_table.cpp checks
// each against the records' layout.
#pragma once

#define TESSEL_LOOP_COUNTER_OFFSET 420  // RunContext.run.loopCounter
#define TESSEL_LOOP_CHECKS_PER_PROBE 10000
#define TESSEL_FILTER_OFFSET 428            // RunContext.filter
#define TESSEL_CONTROL_VALUES_OFFSET 18664  // FilterState.settings.ControlValues
#define TESSEL_SLIDER_COUNT 8
