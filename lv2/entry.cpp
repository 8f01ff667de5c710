// The LV2 edition's exported entry point and instance life cycle.
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "../shell/plugin_instance.h"
#include "lv2_instance.h"
#include "port_table.h"
#include "run.h"

namespace orlavex::lv2 {

namespace {

// [control, never during audio] Refuses rates the meter cannot run at (the
// VST 2 edition's acceptance rule) by returning null, as LV2 provides.
ORLAVEX_HOST_ENTRY LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                                          const LV2_Feature* const*) {
    if (!std::isfinite(rate) || rate > std::numeric_limits<float>::max()) return nullptr;
    const float sampleRate = static_cast<float>(rate);
    if (!isAcceptedSampleRate(sampleRate)) return nullptr;

    void* memory = std::calloc(1, sizeof(Lv2Instance));
    if (memory == nullptr) return nullptr;
    Lv2Instance* instance = new (memory) Lv2Instance();
    instance->meter.sampleRate = sampleRate;
    setMeasurementRate(instance->meter.measurement, sampleRate);
    designTruePeakTaps(instance->meter.truePeak, sampleRate);
    resetMeasurement(*instance);
    return instance;
}

// [control, never during audio]
ORLAVEX_HOST_ENTRY void activate(LV2_Handle handle) {
    if (handle != nullptr) resetMeasurement(*static_cast<Lv2Instance*>(handle));
}

// [control, never during audio]
ORLAVEX_HOST_ENTRY void deactivate(LV2_Handle) {}

// [control, never during audio]
ORLAVEX_HOST_ENTRY void cleanup(LV2_Handle handle) {
    if (handle == nullptr) return;
    Lv2Instance* instance = static_cast<Lv2Instance*>(handle);
    instance->~Lv2Instance();
    std::free(instance);
}

// [any]
ORLAVEX_HOST_ENTRY const void* extensionData(const char*) {
    return nullptr;
}

const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace

}  // namespace orlavex::lv2

// [any] The bundle holds one plug-in, at index 0.
extern "C" __attribute__((visibility("default"))) ORLAVEX_HOST_ENTRY const LV2_Descriptor*
lv2_descriptor(uint32_t index) {
    return index == 0 ? &orlavex::lv2::kDescriptor : nullptr;
}
