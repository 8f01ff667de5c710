// The AEffect dispatcher: identity, programs, parameter texts, sample rate
// and closing.
#pragma once

#include "../include/aeffect.h"
#include "../include/host_entry.h"

namespace orlavex {

// [control] Closing (effClose) comes never during audio. A sample rate
// (effSetSampleRate) that comes during audio waits for the next audio
// callback; calls on several control threads at once are safe.
ORLAVEX_HOST_ENTRY VstIntPtr dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                        VstIntPtr value, void* ptr, float opt);

}  // namespace orlavex
