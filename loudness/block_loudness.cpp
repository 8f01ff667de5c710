/*
 * Turns the power accumulated in MeasurementState into loudness readings, in two steps of
 * different length. closeDueSubBlock first stores the finished sub-block and updates the peak of
 * the finely stepped momentary window, and at the block's end hands over to completeBlock. That
 * pushes the block's mean power into a ring, derives momentary and short-term loudness from the
 * newest entries, and files values that pass the absolute gate in histograms. Integrated loudness
 * and loudness range are then computed from the updated state, so the histograms must be filled
 * first.
 */
#include "block_loudness.h"

#include <algorithm>
#include <cmath>

#include "loudness_range.h"

namespace orlavex {

double loudnessOfPower(double power) {
    return 10.0 * std::log10(power) + kLoudnessOffset;
}

// For example, -22.95 gives position 470.5 and so bin 470. Both limits are tested before the cast
// because converting an out-of-range double to an integer is undefined. The negated comparisons
// also catch NaN, which lands in the top bin.
int32_t histogramBin(double loudness) {
    const double position = (loudness - kAbsoluteGate) * kBinsPerLu;
    if (!(position < static_cast<double>(kHistogramBins))) return kHistogramBins - 1;
    if (!(position > 0.0)) return 0;
    return static_cast<int32_t>(position);
}

namespace {

// Sum of the `count` newest ring entries, newest first.
double newestPowerSum(const MeasurementState& state, int32_t count) {
    double sum = 0.0;
    int32_t slot = state.ringWrite;
    for (int32_t i = 0; i < count; ++i) {
        // ringWrite is the next slot to be written, so the newest entry lies one before it,
        // wrapping at slot 0.
        slot = (slot == 0) ? kShortTermBlocks - 1 : slot - 1;
        sum += state.blockPowerRing[slot];
    }
    return sum;
}

// Widens [low, high] to hold `bin`.
void occupy(int16_t& low, int16_t& high, int32_t bin) {
    if (bin < low) low = static_cast<int16_t>(bin);
    if (bin > high) high = static_cast<int16_t>(bin);
}

// The sums run over the occupied bins only, in bin order as over all bins:
// the empty bins add exact zeros.
double gatedIntegrated(const MeasurementState& state) {
    const int32_t low = state.gatingLow;
    const int32_t high = state.gatingHigh;
    uint32_t total = 0;
    double totalPower = 0.0;
    for (int32_t j = low; j <= high; ++j) {
        total += state.gatingCount[j];
        totalPower += state.gatingPower[j];
    }
    // Without any gated block there is no mean to take, and the division below would be by zero.
    if (total == 0) return kAbsoluteGate;

    const double gate =
        loudnessOfPower(totalPower / static_cast<double>(total)) + kIntegratedRelativeGate;
    uint32_t count = 0;
    double power = 0.0;
    for (int32_t j = low; j <= high; ++j) {
        // The bin that contains the gate counts whole. With a gate of -33.05, bin 369 (-33.1 to
        // -33.0) is included and bin 368 is not.
        const double upperEdge = static_cast<double>(j + 1) * kBinWidth + kAbsoluteGate;
        // The top bin holds every value from +9.9 LUFS up, so it has no upper
        // edge: a gate beyond +10 LUFS (a programme above about +20 LUFS)
        // lies in it, and like every bin that holds the gate it counts.
        if (upperEdge > gate || j == kHistogramBins - 1) {
            count += state.gatingCount[j];
            power += state.gatingPower[j];
        }
    }
    if (count == 0) return kAbsoluteGate;
    return std::max(loudnessOfPower(power / static_cast<double>(count)), kAbsoluteGate);
}

// blockEnergy and blockFill run on through the block, so a sub-block's share is the difference
// from the values noted at its start. This must happen before completeBlock clears them.
void closeSubBlock(MeasurementState& state) {
    const int32_t slot = state.subRingWrite;
    state.subBlockEnergy[slot] = state.blockEnergy - state.subBlockStartEnergy;
    state.subBlockFrames[slot] = state.blockFill - state.subBlockStartFill;
    state.subRingWrite = (slot + 1) % kMomentarySubBlocks;
    if (state.subBlocksInRing < kMomentarySubBlocks) state.subBlocksInRing += 1;
    state.subBlockStartEnergy = state.blockEnergy;
    state.subBlockStartFill = state.blockFill;
    if (state.subBlockIndex < kSubBlocksPerBlock - 1) state.subBlockIndex += 1;
    state.subBlockEndFill = subBlockEnd(state, state.subBlockIndex);

    // The ring is not emptied at a block boundary, so once full it yields a window at every
    // sub-block end.
    if (state.subBlocksInRing < kMomentarySubBlocks) return;
    double energy = 0.0;
    int32_t frames = 0;
    for (int32_t i = 0; i < kMomentarySubBlocks; ++i) {
        energy += state.subBlockEnergy[i];
        frames += state.subBlockFrames[i];
    }
    // Divides by the summed frames because sub-blocks can differ in length: a blockLength of 2205
    // ends them at 220, 441, 661 and so on.
    const double power = energy / static_cast<double>(frames);
    if (power > state.momentaryPeakPower) state.momentaryPeakPower = power;
}

}  // namespace

bool closeDueSubBlock(MeasurementState& state) {
    closeSubBlock(state);
    // The last sub-block ends at blockLength, so a block is never due
    // without its sub-block.
    if (state.blockFill < state.blockLength) return false;
    completeBlock(state);
    return true;
}

void completeBlock(MeasurementState& state) {
    // Stores the mean power per frame, hence the need for a non-zero blockFill.
    state.blockPowerRing[state.ringWrite] =
        state.blockEnergy / static_cast<double>(state.blockFill);
    state.ringWrite = (state.ringWrite + 1) % kShortTermBlocks;

    state.blockEnergy = 0.0;
    state.blockFill = 0;
    state.subBlockIndex = 0;
    state.subBlockEndFill = subBlockEnd(state, 0);
    state.subBlockStartFill = 0;
    state.subBlockStartEnergy = 0.0;
    state.blocksTotal = state.blocksTotal + 1;
    if (state.blocksInRing < kShortTermBlocks) state.blocksInRing = state.blocksInRing + 1;

    if (state.blocksInRing < kMomentaryBlocks) {
        state.shortTerm = kAbsoluteGate;
        return;
    }

    const double p4 = newestPowerSum(state, kMomentaryBlocks) * 0.25;
    if (p4 > 0.0) {
        const double l = loudnessOfPower(p4);
        state.momentary = std::max(l, kAbsoluteGate);
        state.momentaryMax = std::max(state.momentary, state.momentaryMax);
        // Tests the unclamped l; state.momentary is already raised to the gate and would let every
        // block into the histogram.
        if (l >= kAbsoluteGate) {
            const int32_t j = histogramBin(l);
            state.gatingCount[j] += 1;
            // Keeping the exact power beside the count lets the gated mean use real sums instead
            // of bin centres.
            state.gatingPower[j] += p4;
            occupy(state.gatingLow, state.gatingHigh, j);
        }
    } else {
        state.momentary = kAbsoluteGate;
        state.momentaryMax = std::max(state.momentaryMax, kAbsoluteGate);
    }
    // Windows between the 100 ms steps may hold a louder 400 ms.
    if (state.momentaryPeakPower > 0.0) {
        const double peak = std::max(loudnessOfPower(state.momentaryPeakPower), kAbsoluteGate);
        state.momentaryMax = std::max(state.momentaryMax, peak);
    }

    state.integrated = gatedIntegrated(state);

    if (state.blocksInRing < kShortTermBlocks) {
        state.shortTerm = kAbsoluteGate;
        return;
    }

    const double p30 =
        newestPowerSum(state, kShortTermBlocks) / static_cast<double>(kShortTermBlocks);
    // Zero power has no finite logarithm, so digital silence takes the other branch and reads as
    // the gate value.
    if (p30 > 0.0) {
        const double l = loudnessOfPower(p30);
        state.shortTerm = std::max(l, kAbsoluteGate);
        state.shortTermMax = std::max(state.shortTerm, state.shortTermMax);
        if (l >= kAbsoluteGate) {
            const int32_t j = histogramBin(l);
            state.shortTermCount[j] += 1;
            state.shortTermPower[j] += p30;
            occupy(state.shortTermLow, state.shortTermHigh, j);
        }
    } else {
        state.shortTerm = kAbsoluteGate;
        state.shortTermMax = std::max(state.shortTermMax, kAbsoluteGate);
    }

    // Reached only with a full ring; until then loudnessRange keeps its earlier value.
    state.loudnessRange = computeLoudnessRange(state);
}

}  // namespace orlavex
