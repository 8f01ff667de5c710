// The AEffect dispatcher: identity, programs, parameter texts, sample rate
// and closing.
#pragma once

#include "../include/aeffect.h"

namespace orlavex {

// [control] Closing (effClose) and the sample rate (effSetSampleRate) come
// never during audio; the host serialises its dispatcher calls.
VstIntPtr dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                     void* ptr, float opt);

}  // namespace orlavex
