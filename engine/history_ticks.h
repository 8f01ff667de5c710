// The one-minute history the engine keeps: a point every ten closed blocks
// (once a second, however the blocks fall into callbacks).
#pragma once

#include <cstdint>

#include "../include/orlavex_params.h"
#include "../loudness/measurement_state.h"

namespace orlavex {

// Closed blocks per history point: one point a second.
inline constexpr int32_t kBlocksPerPoint = 10;

struct HistoryTicks {
    float points[kHistoryPoints];  // LUFS, oldest first; kMeterFloor: no point
    int32_t tick;                  // blocks closed since the last point, 0..9
};

// [holder] No points; the count starts again.
void clearHistory(HistoryTicks& history);

// [holder] Frames still to measure up to the end of the block that completes
// the next point (at least 1): the engine measures in runs that end there.
inline int32_t framesToHistoryPoint(const HistoryTicks& history,
                                    const MeasurementState& measurement) {
    const int32_t left = (kBlocksPerPoint - 1 - history.tick) * measurement.blockLength +
                         (measurement.blockLength - measurement.blockFill);
    return left > 0 ? left : 1;
}

// [holder] Counts `closed` newly closed blocks (a run ends at most at the
// block completing a point) and, at the tenth, shifts in a new point from
// the measurement as it stands: short-term loudness once 30 blocks exist,
// else momentary.
void countHistoryBlocks(HistoryTicks& history, const MeasurementState& measurement, int32_t closed);

}  // namespace orlavex
