// Meter publishing: turns the measurement into the output parameters at the
// end of every audio callback and announces the ones that moved.
#pragma once

#include <cstdint>

#include "../loudness/meter_state.h"
#include "../params/host_link.h"
#include "../params/param_state.h"
#include "../params/platform_presets.h"
#include "report_state.h"

namespace orlavex {

// What a publishing pass writes: its own state, the parameter values the
// outputs live in, and the host it tells of values that moved.
struct PublishTarget {
    ReportState& report;
    ParamState& params;
    HostLink host;
    bool announce;  // Host Updates "Live": announce what moves at once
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
    float recentPeakDb;      // true peak of the last 3 s, [-70, 12]
    // The same two without the top of the True Peak range, for PLR and PSR
    // (a +20 dBTP peak over -20 LUFS is a ratio of 40, not 32).
    float truePeakRatioDb;
    float recentPeakRatioDb;
};

// [audio] Writes the plain and normalized value of output `index`, and, when
// the target announces, tells the host when it moved by at least its row's
// announce threshold since the host was last told.
void publishOutput(const PublishTarget& target, int32_t index, float plain);

// [audio] Runs a publishing pass when a block closed or a watched control
// changed; reads the measurement and the true peak. (Six register-sized
// arguments: on x86-64 the callback reaches it with a plain jump.)
void publishMeters(ReportState& report, ParamState& params, HostLink host, const MeterState& meter,
                   bool blockClosed);

// [audio] With Host Updates at "Once a second": counts the callback's frames
// and, once a second of them has passed, tells the host in one pass of every
// output that moved by at least its threshold since it was last told. In the
// other modes it only restarts the count.
void announceOnceASecond(ReportState& report, ParamState& params, HostLink host, int32_t frames,
                         float sampleRate);

// [any] The Host Updates mode a plain value of the control stands for (NaN
// counts as "Live").
HostUpdates hostUpdatesOf(float plain);

// [any] True peak in dBTP as published: 20 log10 of the linear peak, in [-70, 12].
float truePeakToDb(double truePeakLinear);

}  // namespace orlavex
