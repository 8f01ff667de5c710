/*
 * Derives the filters and block length from the sample rate and then clears the measurement, a
 * reset that can also run alone because it leaves both untouched.
 */
#include "measurement_state.h"

#include <cmath>

#include "block_loudness.h"
#include "k_weighting.h"

namespace orlavex {

int32_t blockLengthForRate(float sampleRate) {
    // At 11025 Hz the product 1102.5 becomes 1103 frames.
    return static_cast<int32_t>(std::lround(static_cast<double>(sampleRate) * kBlockSeconds));
}

void setMeasurementRate(MeasurementState& state, float sampleRate) {
    designKWeighting(state, sampleRate);
    state.blockLength = blockLengthForRate(sampleRate);
    // Comes after the block length is set, because the reset works out the first sub-block's end
    // from the state.
    resetLoudness(state);
}

void resetLoudness(MeasurementState& state) {
    for (double& s : state.filterState) s = 0.0;
    state.blockEnergy = 0.0;
    state.blockFill = 0;
    state.blocksInRing = 0;
    state.ringWrite = 0;
    state.blocksTotal = 0;
    for (double& p : state.blockPowerRing) p = 0.0;
    for (int32_t j = 0; j < kHistogramBins; ++j) {
        state.gatingCount[j] = 0;
        state.gatingPower[j] = 0.0;
        state.shortTermCount[j] = 0;
        state.shortTermPower[j] = 0.0;
    }
    // Low above high marks an empty histogram: a loop from low to high runs zero times.
    state.gatingLow = kHistogramBins;
    state.gatingHigh = -1;
    state.shortTermLow = kHistogramBins;
    state.shortTermHigh = -1;
    state.shortTermMax = kAbsoluteGate;
    state.momentaryMax = kAbsoluteGate;
    state.integrated = kAbsoluteGate;
    state.shortTerm = kAbsoluteGate;
    state.momentary = kAbsoluteGate;
    state.loudnessRange = 0.0;
    state.subBlockIndex = 0;
    state.subBlockEndFill = subBlockEnd(state, 0);
    state.subBlockStartFill = 0;
    state.subBlockStartEnergy = 0.0;
    state.subBlocksInRing = 0;
    state.subRingWrite = 0;
    for (int32_t i = 0; i < kMomentarySubBlocks; ++i) {
        state.subBlockEnergy[i] = 0.0;
        state.subBlockFrames[i] = 0;
    }
    // A power rather than a level, so it starts at 0, not at kAbsoluteGate.
    state.momentaryPeakPower = 0.0;
}

}  // namespace orlavex
