// The per-instance record. It begins with the AEffect the host holds, so the
// host's pointer is the instance's address, and it holds every buffer the
// instance uses: the plug-in allocates nothing else.
//
// It is composed of sub-records, each with an owner that is handed only the
// sub-record it works on: the parameter state (params/), the measurement
// (loudness/, driven by the audio callbacks and setSampleRate here) and the
// report state (report/).
//
// Threads: "control" is the host's UI/dispatcher thread (dispatcher,
// setParameter, getParameter); "audio" is the host's processing thread
// (process, processReplacing). Each field says who writes and who reads it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "../include/aeffect.h"
#include "../loudness/meter_state.h"
#include "../params/host_link.h"
#include "../params/param_state.h"
#include "../report/report_state.h"

namespace orlavex {

struct PluginInstance {
    // --- Host boundary: written at creation; read by the host ---
    AEffect effect;
    audioMasterCallback hostCallback;  // written at creation only; may be null

    // --- Parameters, platform and the controls' requests (params/) ---
    ParamState params;

    // --- Measurement (loudness/): sample rate, loudness record and true
    // peak. Written by the audio callbacks, and by setSampleRate, which the
    // host runs on the control thread but never during audio (and at
    // creation) ---
    MeterState meter;

    // --- Reporting (report/): see ReportState for the threads ---
    ReportState report;
};

static_assert(offsetof(PluginInstance, effect) == 0);

// [any] The instance behind an AEffect the host hands back; null for a null effect.
inline PluginInstance* instanceOf(AEffect* effect) {
    return effect != nullptr ? static_cast<PluginInstance*>(effect->object) : nullptr;
}

// [any] The host's side of the instance, read at the moment of the call.
inline HostLink hostLinkOf(PluginInstance& instance) {
    return HostLink{&instance.effect, instance.hostCallback};
}

// [any] Creation: safe when several instances are created at once. Returns
// null when the instance cannot be allocated.
PluginInstance* createInstance(audioMasterCallback hostCallback);
// [control, never during audio] Release.
void destroyInstance(PluginInstance* instance);

// [control, never during audio] (and creation). Sets up the rate-dependent
// design and clears the whole measurement. Ignores rates that are not
// finite, at most 1000 Hz or above 10 MHz.
void setSampleRate(PluginInstance& instance, float rate);

// [any] True for a rate the plug-in can run at: finite, above 1000 Hz and at
// most 10 MHz (beyond that the block length would overflow).
bool isAcceptedSampleRate(float rate);

// [audio] (and from setSampleRate). Clears every measured value and the
// reporting derived from it.
void resetMeasurement(PluginInstance& instance);

// [audio] The publishing pass of a callback over the instance's sub-records
// (report/publish_meters.h).
void publishMeters(PluginInstance& instance, bool blockClosed);

}  // namespace orlavex
