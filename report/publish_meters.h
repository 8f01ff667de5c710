// Meter publishing: turns the measurement into the output parameters at the
// end of every audio callback and announces the ones that moved. Audio thread.
#pragma once

#include <cstdint>

#include "../params/platform_presets.h"

namespace orlavex {

struct PluginInstance;

// Values computed once at the start of a publishing pass.
struct PassValues {
    float passTarget;   // LUFS
    float passCeiling;  // dBTP
    int32_t passPlatform;
    const PlatformPreset* preset;  // row of passPlatform
    bool passPaused;
    float passMomentary;
    float passShortTerm;
    float passIntegrated;
    float truePeakDb;  // [-70, 12]
    bool measurementValid;
    bool loudMasterActive;
    float effectiveCeiling;
};

// Writes the plain and normalized value of output `index`, and announces it
// to the host when it moved by at least `threshold` since last announced.
void publishOutput(PluginInstance& instance, int32_t index, float plain, float threshold);

// Runs a publishing pass when a block closed or a watched control changed.
void publishMeters(PluginInstance& instance, bool blockClosed);

// True peak in dBTP as published: 20 log10 of the linear peak, in [-70, 12].
float truePeakToDb(double truePeakLinear);

}  // namespace orlavex
