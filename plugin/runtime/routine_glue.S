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
