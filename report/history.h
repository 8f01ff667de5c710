// The one-minute loudness history as published: the engine's points (one a
// second), relative to the current target.
#pragma once

#include "../include/orlavex_params.h"
#include "publish_meters.h"

namespace orlavex {

// [audio] Publishes the 60 points relative to the pass's target.
void publishHistory(const PublishTarget& target, const PassValues& pass,
                    const float (&points)[kHistoryPoints]);

}  // namespace orlavex
