// True-peak estimate of ITU-R BS.1770 Annex 2: each channel is oversampled
// (4x below 88 kHz, 2x below 176 kHz, none above) and the largest absolute
// value is kept. A short interpolator runs on every frame and finds where
// the signal peaks; around every point where it finds a new maximum of the
// open block, a long one interpolates the gaps at 32 times the rate
// (true_peak_filters.h), so that content up to about 0.46 of the rate, where
// a clipped master's inter-sample peaks live, is measured in full.
#pragma once

#include <cmath>
#include <cstdint>

#include "loudness_constants.h"
#include "true_peak_filters.h"

namespace orlavex {

inline constexpr int32_t kTruePeakMaxPhases = 4;
// Rates from which 2x and then no oversampling suffices.
inline constexpr float kTwoTimesFromRate = 88000.0f;
inline constexpr float kNoOversamplingFromRate = 176000.0f;

// The history keeps the samples the long interpolator reads: the newest and the
// 63 before it.
inline constexpr int32_t kTruePeakWindow = kRefinementTapCount;
// Phase p stands for the point kTruePeakPointDelay + p/F frames before the
// newest sample, at the centre of the long interpolator; the short one reads
// the samples kDetectionDelay frames back and further, centred on the same
// point.
inline constexpr int32_t kTruePeakPointDelay = kRefinementCentre;
inline constexpr int32_t kDetectionDelay = kRefinementCentre - kDetectionCentre;

// The peak a non-finite sample (infinite or NaN) leaves: it cannot be
// interpolated, so it is measured as 0 like in the K-weighting, but it is an
// over, louder than any finite sample: the published true peak sits at the
// top of its range and TP Over turns on, as a meter shows a broken signal.
inline constexpr double kNonFinitePeak = HUGE_VAL;

// Frames the run kernels take at once.
inline constexpr int32_t kTruePeakChunk = 256;

// Room for the samples of each channel: the last 64 (oldest first) end at
// tpFill, and the kernels load a run's chunk right after them, so that every
// frame's window is contiguous; the last 64 move back to the front only when
// the room would not hold the next chunk (every 256 frames or more: for
// each full chunk, and every few small host blocks).
inline constexpr int32_t kTruePeakRoom = kTruePeakWindow + kTruePeakChunk;

struct TruePeakWindow {
    double window[2][kTruePeakRoom];
    // The same samples as floats (every sample the meter measures is a
    // float made measurable, so each entry is window's exactly), for the
    // wide kernels' single-precision detection pass (true_peak_kernels.h).
    alignas(32) float mirror[2][kTruePeakRoom];
};

struct TruePeakState {
    double truePeakMax;    // linear, 1.0 = full scale
    int32_t oversampling;  // 4, 2 or 1
    // The detection rows of the factor (rows of kDetectionTaps).
    double tpTaps[kTruePeakMaxPhases][kDetectionTapCount];
    // Per channel (left first): the last 64 samples, oldest first, at
    // tpFill - 64 .. tpFill - 1; beyond them room for a run's chunk, so that
    // the kernels interpolate in place.
    TruePeakWindow tpHistory;
    int32_t tpFill;  // 64 .. kTruePeakRoom
    // Per channel: the phase-0 point of the last frame was a new maximum, so
    // the gap after it (before the next frame's last phase) is refined too.
    int32_t refineNext[2];
    // Frames measured since the last restart, up to kTruePeakContextFrames:
    // below that the windows still reach back before the restart.
    int32_t sinceRestart;
    // The stretch below kTruePeakContextFrames follows a break in the stream
    // (breakTruePeak), not a restart: its frames count only their samples.
    int32_t afterBreak;
    // Frames measured since the last break, reset or restart, up to
    // kTruePeakPointDelay: the newest of them are samples whose points are
    // still pending.
    int32_t sinceBreak;
    // A break was marked (markTruePeakBreak); the next measured frames take
    // it first.
    int32_t breakPending;

    // The true peak of each of the latest 100 ms blocks (the short-term
    // window), for the true peak of the last 3 s. measureFrames keeps it in
    // step with the blocks; a block's peak covers the interpolated values
    // computed for its frames.
    double blockPeaks[kShortTermBlocks];
    int32_t blockPeaksInRing;  // 0..30
    int32_t blockPeakWrite;    // next slot, 0..29
    double openBlockPeak;      // of the block being filled, linear; the level a
                               // new maximum must pass to be refined
    // What an end-of-stream flush read past the last frame (linear, 0 when
    // none): counted in the readings until more frames are measured, then
    // dropped, since the stream went on after all.
    double tailPeak;
    // An upper bound of the magnitudes among the last samples, for the
    // error bound of the wide kernel's float test: the largest magnitude of
    // the epoch before (recentLargest[0]) and of the current one
    // ([1], recentFrames frames so far). An epoch closes once it holds
    // kRecentEpochFrames frames, so the two together always cover at least
    // the last kRecentEpochFrames samples.
    float recentLargest[2];
    int32_t recentFrames;
};

// The samples before a chunk that its detection reads, rounded up to 8
// (the 26 + 11 the taps reach back): the epoch length of recentLargest.
inline constexpr int32_t kRecentEpochFrames = 40;

// Takes `frames` samples whose largest magnitude is `m` into the bound;
// returns the bound over them and at least the kRecentEpochFrames samples
// before them.
inline float noteRecentLargest(TruePeakState& state, float m, int32_t frames) {
    float bound = state.recentLargest[0] > state.recentLargest[1] ? state.recentLargest[0]
                                                                  : state.recentLargest[1];
    if (m > bound) bound = m;
    if (m > state.recentLargest[1]) state.recentLargest[1] = m;
    state.recentFrames += frames;
    if (state.recentFrames >= kRecentEpochFrames) {
        state.recentLargest[0] = state.recentLargest[1];
        state.recentLargest[1] = 0.0f;
        state.recentFrames = 0;
    }
    return bound;
}

// The last 64 samples of channel c, oldest first.
inline const double* truePeakLastSamples(const TruePeakState& state, int32_t c) {
    return state.tpHistory.window[c] + state.tpFill - kTruePeakWindow;
}

// Frames after a restart until the long interpolator's window holds only
// samples measured since (the short one's is clean after 37); until then no
// point is refined.
inline constexpr int32_t kTruePeakContextFrames = kTruePeakWindow - 1;
// Frames of silence after the last frame until the newest sample has passed
// the oldest tap of the long interpolator.
inline constexpr int32_t kTruePeakTailFrames = kTruePeakWindow - 1;

// Chooses the oversampling factor and takes its detection rows.
void designTruePeakTaps(TruePeakState& state, float sampleRate);

// Clears the history, the maximum and the block peaks; keeps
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

// The stream the meter sees breaks here: what follows does not continue what
// came before (the meter was paused, or reset while paused, or the host
// stopped processing and started again, or audio was lost). A point whose
// window spans the break is no peak of the signal, so none is counted; the
// samples themselves always are: those measured before the break whose
// points are still pending count now, and the frames after it count only
// their own samples until the windows hold nothing from before. A flushed
// tail is dropped. Nothing happens at factor 1.
void breakTruePeak(TruePeakState& state);

// Marks a break for the next measured frames (measureFrames takes it before
// them): frames went unmeasured (a pause, a hold, a missing input), or the
// stream was flushed (the host stopped processing; whatever follows starts
// again). A restart keeps a marked break; a reset (resetTruePeak) clears it.
void markTruePeakBreak(TruePeakState& state);

// Counts `frames` measured frames towards sinceBreak; measureFrames and the
// frame-by-frame definition call it. (Inline, as the next one: a small host
// block pays no call for them.)
inline void countTruePeakFrames(TruePeakState& state, int32_t frames) {
    if (frames <= 0) return;
    state.sinceBreak = frames >= kTruePeakPointDelay - state.sinceBreak ? kTruePeakPointDelay
                                                                        : state.sinceBreak + frames;
}

// Frames of the coming run whose windows still reach back before a restart
// (0 outside that stretch, and always at factor 1).
inline int32_t truePeakFramesInContext(const TruePeakState& state) {
    if (state.oversampling == 1 || state.sinceRestart >= kTruePeakContextFrames) return 0;
    return kTruePeakContextFrames - state.sinceRestart;
}

// The true-peak step of one such frame (samples already made measurable):
// stores them in the history and counts each phase's point that lies at or
// after the restart with the smaller of its two estimates.
void truePeakFrameInContext(TruePeakState& state, double left, double right);

// The points of one channel's frame (the definition, shared by every
// kernel): the F detection points, each sum formed from 0 in order k = 0 to
// 11, a multiply and then an add; a point above openBlockPeak (as it stood
// before this frame and channel) is a new maximum, and the gaps on both sides
// of it are interpolated with the refinement rows (four partial sums, see
// true_peak.cpp). Raises openBlockPeak and truePeakMax. `newest` points at the
// newest sample, the 63 before it at newest[-1] .. newest[-63].
void truePeakPointsOfFrame(TruePeakState& state, const double* newest, int32_t channel);

// Appends a frame's samples (made measurable) to the last 64 of each channel
// (the frame-by-frame definition's step).
void truePeakPushFrame(TruePeakState& state, double left, double right);

// Feeds `frames` frames (unfiltered samples; non-finite ones are
// interpolated as 0 and raise the maximum to kNonFinitePeak), leaving the
// state exactly as that many updateTruePeak calls (the definition,
// frame_definition.h) would: the detection sums are formed in the same order,
// only several frames run side by side in one register (SSE2, or AVX when
// the CPU has it); a group of frames where one point passes the open block's
// peak (or a gap is due for refinement) is taken again frame by frame with
// truePeakPointsOfFrame. The frames right after a restart go through
// truePeakFrameInContext first. Drops a flushed tail (tailPeak).
void truePeakRun(TruePeakState& state, const float* left, const float* right, int32_t frames);

// End of stream: the interpolator reads kTruePeakPointDelay frames ahead, so
// the last frames are only fully interpolated once later frames arrive.
// Sets tailPeak to what silence after the last frame would add, running the
// interpolator on a copy of the state, and marks a break: a stream that goes
// on drops the tail and counts no point whose window spans the stop.
void flushTruePeakTail(TruePeakState& state);

// The true peak the readings show: the running maximum with a flushed tail.
double truePeakOf(const TruePeakState& state);

// Closes the open block's peak into the ring of the latest blocks.
void closeBlockPeak(TruePeakState& state);

// Linear true peak of the latest 100 ms block: the open one while it holds
// frames (`openBlockHasFrames`, with a flushed tail), else the one closed
// last; 0 while none.
double latestBlockTruePeak(const TruePeakState& state, bool openBlockHasFrames);

// Linear true peak of the latest 30 closed blocks (3 s) and of the frames
// measured since (the open block, with a flushed tail), 0 while none.
double shortTermTruePeak(const TruePeakState& state);

}  // namespace orlavex
