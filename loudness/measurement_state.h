// The loudness measurement record: K-weighting coefficients and states, the
// 100 ms block ring and the gating histograms. Owned by the audio thread; only
// the sample-rate set-up (which the host must not overlap with audio) touches
// it from elsewhere.
#pragma once

#include <cstdint>

#include "loudness_constants.h"

static_assert(orlavex::kHistogramBins <= 32767, "histogram bins fit the int16_t bounds");

namespace orlavex {

// One second-order section, a0 normalised to 1:
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
struct BiquadCoefficients {
    double b0;
    double b1;
    double b2;
    double a1;
    double a2;
};

// Slots of MeasurementState::filterState: each state of the left channel
// beside the same state of the right, so that the stereo kernels load and
// store a pair with one instruction.
enum FilterStateSlot : int32_t {
    LeftShelfS1 = 0,
    RightShelfS1 = 1,
    LeftShelfS2 = 2,
    RightShelfS2 = 3,
    LeftHighPassS1 = 4,
    RightHighPassS1 = 5,
    LeftHighPassS2 = 6,
    RightHighPassS2 = 7,
};

struct MeasurementState {
    double momentary;      // LUFS, >= -70
    double shortTerm;      // LUFS, >= -70
    double integrated;     // LUFS, >= -70
    double loudnessRange;  // LU, >= 0
    double momentaryMax;   // LUFS, >= -70
    double shortTermMax;   // LUFS, >= -70
    BiquadCoefficients shelf;
    BiquadCoefficients highPass;
    // The same ten coefficients (shelf b0 b1 b2 a1 a2, then the high-pass's),
    // each twice, a left and a right lane, for the stereo kernels to read in
    // place. designKWeighting writes both forms.
    alignas(16) double weightingPairs[10][2];
    double filterState[8];
    int32_t blockLength;   // frames per 100 ms block, >= 100
    int32_t blockFill;     // frames in the current block
    int32_t blocksInRing;  // 0..30
    int32_t ringWrite;     // 0..29
    int32_t blocksTotal;   // blocks completed since the last reset
    // The occupied bins of each histogram below lie in [low, high] (high <
    // low while it is empty): the sums over the bins skip the empty ones,
    // whose zeros change no sum, so a block closes in time with the
    // programme's spread rather than the histogram's width.
    int16_t gatingLow;
    int16_t gatingHigh;
    int16_t shortTermLow;
    int16_t shortTermHigh;
    // blockFill at which the current 10 ms sub-block (subBlockIndex below)
    // ends, kept with the index, so that the per-run boundary checks need no
    // division.
    int32_t subBlockEndFill;
    double blockEnergy;  // sum of yL^2 + yR^2 over the current block
    double blockPowerRing[kShortTermBlocks];
    uint32_t gatingCount[kHistogramBins];
    uint32_t shortTermCount[kHistogramBins];
    double gatingPower[kHistogramBins];
    double shortTermPower[kHistogramBins];

    // Finer search for the momentary maximum (10 ms sub-blocks). A sub-block's
    // energy is the growth of blockEnergy over it, so the block arithmetic
    // above is untouched.
    int32_t subBlockIndex;       // 0..9: current sub-block of the block
    int32_t subBlockStartFill;   // blockFill where it began
    double subBlockStartEnergy;  // blockEnergy where it began
    int32_t subBlocksInRing;     // valid entries, 0..40
    int32_t subRingWrite;        // next slot, 0..39
    double subBlockEnergy[kMomentarySubBlocks];
    int32_t subBlockFrames[kMomentarySubBlocks];
    double momentaryPeakPower;  // highest 400 ms window power on that grid
};

// Frames in one 100 ms block: rate x 0.1, halves rounded away from zero.
int32_t blockLengthForRate(float sampleRate);

// Prepares everything that depends on the rate (K-weighting design, block
// length) and clears the measurement.
void setMeasurementRate(MeasurementState& state, float sampleRate);

// Clears every measured value; keeps coefficients and block length.
void resetLoudness(MeasurementState& state);

}  // namespace orlavex
