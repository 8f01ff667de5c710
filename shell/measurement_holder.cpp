// Who holds the meter engine and the report of a VST 2 instance, and the
// sample-rate change that may arrive from a control thread at any time.
#include "../report/report_state.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

void applySampleRate(PluginInstance& instance, float rate) {
    if (setMeterRate(*instance.engine, rate)) resetReportOf(instance);
}

}  // namespace

void applyPendingRate(PluginInstance& instance) {
    if (instance.pendingRate.load(std::memory_order_relaxed) == 0.0f) return;
    const float rate = instance.pendingRate.exchange(0.0f, std::memory_order_acquire);
    if (rate != 0.0f) applySampleRate(instance, rate);
}

void setSampleRate(PluginInstance& instance, float rate) {
    if (!meterAcceptsRate(rate)) return;
    if (!holdMeasurement(instance, HolderRateChange)) {
        // An audio callback (or another rate change) holds the measurement:
        // the next audio callback carries the change out.
        instance.pendingRate.store(rate, std::memory_order_release);
        raiseAudioAttention(instance.params);
        return;
    }
    // A change left pending earlier is older than this one.
    instance.pendingRate.store(0.0f, std::memory_order_relaxed);
    applySampleRate(instance, rate);
    releaseMeasurement(instance);
    // The report's reset asks for a publishing pass.
    raiseAudioAttention(instance.params);
}

void resetReportOf(PluginInstance& instance) {
    resetReport(instance.report, instance.params);
}

}  // namespace orlavex
