#include "history.h"

#include "../loudness/loudness_constants.h"

namespace orlavex {

namespace {

constexpr int32_t kCallsPerPoint = 10;
constexpr float kNoReading = -70.0f;
constexpr float kRelativeLimit = 12.0f;
constexpr float kHistoryThreshold = 0.1f;

}  // namespace

void appendHistory(ReportState& report, const MeasurementState& measurement,
                   const PassValues& pass) {
    const int32_t tick = report.historyTick + 1;
    if (tick < kCallsPerPoint) {
        report.historyTick = tick;
        return;
    }
    report.historyTick = 0;
    for (int32_t i = 0; i + 1 < kHistoryPoints; ++i) {
        report.historyValues[i] = report.historyValues[i + 1];
    }
    float point = kNoReading;
    if (measurement.blocksInRing >= kShortTermBlocks) {
        point = pass.passShortTerm;
    } else if (pass.passMomentary > kNoReading) {
        point = pass.passMomentary;
    }
    report.historyValues[kHistoryPoints - 1] = point;
}

void publishHistory(const PublishTarget& target, const PassValues& pass) {
    for (int32_t i = 0; i < kHistoryPoints; ++i) {
        const float v = target.report.historyValues[i];
        float r = kHistoryFloor;
        if (v > kNoReading) {
            r = v - pass.passTarget;
            if (r < -kRelativeLimit) r = -kRelativeLimit;
            if (r > kRelativeLimit) r = kRelativeLimit;
        }
        publishOutput(target, ParamHistoryFirst + i, r, kHistoryThreshold);
    }
}

}  // namespace orlavex
