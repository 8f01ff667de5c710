// Calls a function from a stack misaligned on purpose, as some 32-bit hosts
// call plug-ins (older compilers kept the stack aligned to 4 bytes only).
// 32-bit x86 only.
#pragma once

#include <cstdint>

#if defined(__i386__)

// Calls `target` with `count` 4-byte argument words (cdecl) on a stack whose
// pointer at the call is `offset` bytes below a 16-byte boundary. The float
// variant is the same code: a float result stays in st(0).
extern "C" std::intptr_t orlavexCallMisaligned(const void* target, std::int32_t offset,
                                               std::int32_t count, const std::uint32_t* words);
extern "C" float orlavexCallMisalignedFloat(const void* target, std::int32_t offset,
                                            std::int32_t count, const std::uint32_t* words);

#endif
