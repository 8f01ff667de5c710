// Meter publishing: turns the measurement into the output parameters at the
// end of every audio callback and announces the ones that moved.
#pragma once

#include <cstdint>

#include "../engine/meter_engine.h"
#include "../params/host_link.h"
#include "../params/param_state.h"
#include "readings.h"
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

// [audio] Writes the plain and normalized value of output `index`, and, when
// the target announces, tells the host when it moved by at least its row's
// announce threshold since the host was last told.
void publishOutput(const PublishTarget& target, int32_t index, float plain);

// [audio] Runs a publishing pass when a block closed or a watched control
// changed (or the block asked for one: `block`), reading the engine's
// snapshot. (Six register-sized arguments: on x86-64 the callback reaches it
// with a plain jump.)
void publishMeters(ReportState& report, ParamState& params, HostLink host,
                   const MeterEngine& engine, MeterBlockResult block);

// [audio] With Host Updates at "Once a second": counts the callback's frames
// and, once a second of them has passed, tells the host in one pass of every
// output that moved by at least its threshold since it was last told. In the
// other modes it only restarts the count.
void announceOnceASecond(ReportState& report, ParamState& params, HostLink host, int32_t frames,
                         const MeterEngine& engine);

// [any] The Host Updates mode a plain value of the control stands for (NaN
// counts as "Live").
HostUpdates hostUpdatesOf(float plain);

}  // namespace orlavex
