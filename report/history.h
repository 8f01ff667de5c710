// The one-minute loudness history: a point every tenth block-closing
// callback, published relative to the current target.
#pragma once

#include "publish_meters.h"

namespace orlavex {

// [audio] Counts a block-closing callback and, every tenth, shifts in a new
// point: short-term loudness once 30 blocks exist, else momentary.
void appendHistory(ReportState& report, const MeasurementState& measurement,
                   const PassValues& pass);

// [audio] Publishes the 60 points relative to the pass's target.
void publishHistory(const PublishTarget& target, const PassValues& pass);

}  // namespace orlavex
