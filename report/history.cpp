#include "history.h"

#include "../include/orlavex_params.h"
#include "../loudness/loudness_constants.h"

namespace orlavex {

namespace {

constexpr int32_t kBlocksPerPoint = 10;  // one point a second
constexpr float kRelativeLimit = 12.0f;

void appendHistory(ReportState& report, const MeasurementState& measurement) {
    for (int32_t i = 0; i + 1 < kHistoryPoints; ++i) {
        report.historyValues[i] = report.historyValues[i + 1];
    }
    const float momentary = static_cast<float>(measurement.momentary);
    float point = kMeterFloor;
    if (measurement.blocksInRing >= kShortTermBlocks) {
        point = static_cast<float>(measurement.shortTerm);
    } else if (momentary > kMeterFloor) {
        point = momentary;
    }
    report.historyValues[kHistoryPoints - 1] = point;
}

}  // namespace

int32_t framesToHistoryPoint(const ReportState& report, const MeasurementState& measurement) {
    const int32_t left = (kBlocksPerPoint - 1 - report.historyTick) * measurement.blockLength +
                         (measurement.blockLength - measurement.blockFill);
    return left > 0 ? left : 1;
}

void countHistoryBlocks(ReportState& report, const MeasurementState& measurement, int32_t closed) {
    const int32_t tick = report.historyTick + closed;
    if (tick < kBlocksPerPoint) {
        report.historyTick = tick;
        return;
    }
    report.historyTick = 0;
    appendHistory(report, measurement);
}

void publishHistory(const PublishTarget& target, const PassValues& pass) {
    for (int32_t i = 0; i < kHistoryPoints; ++i) {
        const float v = target.report.historyValues[i];
        float r = kHistoryFloor;
        if (v > kMeterFloor) {
            r = v - pass.passTarget;
            if (r < -kRelativeLimit) r = -kRelativeLimit;
            if (r > kRelativeLimit) r = kRelativeLimit;
        }
        publishOutput(target, ParamHistoryFirst + i, r);
    }
}

}  // namespace orlavex
