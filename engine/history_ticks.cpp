/*
 * Keeps a fixed-length loudness history: clearHistory empties it, and countHistoryBlocks counts
 * closed blocks and has appendPoint add a reading whenever enough have gathered.
 */
#include "history_ticks.h"

#include "../loudness/loudness_constants.h"

namespace orlavex {

namespace {

void appendPoint(HistoryTicks& history, const MeasurementState& measurement) {
    // Shifting by one drops the oldest point and frees the last slot.
    for (int32_t i = 0; i + 1 < kHistoryPoints; ++i) history.points[i] = history.points[i + 1];
    const float momentary = static_cast<float>(measurement.momentary);
    float point = kMeterFloor;
    if (measurement.blocksInRing >= kShortTermBlocks) {
        point = static_cast<float>(measurement.shortTerm);
    } else if (momentary > kMeterFloor) {
        point = momentary;
    }
    history.points[kHistoryPoints - 1] = point;
}

}  // namespace

void clearHistory(HistoryTicks& history) {
    for (float& v : history.points) v = kMeterFloor;
    history.tick = 0;
}

void countHistoryBlocks(HistoryTicks& history, const MeasurementState& measurement,
                        int32_t closed) {
    // For example, tick 7 with 3 closed blocks makes 10, so a point is added and the count
    // restarts at 0.
    const int32_t tick = history.tick + closed;
    if (tick < kBlocksPerPoint) {
        history.tick = tick;
        return;
    }
    history.tick = 0;
    appendPoint(history, measurement);
}

}  // namespace orlavex
