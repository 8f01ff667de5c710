/*
 * Calls a function with copied argument words from a stack pointer deliberately moved off its
 * 16-byte boundary.
 */
#include "misaligned_call.h"

#if defined(__i386__)

// The offset is subtracted after rounding down to 16, so it survives to the call; esp is then
// recovered from ebp.
asm(R"(
    .text
    .globl orlavexCallMisaligned
    .globl orlavexCallMisalignedFloat
    .type orlavexCallMisaligned, @function
    .type orlavexCallMisalignedFloat, @function
orlavexCallMisaligned:
orlavexCallMisalignedFloat:
    pushl %ebp
    movl %esp, %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl 8(%ebp), %eax
    movl 12(%ebp), %ebx
    movl 16(%ebp), %ecx
    movl 20(%ebp), %esi
    leal 32(,%ecx,4), %edx
    subl %edx, %esp
    andl $-16, %esp
    subl %ebx, %esp
    xorl %edx, %edx
1:  cmpl %ecx, %edx
    jge 2f
    movl (%esi,%edx,4), %edi
    movl %edi, (%esp,%edx,4)
    incl %edx
    jmp 1b
2:  call *%eax
    leal -12(%ebp), %esp
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    ret
)");

#endif
