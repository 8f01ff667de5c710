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

// [audio] publishMeters past its first test: reads the watched controls
// when they may have moved, and runs the pass when one of them changed or a
// block closed.
void publishMetersDue(ReportState& report, ParamState& params, HostLink host,
                      const MeterEngine& engine, const MeterBlockResult& block);

// [audio] True when publishMeters has more to do than return: a block
// closed, a watched control may have moved (`report.controlsUnread`), or the
// notice or the waiting state changed.
inline bool publishingDue(const ReportState& report, const MeterBlockResult& block) {
    return block.blockClosed || report.controlsUnread ||
           block.noTransportNotice != report.seenNotice ||
           block.waitingForPlay != report.seenWaiting;
}

// [audio] Runs a publishing pass when a block closed or a watched control
// changed (or the block asked for one: `block`), reading the engine's
// snapshot. The controls are read only when they may have moved
// (`report.controlsUnread`): most callbacks end at the first test, which
// passes only while the notice and the waiting state stand.
inline void publishMeters(ReportState& report, ParamState& params, HostLink host,
                          const MeterEngine& engine, const MeterBlockResult& block) {
    if (!publishingDue(report, block)) return;
    publishMetersDue(report, params, host, engine, block);
}

// [audio] announceOnceASecond when a second of frames has passed.
void announceSecondDue(ReportState& report, ParamState& params, HostLink host);

// [audio, after publishMeters] With Host Updates at "Once a second" (as the
// last publishMeters saw it): counts the callback's frames and, once a
// second of them has passed, tells the host in one pass of every output that
// moved by at least its threshold since it was last told. The count starts
// again when the mode changes to it.
inline void announceOnceASecond(ReportState& report, ParamState& params, HostLink host,
                                int32_t frames, const MeterEngine& engine) {
    if (report.seenHostUpdates != HostUpdates::OnceASecond) return;
    if (frames > 0) report.framesSinceAnnounce += frames;
    if (report.framesSinceAnnounce < static_cast<int64_t>(meterRate(engine))) return;
    announceSecondDue(report, params, host);
}

// [any] The Host Updates mode a plain value of the control stands for (NaN
// counts as "Live").
HostUpdates hostUpdatesOf(float plain);

}  // namespace orlavex
