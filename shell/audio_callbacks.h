// The two audio callbacks and their shared body.
#pragma once

#include <cstdint>

#include "../include/aeffect.h"
#include "../include/host_entry.h"

namespace orlavex {

struct PluginInstance;

// One host callback's dealings with the transport: the first of its chunks
// that holds the measurement asks the host, the later ones keep the answer.
struct CallbackTransport {
    int32_t frames;  // the host callback's frame count
    bool asked;
};

// [audio] Takes the measurement (only passes the audio through when a rate
// change holds it), carries out a pending rate change, asks the host about
// its transport unless the callback already did (`transport`), hands the
// frames with the controls in force to the engine (processMeterBlock),
// resets the report when the engine reset, passes the audio through (a
// missing input as silence) and publishes. Input and output may be the same
// buffers.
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
