// The call of one section of x86-64 filter code (GNU as, AT&T syntax), for
// Linux (System V) and Windows (Microsoft x64).
//
// int32_t tessel_call_section(entry, vars, table, savedSp): saves the
// registers the platform's convention wants kept, enters the section with
// RBX = vars, RBP = table, the expression registers R8D-R10D, ESI, EDI zero
// and RSP = 8 mod 16 (a normal call),
// and returns EAX. RSP after the saved registers goes to *savedSp, so that
// the fault handler can resume at tessel_section_resume with that RSP when
// filter code faults. Unlike the 32-bit glue there are no routine stubs:
// the code calls the C++ routines directly.

    .text
    .globl tessel_call_section
    .globl tessel_section_resume
    .p2align 4
tessel_call_section:
    pushq %rbp
    pushq %rbx
#ifdef _WIN32
    pushq %rsi
    pushq %rdi
#endif
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $8, %rsp
#ifdef _WIN32
    movq %rsp, (%r9)
    movq %rdx, %rbx
    movq %r8, %rbp
    movq %rcx, %rax
#else
    movq %rsp, (%rcx)
    movq %rsi, %rbx
    movq %rdx, %rbp
    movq %rdi, %rax
#endif
    xorl %r8d, %r8d
    xorl %r9d, %r9d
    xorl %r10d, %r10d
    xorl %esi, %esi
    xorl %edi, %edi
    cld
    call *%rax
tessel_section_resume:
    addq $8, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
#ifdef _WIN32
    popq %rdi
    popq %rsi
#endif
    popq %rbx
    popq %rbp
    ret

#if defined(__linux__) && defined(__ELF__)
    .section .note.GNU-stack,"",@progbits
#endif
