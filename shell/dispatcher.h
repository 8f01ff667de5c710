// The AEffect dispatcher: identity, programs, parameter texts, sample rate
// and closing. Control thread.
#pragma once

#include "../include/aeffect.h"

namespace orlavex {

VstIntPtr dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                     void* ptr, float opt);

}  // namespace orlavex
