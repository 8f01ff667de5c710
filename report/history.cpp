#include "history.h"

#include "../loudness/loudness_constants.h"
#include "../shell/plugin_instance.h"

namespace orlavex {

namespace {

constexpr int32_t kCallsPerPoint = 10;
constexpr float kNoReading = -70.0f;
constexpr float kRelativeLimit = 12.0f;
constexpr float kHistoryThreshold = 0.1f;

}  // namespace

void appendHistory(PluginInstance& instance, const PassValues& pass) {
    const int32_t tick = instance.historyTick + 1;
    if (tick < kCallsPerPoint) {
        instance.historyTick = tick;
        return;
    }
    instance.historyTick = 0;
    for (int32_t i = 0; i + 1 < kHistoryPoints; ++i) {
        instance.historyValues[i] = instance.historyValues[i + 1];
    }
    float point = kNoReading;
    if (instance.measurement.blocksInRing >= kShortTermBlocks) {
        point = pass.passShortTerm;
    } else if (pass.passMomentary > kNoReading) {
        point = pass.passMomentary;
    }
    instance.historyValues[kHistoryPoints - 1] = point;
}

void publishHistory(PluginInstance& instance, const PassValues& pass) {
    for (int32_t i = 0; i < kHistoryPoints; ++i) {
        const float v = instance.historyValues[i];
        float r = kHistoryFloor;
        if (v > kNoReading) {
            r = v - pass.passTarget;
            if (r < -kRelativeLimit) r = -kRelativeLimit;
            if (r > kRelativeLimit) r = kRelativeLimit;
        }
        publishOutput(instance, ParamHistoryFirst + i, r, kHistoryThreshold);
    }
}

}  // namespace orlavex
