// The per-instance record. It begins with the AEffect the host holds, so the
// host's pointer is the instance's address, and it holds every buffer the
// instance uses but the meter engine's, allocated with it at creation: the
// plug-in allocates nothing else.
//
// It is composed of sub-records, each with an owner that is handed only the
// sub-record it works on: the parameter state (params/), the meter engine
// (engine/, behind its functions; its own allocation, made at creation) and
// the report state (report/).
//
// Threads: "control" is the host's UI/dispatcher thread (dispatcher,
// setParameter, getParameter); "audio" is the host's processing thread
// (process, processReplacing). Each field says who writes and who reads it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "../engine/meter_engine.h"
#include "../include/aeffect.h"
#include "../params/host_link.h"
#include "../params/param_state.h"
#include "../report/report_state.h"
#include "editor_link.h"

namespace orlavex {

// Who holds the measurement and the report state (see PluginInstance).
enum MeasurementHolder : uint32_t {
    HolderNone = 0,
    HolderAudio = 1,
    HolderRateChange = 2,
};

struct PluginInstance {
    // --- Host boundary: written at creation; read by the host ---
    AEffect effect;
    audioMasterCallback hostCallback;  // written at creation only; may be null

    // --- Parameters, platform and the controls' requests (params/) ---
    ParamState params;

    // --- Who holds `engine` and `report`: the audio callback while it runs,
    // or a sample-rate change on a control thread (or at creation). Taken by
    // compare-and-swap (acquire), given back by a release store; nobody ever
    // waits for it: an audio callback that finds it held only passes the
    // audio through, and a rate change that finds it held is left in
    // pendingRate for the next audio callback to carry out. So a host that
    // changes the rate while audio runs corrupts nothing. [any] ---
    std::atomic<uint32_t> measurementHolder;
    std::atomic<float> pendingRate;  // Hz; 0: none

    // --- The meter (engine/): the pointer is written at creation only; the
    // engine is driven by whoever holds the measurement ---
    MeterEngine* engine;

    // --- What the audio callback hands the engine for each block: Transport's
    // mode and Pause as it last took them from the controls, read again only
    // when a control thread asked for attention (params.audioAttention), with
    // the requests then taken for the next block only; the frame count and
    // the host's transport are set in each callback. Whoever holds the
    // measurement ---
    MeterBlockControls controlsInForce;

    // --- Reporting (report/): written by whoever holds the measurement; the
    // status lines are read by any thread (see ReportState) ---
    ReportState report;

    // --- The editor window, when the host opened it (editor_link.h): the
    // host's GUI thread ---
    EditorLink editorLink;
};

static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<float>::is_always_lock_free);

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

// [control] Sets up the rate-dependent design and clears the whole
// measurement and the report: at once when no audio callback holds the
// measurement, else at the start of the next audio callback. Ignores refused
// rates (meterAcceptsRate).
void setSampleRate(PluginInstance& instance, float rate);

// [any] Takes the measurement for `holder`; false, at once, when another
// holds it. Inline: every audio callback takes it.
inline bool holdMeasurement(PluginInstance& instance, MeasurementHolder holder) {
    uint32_t expected = HolderNone;
    return instance.measurementHolder.compare_exchange_strong(
        expected, holder, std::memory_order_acquire, std::memory_order_relaxed);
}
// [holder of the measurement] Gives it back.
inline void releaseMeasurement(PluginInstance& instance) {
    instance.measurementHolder.store(HolderNone, std::memory_order_release);
}

// [audio, holding the measurement] Carries out a rate change left pending.
void applyPendingRate(PluginInstance& instance);

// [holder of the measurement] The report's share of a reset the engine
// carried out: every output at its default, the starting status lines.
void resetReportOf(PluginInstance& instance);

// [audio] The publishing pass of a callback over the instance's sub-records
// (report/publish_meters.h).
void publishMeters(PluginInstance& instance, MeterBlockResult block);

}  // namespace orlavex
