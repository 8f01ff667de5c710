#include "measure_frames.h"

#include "block_loudness.h"
#include "k_weighting.h"

namespace orlavex {

bool measureFrames(MeasurementState& state, TruePeakState& peak, const float* left,
                   const float* right, int32_t frames) {
    bool blockClosed = false;
    for (int32_t k = 0; k < frames; ++k) {
        weighFrame(state, left[k], right[k]);
        if (state.blockFill >= state.blockLength) {
            completeBlock(state);
            blockClosed = true;
        }
        updateTruePeak(peak, static_cast<double>(left[k]), static_cast<double>(right[k]));
    }
    return blockClosed;
}

}  // namespace orlavex
