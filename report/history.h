// The one-minute loudness history: a point every ten closed blocks (once a
// second, however the blocks fall into callbacks), published relative to the
// current target.
#pragma once

#include <cstdint>

#include "publish_meters.h"

namespace orlavex {

// [audio] Frames still to measure up to the end of the block that completes
// the next point (at least 1): the callback measures in runs that end there.
int32_t framesToHistoryPoint(const ReportState& report, const MeasurementState& measurement);

// [audio] Counts `closed` newly closed blocks (a run ends at most at the
// block completing a point) and, at the tenth, shifts in a new point from
// the measurement as it stands: short-term loudness once 30 blocks exist,
// else momentary.
void countHistoryBlocks(ReportState& report, const MeasurementState& measurement, int32_t closed);

// [audio] Publishes the 60 points relative to the pass's target.
void publishHistory(const PublishTarget& target, const PassValues& pass);

}  // namespace orlavex
