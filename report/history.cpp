/*
 * Turns loudness points into limited offsets from the pass's target and hands each to
 * publishOutput.
 */
#include "history.h"

#include "../include/orlavex_params.h"

namespace orlavex {

namespace {

constexpr float kRelativeLimit = 12.0f;

}  // namespace

void publishHistory(const PublishTarget& target, const PassValues& pass,
                    const float (&points)[kHistoryPoints]) {
    for (int32_t i = 0; i < kHistoryPoints; ++i) {
        const float v = points[i];
        float r = kHistoryFloor;
        // A point at the floor, or NaN, stays at kHistoryFloor; at target -14, a point of -30
        // gives -16, limited to -12.
        if (v > kMeterFloor) {
            r = v - pass.passTarget;
            if (r < -kRelativeLimit) r = -kRelativeLimit;
            if (r > kRelativeLimit) r = kRelativeLimit;
        }
        publishOutput(target, ParamHistoryFirst + i, r);
    }
}

}  // namespace orlavex
