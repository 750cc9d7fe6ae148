// Byte offsets that the fast paths of the 32-bit glue read through the
// VariableBlock, which is the first member of the RunContext, and the layout
// of the row call. Plain defines, so that the assembly can include them;
// routine_table.cpp checks each against the records' layout.
#pragma once

#define TESSEL_LOOP_COUNTER_OFFSET 420  // RunContext.run.loopCounter
#define TESSEL_LOOP_CHECKS_PER_PROBE 10000
#define TESSEL_FILTER_OFFSET 428            // RunContext.filter
#define TESSEL_CONTROL_VALUES_OFFSET 18716  // FilterState.settings.ControlValues
#define TESSEL_SLIDER_COUNT 8

// The predefined variables the row loop fills and reads (VariableBlock).
#define TESSEL_SLOT_R_OFFSET 0
#define TESSEL_SLOT_G_OFFSET 4
#define TESSEL_SLOT_B_OFFSET 8
#define TESSEL_SLOT_A_OFFSET 12
#define TESSEL_SLOT_r_OFFSET 16
#define TESSEL_SLOT_g_OFFSET 20
#define TESSEL_SLOT_b_OFFSET 24
#define TESSEL_SLOT_a_OFFSET 28
#define TESSEL_SLOT_x_OFFSET 44
#define TESSEL_SLOT_y_OFFSET 48

// The run state's fields the row loop sets per pixel (RunContext.run.*).
#define TESSEL_RUN_INPIXEL_OFFSET 268
#define TESSEL_RUN_OUTPIXEL_OFFSET 272
#define TESSEL_RUN_CX_OFFSET 280
#define TESSEL_RUN_CY_OFFSET 284
#define TESSEL_RUN_CLOCK_OFFSET 416

// RowCall (routine_table.h), the one argument of tessel_run_row.
#define TESSEL_ROW_CALL_ENTRY 0
#define TESSEL_ROW_CALL_CONTEXT 4
#define TESSEL_ROW_CALL_TABLE 8
#define TESSEL_ROW_CALL_SAVED_ESP 12
#define TESSEL_ROW_CALL_IN 16
#define TESSEL_ROW_CALL_OUT 20
#define TESSEL_ROW_CALL_CX 24
#define TESSEL_ROW_CALL_COUNT 28
#define TESSEL_ROW_CALL_Y 32
#define TESSEL_ROW_CALL_WRITES 36
#define TESSEL_ROW_CALL_ALPHA 40
#define TESSEL_ROW_CALL_DONE 44
