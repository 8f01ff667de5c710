// Audio through the AEffect's callbacks: one stereo call, or a whole signal
// in host-sized blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "aeffect.h"

namespace vsthost {

// processReplacing (or, accumulating, process) on two channels; the outputs
// may be the inputs.
void processStereo(AEffect* effect, float* inL, float* inR, float* outL, float* outR,
                   std::int32_t frames);
void processStereoAccumulating(AEffect* effect, float* inL, float* inR, float* outL, float* outR,
                               std::int32_t frames);

// Feeds `frames` frames through processReplacing in blocks of `blockSize`
// frames into separate output buffers; the inputs are only read.
void feedBlocks(AEffect* effect, const float* left, const float* right, std::size_t frames,
                std::int32_t blockSize);

}  // namespace vsthost
