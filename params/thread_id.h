// An id of the calling thread, without a call or an import.
#pragma once

#include <cstdint>

namespace orlavex {

// [any] The thread pointer: the x86 and x86-64 TLS ABI keeps the address of
// each thread's control block in the block's first word, at %fs:0 (x86-64)
// or %gs:0 (x86); it is what the C library's pthread_self returns. Never 0.
inline uintptr_t thisThread() {
    uintptr_t self;
#if defined(__x86_64__)
    __asm__("mov %%fs:0, %0" : "=r"(self));
#elif defined(__i386__)
    __asm__("mov %%gs:0, %0" : "=r"(self));
#else
#error "thisThread: x86 or x86-64 only"
#endif
    return self;
}

}  // namespace orlavex
