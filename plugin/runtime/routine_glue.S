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

#include "runtime/glue_offsets.h"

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
    shll $2, %eax
    addl TESSEL_FILTER_OFFSET(%esi), %eax
    movl TESSEL_CONTROL_VALUES_OFFSET(%eax), %eax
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
#define TESSEL_BUILTIN(name, arguments, routine, state, native) ROUTINE name, arguments
#include "contracts/builtins.def"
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

// int32_t tessel_call_recompiled_section(entry, vars, table, savedEsp): runs
// one section of the i386 code the optimising generator made, with EBX =
// vars, EBP = table (the C entry points themselves, which it calls cdecl),
// ESI and EDI zero, entered at ESP = 12 mod 16 as by a call from a 16-byte
// aligned stack (whatever the caller's alignment: Win32 promises 4 bytes).
// The saved registers lie as tessel_call_section leaves them, so a fault
// resumes at tessel_section_resume.
    .globl tessel_call_recompiled_section
    .p2align 4
tessel_call_recompiled_section:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, %ecx
    movl 32(%ecx), %eax
    movl %ecx, (%eax)
    movl 20(%ecx), %eax
    movl 24(%ecx), %ebx
    movl 28(%ecx), %ebp
    andl $-16, %esp
    subl $12, %esp
    pushl %ecx                     // the saved registers' place, back after the call
    xorl %ecx, %ecx
    xorl %edx, %edx
    xorl %esi, %esi
    xorl %edi, %edi
    cld
    call *%eax
    movl (%esp), %esp
    jmp tessel_section_resume

// The clamped byte of variable `slot` in \reg's low byte (ESI = vars).
// Branch-free: out of range, 0 for a negative value, 255 for a larger one.
.macro CLAMPED slot, reg, spare
    movl \slot(%esi), \reg
    movl \reg, \spare
    sarl $31, \spare
    notl \spare
    cmpl $255, \reg
    cmoval \spare, \reg
.endm

// The address of the current pixel in \reg, from the pixel's index in EAX
// and the row's first pixel at \field (EBP = the row call).
.macro PIXEL_ADDRESS field, reg, alpha
    .if \alpha
    leal (,%eax,4), \reg
    .else
    leal (%eax,%eax,2), \reg
    .endif
    addl \field(%ebp), \reg
.endm

// The pixels of one row in one of four forms (pass1 or main, three or four
// planes), so that nothing is tested per pixel that holds for the row.
// EBP = the row call; the section changes every other register but ESP.
.macro ROW_LOOP label, writes, alpha
\label:
    movl TESSEL_ROW_CALL_CONTEXT(%ebp), %esi
    movl TESSEL_ROW_CALL_DONE(%ebp), %eax
    PIXEL_ADDRESS TESSEL_ROW_CALL_OUT, %edx, \alpha
    movl %edx, TESSEL_RUN_OUTPIXEL_OFFSET(%esi)
    PIXEL_ADDRESS TESSEL_ROW_CALL_IN, %ecx, \alpha
    movl %ecx, TESSEL_RUN_INPIXEL_OFFSET(%esi)
    addl TESSEL_ROW_CALL_CX(%ebp), %eax  // cx, which is x at scale 1
    movl %eax, TESSEL_RUN_CX_OFFSET(%esi)
    movl %eax, TESSEL_SLOT_x_OFFSET(%esi)
    movl TESSEL_ROW_CALL_Y(%ebp), %eax
    movl %eax, TESSEL_SLOT_y_OFFSET(%esi)
    movzbl (%ecx), %edx
    movl %edx, TESSEL_SLOT_R_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_r_OFFSET(%esi)
    movzbl 1(%ecx), %edx
    movl %edx, TESSEL_SLOT_G_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_g_OFFSET(%esi)
    movzbl 2(%ecx), %edx
    movl %edx, TESSEL_SLOT_B_OFFSET(%esi)
    movl %edx, TESSEL_SLOT_b_OFFSET(%esi)
    .if \alpha
    movzbl 3(%ecx), %edx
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
    movl TESSEL_ROW_CALL_DONE(%ebp), %eax
    PIXEL_ADDRESS TESSEL_ROW_CALL_OUT, %edi, \alpha
    // Most pixels have R, G and B in range: one test for the three.
    movl TESSEL_SLOT_R_OFFSET(%esi), %eax
    movl TESSEL_SLOT_G_OFFSET(%esi), %ecx
    movl TESSEL_SLOT_B_OFFSET(%esi), %edx
    movl %eax, %ebx
    orl %ecx, %ebx
    orl %edx, %ebx
    testl $-256, %ebx
    jnz 1f
    movb %cl, %ah
    movw %ax, (%edi)
    movb %dl, 2(%edi)
    jmp 2f
1:
    CLAMPED TESSEL_SLOT_R_OFFSET, %eax, %edx
    CLAMPED TESSEL_SLOT_G_OFFSET, %ecx, %edx
    movb %cl, %ah
    movw %ax, (%edi)
    CLAMPED TESSEL_SLOT_B_OFFSET, %eax, %edx
    movb %al, 2(%edi)
2:
    .if \alpha
    CLAMPED TESSEL_SLOT_A_OFFSET, %eax, %edx
    movb %al, 3(%edi)
    .endif
    .endif
    cmpl $-1, TESSEL_RUN_CLOCK_OFFSET(%esi)   // a preview the loop check stopped
    je .Lrow_return
    movl TESSEL_ROW_CALL_DONE(%ebp), %eax
    incl %eax
    movl %eax, TESSEL_ROW_CALL_DONE(%ebp)
    cmpl TESSEL_ROW_CALL_COUNT(%ebp), %eax
    jl \label
    jmp .Lrow_return
.endm

// Where the row loop puts its stack relative to the run context, modulo
// 4096: a load is held up by an earlier store to an address with the same
// low 12 bits ("4K aliasing"), and the section's pushes and routine calls
// hit the variable block's or the sliders' offsets on every pixel when the
// stack happens to lie so (it slowed the arithmetic filter by half). At this
// distance the busy part of the stack and the context's first 512 bytes
// (the variable block and the run state) never share those bits.
#define ROW_STACK_DISTANCE 2816
#define ROW_BUSY_STACK 256  // what the section and the glue's fast paths push

// void tessel_run_row(TesselRowCall* call): the row loop of a simple row
// (see routine_table.h). Its frame starts as tessel_call_section's does, so
// that a fault resumes at tessel_section_resume and returns from here; then
// it moves the stack as ROW_STACK_DISTANCE says.
    .globl tessel_run_row
    .p2align 4
tessel_run_row:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 8(%ebp), %ebx
    movl TESSEL_ROW_CALL_SAVED_ESP(%ebx), %eax
    movl %esp, (%eax)
    movl %esp, %eax
    subl TESSEL_ROW_CALL_CONTEXT(%ebx), %eax
    subl $ROW_STACK_DISTANCE, %eax
    andl $4095, %eax                     // ESP - EAX lies ROW_STACK_DISTANCE past the context
    // The sliders that ctl reads are loaded right after pushes too: when
    // they would share the busy part's low bits, go 512 bytes further.
    movl TESSEL_ROW_CALL_CONTEXT(%ebx), %ecx
    movl TESSEL_FILTER_OFFSET(%ecx), %ecx
    addl $TESSEL_CONTROL_VALUES_OFFSET, %ecx
    movl %esp, %edx
    subl %eax, %edx
    subl $ROW_BUSY_STACK, %edx
    subl %edx, %ecx
    andl $4095, %ecx
    cmpl $(ROW_BUSY_STACK + 4 * TESSEL_SLIDER_COUNT), %ecx
    jae 1f
    addl $512, %eax
    andl $4095, %eax
1:
    testl %eax, -2048(%esp)              // touch the page between: Windows grows its stacks page by page
    subl %eax, %esp
    movl %ebx, %ebp
    movl $0, TESSEL_ROW_CALL_DONE(%ebp)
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
    movl TESSEL_ROW_CALL_SAVED_ESP(%ebp), %eax
    movl (%eax), %esp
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
#define TESSEL_BUILTIN(name, arguments, routine, state, native) .long tessel_stub_##name
#include "contracts/builtins.def"
#undef TESSEL_BUILTIN
    .long tessel_stub_loopCheck

#if defined(__linux__) && defined(__ELF__)
    .section .note.GNU-stack,"",@progbits
#endif
