/*
 * Wraps a stereo signal's channel pointers in the two-element arrays the AEffect callbacks take,
 * and makes either one call or a run of calls across a whole signal.
 */
#include "audio_blocks.h"

#include <vector>

namespace vsthost {

void processStereo(AEffect* effect, float* inL, float* inR, float* outL, float* outR,
                   std::int32_t frames) {
    float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    effect->processReplacing(effect, inputs, outputs, frames);
}

void processStereoAccumulating(AEffect* effect, float* inL, float* inR, float* outL, float* outR,
                               std::int32_t frames) {
    float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    effect->process(effect, inputs, outputs, frames);
}

void feedBlocks(AEffect* effect, const float* left, const float* right, std::size_t frames,
                std::int32_t blockSize) {
    const std::size_t block = static_cast<std::size_t>(blockSize);
    std::vector<float> outLeft(block);
    std::vector<float> outRight(block);
    // With 1000 frames and blocks of 512, the passes start at 0 and 512 and hand over 512 and then
    // 488 frames; zero frames make no call.
    for (std::size_t start = 0; start < frames; start += block) {
        const std::size_t n = frames - start < block ? frames - start : block;
        // The plug-in only reads its inputs; the AEffect signature is not const.
        float* inputs[2] = {const_cast<float*>(left + start), const_cast<float*>(right + start)};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        // Every block writes to the same two buffers, which are dropped on return.
        effect->processReplacing(effect, inputs, outputs, static_cast<std::int32_t>(n));
    }
}

}  // namespace vsthost
