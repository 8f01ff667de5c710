#include "publish_meters.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "history.h"
#include "readings.h"
#include "status_text.h"

namespace orlavex {

namespace {

PassControls passControlsOf(const ParamState& params) {
    PassControls c{};
    c.target = params.plainValues[ParamTarget].load();
    c.ceiling = params.plainValues[ParamCeiling].load();
    c.platform = params.platformIndex.load(std::memory_order_relaxed);
    if (!isPlatformIndex(c.platform)) c.platform = 0;
    c.paused = switchOn(params.plainValues[ParamPause].load());
    return c;
}

}  // namespace

namespace {

// Tells the host of output `index` when it moved by at least its row's
// announce threshold since the host was last told (lastSent), and never of
// the value it holds: the host holds the normalized value it was told, so a
// reading that moves beyond the output's range, where it normalizes to the
// same, is no news.
void announceIfMoved(ReportState& report, ParamState& params, HostLink host, int32_t index) {
    const float plain = params.plainValues[index].load();
    float& sent = report.lastSent[index];
    if (plain == sent || std::fabs(plain - sent) < paramSpec(index).announceThreshold) return;
    const float norm = params.normValues[index].load();
    if (sent != kNotSeen && norm == normalizeValue(paramSpec(index), sent)) return;
    sent = plain;
    const audioMasterCallback callback = host.hostCallback;
    if (callback != nullptr) {
        callback(host.effect, audioMasterAutomate, index, 0, nullptr, norm);
    }
}

// Tells the host of every output that moved since it was last told.
void announceMovedOutputs(ReportState& report, ParamState& params, HostLink host) {
    for (int32_t i = ParamMomentary; i < kParamCount; ++i) {
        if (isOutputIndex(i)) announceIfMoved(report, params, host, i);
    }
}

}  // namespace

HostUpdates hostUpdatesOf(float plain) {
    if (plain >= 1.5f) return HostUpdates::Off;
    if (plain >= 0.5f) return HostUpdates::OnceASecond;
    return HostUpdates::Live;
}

void publishOutput(const PublishTarget& target, int32_t index, float plain) {
    ParamState& params = target.params;
    // An output that reads as it did, bit for bit (most of the history's
    // points, the maxima, a steady range), keeps its values: an output's
    // normalized value is always written with its plain one, so both
    // already stand.
    if (std::bit_cast<uint32_t>(params.plainValues[index].load()) !=
        std::bit_cast<uint32_t>(plain)) {
        params.plainValues[index].store(plain);
        params.normValues[index].store(normalizeValue(paramSpec(index), plain));
    }
    if (target.announce) announceIfMoved(target.report, params, target.host, index);
}

void announceSecondDue(ReportState& report, ParamState& params, HostLink host) {
    report.framesSinceAnnounce = 0;
    announceMovedOutputs(report, params, host);
}

namespace {

// The pass itself, out of line: the test in publishMeters, which most
// callbacks end at, then needs no registers saved.
__attribute__((noinline)) void publishPass(const PublishTarget& target, const MeterEngine& engine,
                                           const PassControls& controls) {
    ReportState& report = target.report;
    const MeterSnapshot meter = meterSnapshot(engine);
    const PassValues pass = passValuesFor(meter, controls);
    const MeterReadings r = meterReadingsOf(meter, pass);
    publishOutput(target, ParamMomentary, r.momentary);
    publishOutput(target, ParamShortTerm, r.shortTerm);
    publishOutput(target, ParamIntegrated, r.integrated);
    publishOutput(target, ParamRange, r.range);
    publishOutput(target, ParamMomentaryMax, r.momentaryMax);
    publishOutput(target, ParamShortTermMax, r.shortTermMax);
    publishOutput(target, ParamTruePeak, r.truePeak);
    publishOutput(target, ParamTime, r.seconds);
    publishOutput(target, ParamGainToTarget, r.gainToTarget);
    publishOutput(target, ParamTpHeadroom, r.tpHeadroom);
    publishOutput(target, ParamTpOver, r.tpOver);
    publishOutput(target, ParamMeterVsTarget, r.meterVsTarget);

    char scratch[kStatusTextSize];
    composeStatus(target.params, pass, scratch);
    publishText(target, scratch, report.statusText, report.statusFront, report.statusSerial,
                ParamStatus);
    composePeakStatus(pass, scratch);
    publishText(target, scratch, report.peakStatusText, report.peakStatusFront,
                report.peakStatusSerial, ParamTpStatus);

    // The points themselves are taken while measuring, at their blocks.
    publishHistory(target, pass, meter.history);
    publishOutput(target, ParamPlr, r.plr);
    publishOutput(target, ParamPsr, r.psr);
    publishOutput(target, ParamBlockTruePeak, r.blockTruePeak);
    // Every output is written above, and a status serial the host was not
    // told of is published by publishText: switched to "Live", this pass has
    // told the host of everything that moved.
}

}  // namespace

void publishMetersDue(ReportState& report, ParamState& params, HostLink host,
                      const MeterEngine& engine, const MeterBlockResult& block) {
    PassControls controls;
    HostUpdates updates;
    if (report.controlsUnread) {
        report.controlsUnread = false;
        controls = passControlsOf(params);
        updates = hostUpdatesOf(params.plainValues[ParamHostUpdates].load());
    } else {
        // Nothing was stored since the seen values were read.
        controls = PassControls{};
        controls.target = report.seenTarget;
        controls.ceiling = report.seenCeiling;
        controls.platform = report.seenPlatform;
        controls.paused = report.seenPaused;
        updates = report.seenHostUpdates;
    }
    controls.noTransportNotice = block.noTransportNotice;
    controls.waitingForPlay = block.waitingForPlay;
    // A new Host Updates mode also runs a pass, so that switching to "Live"
    // tells the host at once what it has not been told; the once-a-second
    // count starts again.
    if (updates != report.seenHostUpdates) report.framesSinceAnnounce = 0;
    const bool changed =
        controls.target != report.seenTarget || controls.ceiling != report.seenCeiling ||
        controls.paused != report.seenPaused || controls.platform != report.seenPlatform ||
        updates != report.seenHostUpdates || controls.noTransportNotice != report.seenNotice ||
        controls.waitingForPlay != report.seenWaiting;
    if (changed) {
        report.seenTarget = controls.target;
        report.seenCeiling = controls.ceiling;
        report.seenPaused = controls.paused;
        report.seenPlatform = controls.platform;
        report.seenHostUpdates = updates;
        report.seenNotice = controls.noTransportNotice;
        report.seenWaiting = controls.waitingForPlay;
    } else if (!block.blockClosed) {
        return;
    }
    publishPass(PublishTarget{report, params, host, updates == HostUpdates::Live}, engine,
                controls);
}

}  // namespace orlavex
