// The per-instance record. It begins with the AEffect the host holds, so the
// host's pointer is the instance's address, and it holds every buffer the
// instance uses: the plug-in allocates nothing else.
//
// Threads: "control" is the host's UI/dispatcher thread (dispatcher,
// setParameter, getParameter); "audio" is the host's processing thread
// (process, processReplacing). Each field says who writes and who reads it.
#pragma once

#include <atomic>
#include <cstdint>

#include "../include/aeffect.h"
#include "../loudness/measurement_state.h"
#include "../loudness/true_peak.h"
#include "../params/param_table.h"
#include "../report/status_handover.h"

namespace orlavex {

struct PluginInstance {
    // --- Host boundary ---
    AEffect effect;                    // written at creation; read by the host
    audioMasterCallback hostCallback;  // written at creation only; may be null

    // --- Parameters and platform ---
    // Controls (0..6) are written by the control thread, outputs (7..80) by
    // the audio thread; both threads read. Whole-word, sequentially consistent.
    std::atomic<float> plainValues[kParamCount];
    std::atomic<float> normValues[kParamCount];
    // Written: control thread (selectPlatform). Read: audio thread, without
    // ordering against other fields (relaxed).
    std::atomic<int32_t> platformIndex;
    float sampleRate;  // written by setSampleRate (never during audio)
    bool notifying;    // control thread only: set while announcing controls

    // --- Measurement: audio thread (and setSampleRate, never during audio) ---
    MeasurementState measurement;
    TruePeakState truePeak;

    // --- Reset request: stored by the control thread, exchanged by audio ---
    std::atomic<uint32_t> resetRequested;

    // --- Reporting: audio thread only unless noted ---
    float lastSent[kParamCount];
    float historyValues[kHistoryPoints];
    int32_t historyTick;
    // Written: audio thread (and the reset). Read: control thread.
    StatusTextBuffers statusText;
    std::atomic<int32_t> statusFront;
    StatusTextBuffers peakStatusText;
    std::atomic<int32_t> peakStatusFront;
    int32_t statusSerial;
    int32_t peakStatusSerial;
    float seenTarget;
    float seenCeiling;
    bool seenPaused;
    int32_t seenPlatform;

    // --- Control thread only: the last complete status lines shown, used if
    // a read keeps being overtaken by the audio thread ---
    char shownStatus[kStatusTextSize];
    char shownPeakStatus[kStatusTextSize];
};

static_assert(std::atomic<float>::is_always_lock_free);
static_assert(std::atomic<int32_t>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<char>::is_always_lock_free);
static_assert(sizeof(std::atomic<float>) == 4);
static_assert(offsetof(PluginInstance, effect) == 0);

// The instance behind an AEffect the host hands back; null for a null effect.
inline PluginInstance* instanceOf(AEffect* effect) {
    return effect != nullptr ? static_cast<PluginInstance*>(effect->object) : nullptr;
}

// Creation (any thread; safe when several instances are created at once) and
// release (control thread, never during audio). Creation returns null when
// the instance cannot be allocated.
PluginInstance* createInstance(audioMasterCallback hostCallback);
void destroyInstance(PluginInstance* instance);

// Sets up the rate-dependent design and clears the whole measurement.
// Ignores rates that are not finite, at most 1000 Hz or above 10 MHz.
void setSampleRate(PluginInstance& instance, float rate);

// True for a rate the plug-in can run at: finite, above 1000 Hz and at most
// 10 MHz (beyond that the block length would overflow).
bool isAcceptedSampleRate(float rate);

// Clears every measured value and the reporting derived from it.
void resetMeasurement(PluginInstance& instance);

}  // namespace orlavex
