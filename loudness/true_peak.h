// True-peak estimate of ITU-R BS.1770 Annex 2: each channel is oversampled by
// a 12-tap polyphase windowed-sinc interpolator (4x below 88 kHz, 2x below
// 176 kHz, none above) and the largest absolute value is kept.
#pragma once

#include <cmath>
#include <cstdint>

#include "loudness_constants.h"

namespace orlavex {

inline constexpr int32_t kTruePeakTaps = 12;
inline constexpr int32_t kTruePeakMaxPhases = 4;
// Rates from which 2x and then no oversampling suffices.
inline constexpr float kTwoTimesFromRate = 88000.0f;
inline constexpr float kNoOversamplingFromRate = 176000.0f;

// The peak a non-finite sample (infinite or NaN) leaves: it cannot be
// interpolated, so it is measured as 0 like in the K-weighting, but it is an
// over, louder than any finite sample: the published true peak sits at the
// top of its range and TP Over turns on, as a meter shows a broken signal.
inline constexpr double kNonFinitePeak = HUGE_VAL;

struct TruePeakState {
    // Highest true peak of the closed blocks and of a flushed tail, linear
    // (1.0 = full scale); truePeakOf adds the open block's.
    double truePeakMax;
    int32_t oversampling;  // 4, 2 or 1
    int32_t tpRingPos;     // 0..11
    double tpTaps[kTruePeakMaxPhases][kTruePeakTaps];
    // Per channel (left first), each sample stored at p and p + 12 so that
    // entries p + 1 .. p + 12 are always the last 12 samples, oldest first.
    double tpHistory[2][2 * kTruePeakTaps];
    // Frames measured since the last restart, up to kTruePeakContextFrames:
    // below that the windows still reach back before the restart.
    int32_t sinceRestart;

    // The true peak of each of the latest 100 ms blocks (the short-term
    // window), for the true peak of the last 3 s. measureFrames keeps it in
    // step with the blocks; a block's peak covers the interpolated values
    // computed for its frames. The kernels raise openBlockPeak only.
    double blockPeaks[kShortTermBlocks];
    int32_t blockPeaksInRing;  // 0..30
    int32_t blockPeakWrite;    // next slot, 0..29
    double openBlockPeak;      // of the block being filled, linear
};

// Frames after a restart until every tap of a window holds a sample measured
// since: the newest sample and the 11 before it.
inline constexpr int32_t kTruePeakContextFrames = kTruePeakTaps - 1;

// Chooses the oversampling factor and computes the taps for the rate.
void designTruePeakTaps(TruePeakState& state, float sampleRate);

// Clears the rings, the position, the maximum and the block peaks; keeps
// factor and taps.
// The signal before counts as silence (a fresh start or a new rate).
void resetTruePeak(TruePeakState& state);

// Clears the maximum and the block peaks only and keeps the last samples as
// context, so that the estimate from here on is that of the signal from here
// on, interpolated with the samples before it: a continuing signal shows no
// jump from zero.
// While the windows still reach back before the restart, each interpolated
// point counts with the smaller of two estimates, with the earlier samples
// and with silence in their place, so nothing from before can raise it;
// points that lie before the restart do not count.
void restartTruePeak(TruePeakState& state);

// Frames of the coming run whose windows still reach back before a restart
// (0 outside that stretch, and always at factor 1).
int32_t truePeakFramesInContext(const TruePeakState& state);

// The true-peak step of one such frame (samples already made measurable):
// stores them in the rings and counts each phase's point that lies at or
// after the restart with the smaller of its two estimates.
void truePeakFrameInContext(TruePeakState& state, double left, double right);

// Feeds `frames` frames (unfiltered samples; non-finite ones are
// interpolated as 0 and raise the maximum to kNonFinitePeak), leaving the
// state exactly as that many updateTruePeak calls (the definition,
// frame_definition.h) would: each phase's sum is formed in the same order
// (k = 0 to 11, a multiply and then an add, from 0), only several phases run
// side by side in one register (SSE2, or AVX when the CPU has it). The
// maximum of the magnitudes does not depend on the order of comparison:
// the samples are made finite, so no sum is NaN. The frames right after a
// restart go through truePeakFrameInContext first.
void truePeakRun(TruePeakState& state, const float* left, const float* right, int32_t frames);

// End of stream: the interpolator reads kTruePeakTaps - 1 frames ahead, so the
// last frames are only fully interpolated once later frames arrive. Raises
// the maximum by what silence after the last frame would yield, running the
// interpolator on a copy of the rings: the rings, the position and everything
// outside the true peak stay as they were, so a stream that goes on measures
// as if no flush had happened (apart from the raised maximum).
void flushTruePeakTail(TruePeakState& state);

// Closes the open block's peak into the ring of the latest blocks and the
// highest true peak.
void closeBlockPeak(TruePeakState& state);

// The highest true peak since the last restart, linear: the closed blocks',
// the open block's and a flushed tail's.
inline double truePeakOf(const TruePeakState& state) {
    return state.openBlockPeak > state.truePeakMax ? state.openBlockPeak : state.truePeakMax;
}

// Linear true peak of the latest 30 closed blocks (3 s), 0 while none.
double shortTermTruePeak(const TruePeakState& state);

// Linear true peak of the latest 100 ms block: the open one while it holds
// frames (`openBlockHasFrames`), else the one closed last; 0 while none.
double latestBlockTruePeak(const TruePeakState& state, bool openBlockHasFrames);

}  // namespace orlavex
