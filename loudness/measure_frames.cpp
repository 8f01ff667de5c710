#include "measure_frames.h"

#include "block_loudness.h"
#include "fused_measure_kernel.h"
#include "k_weighting.h"
#include "simd_path.h"

namespace orlavex {

// Frame by frame (frame_definition.h) the order is: weigh, block check, true
// peak. The true peak shares no state with the K-weighting and the blocks,
// so the callback's frames are weighed in runs that end at each sub-block
// boundary (closing the sub-block and, at its end, the block right there)
// and the true peak then takes all frames in one run: the same values as
// frame by frame, with the per-run kernels.
namespace {

bool measureSeparately(MeasurementState& state, TruePeakState& peak, const float* left,
                       const float* right, int32_t frames) {
    bool blockClosed = false;
    int32_t done = 0;
    while (done < frames) {
        int32_t run = framesToSubBlockEnd(state);
        if (run > frames - done) run = frames - done;
        weighRun(state, left + done, right + done, run);
        if (closeDueBlocks(state)) blockClosed = true;
        done += run;
    }
    truePeakRun(peak, left, right, frames);
    return blockClosed;
}

bool measureRun(MeasurementState& state, TruePeakState& peak, const float* left, const float* right,
                int32_t frames) {
#if defined(ORLAVEX_HAS_FUSED_KERNEL)
    // At 4x on the wide path the K-weighting and the true peak run in one
    // loop so that their work overlaps (fused_measure_kernel.h).
    if (runKernelFor(peak.oversampling) == RunKernel::FourPhaseWide) {
        return fusedkernel::measureFramesFused(state, peak, left, right, frames);
    }
#endif
    return measureSeparately(state, peak, left, right, frames);
}

// `frames` never crosses a block boundary.
bool measureWithinBlock(MeasurementState& state, TruePeakState& peak, const float* left,
                        const float* right, int32_t frames) {
    // The first frames after a true-peak restart, whose windows still reach
    // back before it, go the separate way: truePeakRun takes them one by one.
    int32_t first = truePeakFramesInContext(peak);
    if (first > frames) first = frames;
    if (first == 0) return measureRun(state, peak, left, right, frames);
    bool blockClosed = measureSeparately(state, peak, left, right, first);
    if (first < frames && measureRun(state, peak, left + first, right + first, frames - first)) {
        blockClosed = true;
    }
    return blockClosed;
}

}  // namespace

bool measureRunInBlock(MeasurementState& state, TruePeakState& peak, const float* left,
                       const float* right, int32_t frames) {
    return measureRun(state, peak, left, right, frames);
}

// The frames are taken in pieces that end at each 100 ms block boundary, so
// that the true peak of every block is known: the kernels raise the open
// block's peak (the level a new maximum must pass to be refined) and the
// running maximum, and the block's end closes it into the ring of block peaks. Measured
// frames first take a marked break, and drop a flushed tail: the stream
// went on.
bool measureFramesInPieces(MeasurementState& state, TruePeakState& peak, const float* left,
                           const float* right, int32_t frames) {
    bool blockClosed = false;
    if (frames <= 0) return false;
    if (peak.breakPending != 0) breakTruePeak(peak);
    peak.tailPeak = 0.0;
    countTruePeakFrames(peak, frames);
    int32_t done = 0;
    while (done < frames) {
        int32_t piece = state.blockLength - state.blockFill;
        if (piece < 1) piece = 1;
        if (piece > frames - done) piece = frames - done;
        const bool closed = measureWithinBlock(state, peak, left + done, right + done, piece);
        if (closed) {
            closeBlockPeak(peak);
            blockClosed = true;
        }
        done += piece;
    }
    return blockClosed;
}

}  // namespace orlavex
