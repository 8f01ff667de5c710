/*
 * Reads an instance's ports into control values, replacing missing or unusable ones, then settles
 * whether the user's or the platform preset's target and ceiling apply. readControls comes first,
 * as controlsInForce indexes the preset table unchecked.
 */
#include "controls.h"

#include <cmath>

#include "../include/orlavex_params.h"
#include "../params/platform_presets.h"

namespace orlavex::lv2 {

namespace {

float portValue(const Lv2Instance& instance, uint32_t port) {
    const PortInfo& r = portInfo(port);
    const float* p = instance.ports[port];
    if (p == nullptr) return r.defaultValue;
    const float v = *p;
    // NaN would slip through both range tests below, since comparisons with it are false; an
    // infinity also gives the default, not the nearest limit.
    if (!std::isfinite(v)) return r.defaultValue;
    if (v < r.min) return r.min;
    if (v > r.max) return r.max;
    return v;
}

bool portOn(const Lv2Instance& instance, uint32_t port) {
    return switchOn(portValue(instance, port));
}

}  // namespace

ControlValues readControls(const Lv2Instance& instance) {
    ControlValues c{};
    // Rounds to the nearest index, so 1.6 selects 2 where a plain cast would give 1.
    c.platform = static_cast<int32_t>(std::lround(portValue(instance, PortPlatform)));
    if (!isPlatformIndex(c.platform)) c.platform = 0;
    c.useTarget = portOn(instance, PortUseTarget);
    c.target = portValue(instance, PortTarget);
    c.useCeiling = portOn(instance, PortUseCeiling);
    c.ceiling = portValue(instance, PortCeiling);
    c.reset = portOn(instance, PortReset);
    c.paused = portOn(instance, PortPause);
    c.transport = transportModeOf(portValue(instance, PortTransport));
    return c;
}

PassControls controlsInForce(const ControlValues& controls) {
    const PlatformPreset& row = platformPresets[controls.platform];
    const bool custom = controls.platform == kCustomPlatform;
    PassControls c{};
    c.platform = controls.platform;
    // The custom platform takes the port's target even with useTarget off.
    c.target = (custom || controls.useTarget) ? controls.target : row.target;
    c.ceiling = (custom || controls.useCeiling) ? controls.ceiling : row.ceiling;
    c.paused = controls.paused;
    return c;
}

}  // namespace orlavex::lv2
