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

// Stub for a routine of `nargs` arguments; ESI is the VariableBlock.
.macro ROUTINE name, nargs
    .globl tessel_stub_\name
    .p2align 4
tessel_stub_\name:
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

    .text
    ROUTINE abs, 1
    ROUTINE add, 3
    ROUTINE c2d, 2
    ROUTINE c2m, 2
    ROUTINE cnv_r, 10
    ROUTINE cnv_g, 10
    ROUTINE cnv_b, 10
    ROUTINE ctl, 1
    ROUTINE cos, 1
    ROUTINE dif, 2
    ROUTINE get, 1
    ROUTINE map, 2
    ROUTINE max, 2
    ROUTINE min, 2
    ROUTINE mix, 4
    ROUTINE put, 2
    ROUTINE rad, 3
    ROUTINE rnd, 2
    ROUTINE r2x, 2
    ROUTINE r2y, 2
    ROUTINE scl, 5
    ROUTINE sin, 1
    ROUTINE sqr, 1
    ROUTINE src, 3
    ROUTINE sub, 3
    ROUTINE tan, 1
    ROUTINE val, 3
    ROUTINE setHLS, 3
    ROUTINE hue, 3
    ROUTINE lgt, 3
    ROUTINE sat, 3
    ROUTINE dr, 2
    ROUTINE dg, 2
    ROUTINE db, 2
    ROUTINE da, 2
    ROUTINE ds, 3
    ROUTINE chv, 1
    ROUTINE setCHV, 2
    ROUTINE calcGamma, 3
    ROUTINE sort, 2
    ROUTINE xsrc, 4
    ROUTINE rst, 1
    ROUTINE clr, 2
    ROUTINE chk, 1
    ROUTINE pow, 3
    ROUTINE setAngleBase, 1
    ROUTINE xmf, 4
    ROUTINE sel, 1
    ROUTINE cdp, 2
    ROUTINE gamma, 4
    ROUTINE xarray, 5
    ROUTINE debug, 2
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
    .long tessel_stub_abs
    .long tessel_stub_add
    .long tessel_stub_c2d
    .long tessel_stub_c2m
    .long tessel_stub_cnv_r
    .long tessel_stub_cnv_g
    .long tessel_stub_cnv_b
    .long tessel_stub_ctl
    .long tessel_stub_cos
    .long tessel_stub_dif
    .long tessel_stub_get
    .long tessel_stub_map
    .long tessel_stub_max
    .long tessel_stub_min
    .long tessel_stub_mix
    .long tessel_stub_put
    .long tessel_stub_rad
    .long tessel_stub_rnd
    .long tessel_stub_r2x
    .long tessel_stub_r2y
    .long tessel_stub_scl
    .long tessel_stub_sin
    .long tessel_stub_sqr
    .long tessel_stub_src
    .long tessel_stub_sub
    .long tessel_stub_tan
    .long tessel_stub_val
    .long tessel_stub_setHLS
    .long tessel_stub_hue
    .long tessel_stub_lgt
    .long tessel_stub_sat
    .long tessel_stub_dr
    .long tessel_stub_dg
    .long tessel_stub_db
    .long tessel_stub_da
    .long tessel_stub_ds
    .long tessel_stub_chv
    .long tessel_stub_setCHV
    .long tessel_stub_calcGamma
    .long tessel_stub_sort
    .long tessel_stub_xsrc
    .long tessel_stub_rst
    .long tessel_stub_clr
    .long tessel_stub_chk
    .long tessel_stub_pow
    .long tessel_stub_setAngleBase
    .long tessel_stub_xmf
    .long tessel_stub_sel
    .long tessel_stub_cdp
    .long tessel_stub_gamma
    .long tessel_stub_xarray
    .long tessel_stub_debug
    .long tessel_stub_loopCheck

#if defined(__linux__) && defined(__ELF__)
    .section .note.GNU-stack,"",@progbits
#endif
