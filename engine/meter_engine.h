// The meter: one format-free engine behind both plug-in editions. It owns the
// BS.1770 measurement (K-weighting, blocks, gating, loudness range), the true
// peak, the one-minute history, the end-of-stream step and what the host's
// transport means for the measurement. Each format's shell translates its
// host's calls into these and reads the readings back as a snapshot; no
// caller sees the engine's fields.
//
// Threads: an engine has one caller at a time, "the holder". The shell that
// owns it makes sure of that (the VST 2 shell with its measurement holder,
// the LV2 shell through LV2's threading classes). Every call but creation
// and destruction is real-time safe: no allocation, lock, wait or system
// call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "../include/orlavex_params.h"

namespace orlavex {

struct MeterEngine;

// [any] True for a rate the meter can run at: finite, high enough for a
// stable K-weighting (above about 3364 Hz, kSampleRateAbove of the contract)
// and at most 10 MHz (beyond that the block length would overflow).
bool meterAcceptsRate(float rate);

// [control] A cleared engine designed for `rate`; null for a refused rate or
// when the memory cannot be had.
MeterEngine* createMeterEngine(float rate);
// [control, never while another call runs] Releases it (null: nothing).
void destroyMeterEngine(MeterEngine* engine);
// [any] The memory one engine takes.
std::size_t meterEngineBytes();

// [holder] Designs the engine for a new rate and clears everything measured
// (a reset of kind RateChange). A refused rate changes nothing: false.
bool setMeterRate(MeterEngine& engine, float rate);
// [holder] The rate the engine is designed for, Hz.
float meterRate(const MeterEngine& engine);

// The ways a measurement starts afresh.
enum class MeterReset : int32_t {
    // The user's Reset: the programme goes on, so the true peak keeps the
    // last samples as the context of its interpolation.
    User,
    // The host's transport started (Transport "Reset on play"): as User.
    TransportStart,
    // A new rate, a new instance or an activation: nothing before counts.
    RateChange,
};

// [holder] Clears every measured value and the history.
void resetMeter(MeterEngine& engine, MeterReset kind);

// [any] The mode (TransportMode, the contract's) a plain value of Transport stands for (a whole
// item number; anything else counts as Free).
inline TransportMode transportModeOf(float plain) {
    if (plain >= 1.5f && plain < 2.5f) return TransportMode::WhilePlaying;
    if (plain >= 0.5f && plain < 1.5f) return TransportMode::ResetOnPlay;
    return TransportMode::Free;
}

// What the host says of its transport for one host callback.
enum class HostTransport : int32_t {
    NotAsked = 0,  // Transport is Free: the host was not asked
    LaterChunk,    // a later piece of a host callback whose first piece told it
    None,          // the host has no transport (no answer)
    Stopped,
    Playing,
};

// The controls and the transport in force for one block of frames.
struct MeterBlockControls {
    int32_t callbackFrames;  // frames of the whole host callback (the notice counts them)
    TransportMode transport;
    HostTransport host;
    bool resetRequested;  // the user's Reset, not yet carried out
    bool endOfStream;     // the previous stream ended before these frames
    bool paused;
};

// What one block did, for the shell's reporting: one byte, returned and
// tested in one register.
struct MeterBlockResult {
    bool blockClosed : 1;        // at least one 100 ms block closed
    bool reset : 1;              // the measurement was cleared before the frames
    bool endOfStream : 1;        // the end-of-stream step ran
    bool noTransportNotice : 1;  // "Host has no transport" is to be shown now
    bool waitingForPlay : 1;     // "While playing" holds the measurement: the transport stands
};
static_assert(sizeof(MeterBlockResult) == 1);

// [holder] One block of stereo frames (either channel may be null: nothing
// is measured, and frames not measured break the stream for the true peak), in this order: the
// transport decision (once per host callback: a start clears the measurement, "While playing" with
// the transport stopped holds it), the user's reset, the end-of-stream step, then the frames
// measured unless paused or held. The audio itself is not touched.
MeterBlockResult processMeterBlock(MeterEngine& engine, const float* left, const float* right,
                                   int32_t frames, const MeterBlockControls& controls);

// [holder] End of stream: the true peak's look-ahead is read against silence
// (the stream's last frames are interpolated as if it went on silent) and
// counts as the stream's tail; the loudness takes no samples from it. A
// stream that goes on measures on: its next frames drop the tail, and the
// stop is a break in the stream (no true-peak point across it counts, every
// sample does).
void endMeterStream(MeterEngine& engine);

// [holder] The stream breaks here: the next frames do not continue the ones
// before (the host stopped running the meter and may have gone on without
// it). The true peak counts no point whose interpolation window spans the
// break; the samples themselves always count. (Frames given to
// processMeterBlock but not measured, and the end-of-stream step, break the
// stream by themselves.)
void breakMeterStream(MeterEngine& engine);

// The readings as they stand, a plain record copied out.
struct MeterSnapshot {
    double momentary;       // LUFS, >= -70
    double shortTerm;       // LUFS, >= -70
    double integrated;      // LUFS, >= -70
    double loudnessRange;   // LU, >= 0
    double momentaryMax;    // LUFS, >= -70
    double shortTermMax;    // LUFS, >= -70
    double truePeak;        // highest true peak, linear (1.0 = full scale)
    double recentTruePeak;  // true peak of the latest 30 blocks (3 s), linear
    double blockTruePeak;   // of the open 100 ms block while it has frames, else the last closed
                            // one, linear
    int32_t blocksTotal;    // 100 ms blocks measured since the last reset
    float history[kHistoryPoints];  // one point a second, oldest first, LUFS (-70: none)
};

// [holder] The readings now.
MeterSnapshot meterSnapshot(const MeterEngine& engine);

// [any] Copies a channel to its output, or silence where the input is missing
// (the output of a replacing call is always written); nothing to do in place.
inline void passMeterAudio(const float* in, float* out, int32_t frames) {
    if (out == nullptr || frames <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(frames) * sizeof(float);
    if (in == nullptr) {
        std::memset(out, 0, bytes);
    } else if (in != out) {
        std::memmove(out, in, bytes);
    }
}

}  // namespace orlavex
