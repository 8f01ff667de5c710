// The LV2 edition's exported entry point and instance life cycle.
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "../engine/meter_engine.h"
#include "lv2_instance.h"
#include "port_table.h"
#include "run.h"

namespace orlavex::lv2 {

namespace {

const LV2_URID_Map* uridMapOf(const LV2_Feature* const* features) {
    if (features == nullptr) return nullptr;
    for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, LV2_URID__map) == 0) {
            const auto* map = static_cast<const LV2_URID_Map*>((*f)->data);
            return (map != nullptr && map->map != nullptr) ? map : nullptr;
        }
    }
    return nullptr;
}

// Without urid:map the host's positions cannot be read: the edition then
// behaves as with a host that has no transport.
PositionUrids positionUrids(const LV2_URID_Map* map) {
    PositionUrids u{};
    if (map == nullptr) return u;
    const auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    u.atomBlank = id(LV2_ATOM__Blank);
    u.atomObject = id(LV2_ATOM__Object);
    u.atomSequence = id(LV2_ATOM__Sequence);
    u.atomFloat = id(LV2_ATOM__Float);
    u.atomDouble = id(LV2_ATOM__Double);
    u.atomInt = id(LV2_ATOM__Int);
    u.atomLong = id(LV2_ATOM__Long);
    u.timePosition = id(LV2_TIME__Position);
    u.timeSpeed = id(LV2_TIME__speed);
    u.mapped = u.atomObject != 0 && u.timePosition != 0 && u.timeSpeed != 0;
    return u;
}

// [control, never during audio] Refuses rates the meter cannot run at (the
// VST 2 edition's acceptance rule) by returning null, as LV2 provides.
ORLAVEX_HOST_ENTRY LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                                          const LV2_Feature* const* features) {
    if (!std::isfinite(rate) || rate > std::numeric_limits<float>::max()) return nullptr;
    MeterEngine* engine = createMeterEngine(static_cast<float>(rate));
    if (engine == nullptr) return nullptr;
    void* memory = std::calloc(1, sizeof(Lv2Instance));
    if (memory == nullptr) {
        destroyMeterEngine(engine);
        return nullptr;
    }
    Lv2Instance* instance = new (memory) Lv2Instance();
    instance->engine = engine;
    instance->urids = positionUrids(uridMapOf(features));
    return instance;
}

// [control, never during audio] A fresh start: the signal before counts as
// silence.
// Activation clears the measurement. After a deactivation the audio that
// follows comes after a break in the stream (the host stopped running the
// plug-in and may have gone on without it), so the true peak counts no point
// whose window would reach back across it.
ORLAVEX_HOST_ENTRY void activate(LV2_Handle handle) {
    if (handle == nullptr) return;
    Lv2Instance& instance = *static_cast<Lv2Instance*>(handle);
    resetMeter(*instance.engine, MeterReset::RateChange);
    if (instance.deactivated) breakMeterStream(*instance.engine);
    instance.deactivated = false;
}

// [control, never during audio]
ORLAVEX_HOST_ENTRY void deactivate(LV2_Handle handle) {
    if (handle != nullptr) static_cast<Lv2Instance*>(handle)->deactivated = true;
}

// [control, never during audio]
ORLAVEX_HOST_ENTRY void cleanup(LV2_Handle handle) {
    if (handle == nullptr) return;
    Lv2Instance* instance = static_cast<Lv2Instance*>(handle);
    destroyMeterEngine(instance->engine);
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
