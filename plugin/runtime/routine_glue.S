// The glue between generated code and the C++ routines, shared by the Linux
// and the Windows build (GNU as, AT&T syntax).
//
// Generated code pushes a routine's arguments first to last, calls through
// [EDI + 4k], expects the routine to remove them (ret 4n), takes the result
// from EAX and keeps live values in EBX, ECX, EDX, ESI, EDI and EBP. The C++
// routines are cdecl: they take (VariableBlock*, first, ..., last), clobber
// ECX and EDX and want a 16-byte aligned stack. Each stub bridges the two.
//
// The C++ side names every symbol used here with an asm label, so the names
// are the same on both platforms (no leading underscore on MinGW).

#include "glue_offsets.h"

// The loop check's common case, every call but one in 10 001: count the
// call and return 0 without leaving the glue.
.macro LOOP_CHECK_FAST_PATH
    movl TESSEL_LOOP_COUNTER_OFFSET(%esi), %eax
    cmpl $TESSEL_LOOP_CHECKS_PER_PROBE, %eax
    jge 1f
    incl %eax
    movl %eax, TESSEL_LOOP_COUNTER_OFFSET(%esi)
    xorl %eax, %eax
    ret
1:
.endm

// ctl(i) of a slider in range reads the slider's value directly; an index
// out of range goes to the routine, which sets calcerr.
.macro CTL_FAST_PATH
    movl 4(%esp), %eax
    cmpl $TESSEL_SLIDER_COUNT, %eax
    jae 1f
    pushl %ecx
    movl TESSEL_FILTER_OFFSET(%esi), %ecx
    movl TESSEL_CONTROL_VALUES_OFFSET(%ecx, %eax, 4), %eax
    popl %ecx
    ret $4
1:
.endm

// Stub for a routine of `nargs` arguments; ESI is the VariableBlock. The
// routines called most often first try a fast path of their own.
.macro ROUTINE name, nargs
    .globl tessel_stub_\name
    .p2align 4
tessel_stub_\name:
    .ifc \name,loopCheck
    LOOP_CHECK_FAST_PATH
    .endif
    .ifc \name,ctl
    CTL_FAST_PATH
    .endif
    pushl %ebp
    movl %esp, %ebp
    pushl %ecx
    pushl %edx
    andl $-16, %esp
    subl $((16 - (((\nargs) + 1) * 4) % 16) % 16), %esp
    cld
    .set argOffset, 8
    .rept \nargs
    pushl argOffset(%ebp)          // last argument first: cdecl order
    .set argOffset, argOffset + 4
    .endr
    pushl %esi
    call tessel_routine_\name
    leal -8(%ebp), %esp
    popl %edx
    popl %ecx
    popl %ebp
    ret $(4 * \nargs)
.endm

// One stub per built-in in the list's order, then the loop check's.
    .text
#define TESSEL_BUILTIN(name, arguments, routine) ROUTINE name, arguments
#include "builtins.def"
#undef TESSEL_BUILTIN
    ROUTINE loopCheck, 0

// int32_t tessel_call_section(entry, vars, table, savedEsp): runs one section
// with ESI = vars, EDI = table and EAX, EBX, ECX, EDX zero. ESP after the
// saved registers goes to *savedEsp, so that the fault handler can resume at
// tessel_section_resume with that ESP when filter code faults.
    .globl tessel_call_section
    .globl tessel_section_resume
    .p2align 4
tessel_call_section:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%ebp), %eax
    movl %esp, (%eax)
    movl 12(%ebp), %esi
    movl 16(%ebp), %edi
    xorl %eax, %eax
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    call *8(%ebp)
    leal -12(%ebp), %esp
tessel_section_resume:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

// The clamped byte of a variable as an output channel: ESI = vars, EDI = the
// output pixel. Branch-free: out of range, the byte is 0 for a negative
// value and 255 for a larger one.
.macro STORE_CHANNEL slot, byte
    movl \slot(%esi), %eax
    movl %eax, %edx
    sarl $31, %edx
    notl %edx
    cmpl $255, %eax
    cmoval %edx, %eax
    movb %al, \byte(%edi)
.endm

// The pixels of one row in one of four forms (pass1 or main, three or four
// planes), so that nothing is tested per pixel that holds for the row.
// EBP = the row call; the section changes every other register but ESP.
.macro ROW_LOOP label, writes, alpha
\label:
    movl TESSEL_ROW_CALL_CONTEXT(%ebp), %esi
    movl TESSEL_ROW_CALL_IN(%ebp), %eax
    movl TESSEL_ROW_CALL_OUT(%ebp), %edx
    movl %eax, TESSEL_RUN_INPIXEL_OFFSET(%esi)
    movl %edx, TESSEL_RUN_OUTPIXEL_OFFSET(%esi)
    movl TESSEL_ROW_CALL_CX(%ebp), %ecx  // cx, which is x at scale 1
    movl %ecx, TESSEL_RUN_CX_OFFSET(%esi)
    movl %ecx, TESSEL_SLOT_x_OFFSET(%esi)
    movl TESSEL_ROW_CALL_Y(%ebp), %ecx
    movl %ecx, TESSEL_SLOT_y_OFFSET(%esi)
    movzbl (%eax), %edx
    movl %edx, TESSEL_SLOT_R_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_r_OFFSET(%esi)
    movzbl 1(%eax), %edx
    movl %edx, TESSEL_SLOT_G_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_g_OFFSET(%esi)
    movzbl 2(%eax), %edx
    movl %edx, TESSEL_SLOT_B_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_b_OFFSET(%esi)
    .if \alpha
    movzbl 3(%eax), %edx
    .else
    movl $255, %edx
    .endif
    movl %edx, TESSEL_SLOT_A_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_a_OFFSET(%esi)
    movl TESSEL_ROW_CALL_TABLE(%ebp), %edi
    xorl %eax, %eax
    xorl %ebx, %ebx
    xorl %ecx, %ecx
    xorl %edx, %edx
    call *TESSEL_ROW_CALL_ENTRY(%ebp)
    movl TESSEL_ROW_CALL_CONTEXT(%ebp), %esi
    .if \writes
    movl TESSEL_ROW_CALL_OUT(%ebp), %edi
    STORE_CHANNEL TESSEL_SLOT_R_OFFSET, 0
    STORE_CHANNEL TESSEL_SLOT_G_OFFSET, 1
    STORE_CHANNEL TESSEL_SLOT_B_OFFSET, 2
    .if \alpha
    STORE_CHANNEL TESSEL_SLOT_A_OFFSET, 3
    .endif
    .endif
    cmpl $-1, TESSEL_RUN_CLOCK_OFFSET(%esi)   // a preview the loop check stopped
    je .Lrow_return
    addl $(3 + \alpha), TESSEL_ROW_CALL_IN(%ebp)
    addl $(3 + \alpha), TESSEL_ROW_CALL_OUT(%ebp)
    incl TESSEL_ROW_CALL_CX(%ebp)
    decl TESSEL_ROW_CALL_COUNT(%ebp)
    jg \label
    jmp .Lrow_return
.endm

// void tessel_run_row(TesselRowCall* call): the row loop of a simple row
// (see routine_table.h). Its frame starts as tessel_call_section's does, so
// that a fault resumes at tessel_section_resume and returns from here.
    .globl tessel_run_row
    .p2align 4
tessel_run_row:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %ebp
    movl TESSEL_ROW_CALL_SAVED_ESP(%ebp), %eax
    movl %esp, (%eax)
    cmpl $0, TESSEL_ROW_CALL_COUNT(%ebp)
    jle .Lrow_return
    movl TESSEL_ROW_CALL_CONTEXT(%ebp), %esi
    movl TESSEL_ROW_CALL_Y(%ebp), %eax   // at scale 1 the row's y is its cy
    movl %eax, TESSEL_RUN_CY_OFFSET(%esi)
    cmpl $0, TESSEL_ROW_CALL_ALPHA(%ebp)
    jne 1f
    cmpl $0, TESSEL_ROW_CALL_WRITES(%ebp)
    jne .Lrow_rgb_main
    jmp .Lrow_rgb_pass
1:
    cmpl $0, TESSEL_ROW_CALL_WRITES(%ebp)
    jne .Lrow_rgba_main
    jmp .Lrow_rgba_pass
    .p2align 4
    ROW_LOOP .Lrow_rgb_main, 1, 0
    .p2align 4
    ROW_LOOP .Lrow_rgb_pass, 0, 0
    .p2align 4
    ROW_LOOP .Lrow_rgba_main, 1, 1
    .p2align 4
    ROW_LOOP .Lrow_rgba_pass, 0, 1
.Lrow_return:
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

// The RoutineTable: entry k is the stub of built-in function k, then the loop check.
    .data
    .p2align 2
    .globl tessel_routine_table
tessel_routine_table:
#define TESSEL_BUILTIN(name, arguments, routine) .long tessel_stub_##name
#include "builtins.def"
#undef TESSEL_BUILTIN
    .long tessel_stub_loopCheck

#if defined(__linux__) && defined(__ELF__)
    .section .note.GNU-stack,"",@progbits
#endif
