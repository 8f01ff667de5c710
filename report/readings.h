// What a publishing pass derives from the measurement and the controls in
// force, independent of any plug-in format: the pass values and the numbers
// of every reading. The VST 2 shell publishes them as host parameters, the
// LV2 shell writes them to its output ports. [audio]
#pragma once

#include <cstdint>

#include "../engine/meter_engine.h"
#include "../params/platform_presets.h"

namespace orlavex {

// The controls a pass judges against.
struct PassControls {
    float target;      // LUFS
    float ceiling;     // dBTP
    int32_t platform;  // preset row; out-of-range rows count as 0
    bool paused;
    bool noTransportNotice;  // the status line says "Host has no transport"
    bool waitingForPlay;     // "While playing" holds the measurement: the transport stands
};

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
    bool noTransportNotice;  // Status says "Host has no transport"
    bool waitingForPlay;     // "While playing" holds the measurement: the transport stands
    float recentPeakDb;      // true peak of the last 3 s, [-70, 12]
    float blockPeakDb;       // true peak of the latest 100 ms block, [-70, 12]
    // The highest and the recent true peak without the top of the True Peak
    // range, for PLR and PSR (a +20 dBTP peak over -20 LUFS is a ratio of 40,
    // not 32).
    float truePeakRatioDb;
    float recentPeakRatioDb;
};

// Every number a pass shows, in the outputs' units.
struct MeterReadings {
    float momentary;      // LUFS
    float shortTerm;      // LUFS
    float integrated;     // LUFS
    float range;          // LU
    float momentaryMax;   // LUFS
    float shortTermMax;   // LUFS
    float truePeak;       // dBTP, [-70, 12]
    float seconds;        // whole seconds measured
    float gainToTarget;   // dB, [-40, 40]; 0 until the measurement is valid
    float tpHeadroom;     // dB, [-20, 80]; 0 without a peak
    float tpOver;         // 1 when the true peak is over the ceiling in force
    float meterVsTarget;  // LU, [-18, 18]
    float plr;            // LU, [-19.9, 80]; kRatioFloor without a reading
    float psr;            // LU, [-19.9, 80]; kRatioFloor without a reading
    float blockTruePeak;  // dBTP, [-70, 12]: the latest 100 ms block's
};

// [audio] The pass values of the readings judged against `controls`.
PassValues passValuesFor(const MeterSnapshot& meter, const PassControls& controls);

// [audio] The readings of a pass.
MeterReadings meterReadingsOf(const MeterSnapshot& meter, const PassValues& pass);

// [any] True peak in dBTP as published: 20 log10 of the linear peak, in [-70, 12].
float truePeakToDb(double truePeakLinear);

}  // namespace orlavex
