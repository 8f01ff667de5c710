// The two audio callbacks and their shared body.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"
#include "host_entry.h"
#include "transport_state.h"

namespace orlavex {

struct PluginInstance;

// [audio] Takes the measurement (only passes the audio through when a rate
// change holds it), carries out a pending rate change, asks about the
// transport unless the callback already did (`transport`), carries out a
// pending reset or a start of the transport, measures (unless paused or
// held by the transport), passes the audio through and publishes. Input and
// output may be the same buffers.
void processCore(PluginInstance& instance, const float* inLeft, const float* inRight,
                 float* outLeft, float* outRight, std::int32_t frames,
                 CallbackTransport& transport);

// [audio] The AEffect's audio callbacks: replacing, and accumulating into the
// outputs in chunks of 256 frames.
ORLAVEX_HOST_ENTRY void processReplacing(AEffect* effect, float** inputs, float** outputs,
                                         std::int32_t sampleFrames);
ORLAVEX_HOST_ENTRY void process(AEffect* effect, float** inputs, float** outputs,
                                std::int32_t sampleFrames);

}  // namespace orlavex
