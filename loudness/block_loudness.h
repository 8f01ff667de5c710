// Gated block loudness of BS.1770 / EBU R128: closes a 100 ms block, updates
// momentary and short-term loudness, their maxima, the histograms, and the
// integrated loudness with an absolute gate at -70 LUFS and a relative gate
// 10 LU below the mean of what passed the absolute gate.
#pragma once

#include <cstdint>

#include "measurement_state.h"

namespace orlavex {

// L(P) = 10 log10(P) - 0.691. P must be positive.
double loudnessOfPower(double power);

// Histogram bin of a loudness value: (L + 70) x 10 truncated, limited to
// 0..799 (an infinite L gives 799).
int32_t histogramBin(double loudness);

// Closes the current block. Requires blockFill > 0.
void completeBlock(MeasurementState& state);

// Frame position within the block where sub-block `index` ends.
inline int32_t subBlockEnd(const MeasurementState& state, int32_t index) {
    return ((index + 1) * state.blockLength) / kSubBlocksPerBlock;
}

// Frames the current 10 ms sub-block still needs (at least 1); sub-blocks
// never straddle a block boundary.
inline int32_t framesToSubBlockEnd(const MeasurementState& state) {
    const int32_t left = state.subBlockEndFill - state.blockFill;
    return left > 0 ? left : 1;
}

// closeDueBlocks once the current sub-block's end is reached.
bool closeDueSubBlock(MeasurementState& state);

// The boundary check after a frame (or a run that ends at most at the next
// boundary): closes the sub-block and then the block whose end is reached.
// Returns true when a 100 ms block was completed. Inline: most runs end
// within a sub-block, and a block ends only where its last sub-block does.
inline bool closeDueBlocks(MeasurementState& state) {
    if (state.blockFill < state.subBlockEndFill) return false;
    return closeDueSubBlock(state);
}

}  // namespace orlavex
