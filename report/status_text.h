// The two plain-language lines: what the platform does with the programme
// (Status) and how its true peak stands against the ceiling (TP Status).
#pragma once

#include <atomic>
#include <cstdint>

#include "publish_meters.h"
#include "status_handover.h"
#include "status_verdict.h"

namespace orlavex {

// [audio] Compose the two lines of a publishing pass into `scratch`; Status
// also reads the Pause control.
void composeStatus(const ParamState& params, const PassValues& pass,
                   char (&scratch)[kStatusTextSize]);
void composePeakStatus(const PassValues& pass, char (&scratch)[kStatusTextSize]);

// [any] The line of a verdict: what the two above write, and what the LV2
// UI shows from the verdict outputs.
void statusLineOf(const StatusVerdict& verdict, char (&scratch)[kStatusTextSize]);
void peakStatusLineOf(const PeakStatusVerdict& verdict, char (&scratch)[kStatusTextSize]);

// [audio] Swaps the composed line in when it differs from the shown one, counts the
// change in `serial` (mod 1000) and publishes the serial as parameter `index`;
// a serial that moved unannounced (a reset changed the line) is announced.
void publishText(const PublishTarget& target, const char (&scratch)[kStatusTextSize],
                 StatusTextBuffers& buffers, std::atomic<int32_t>& front, int32_t& serial,
                 int32_t index);

}  // namespace orlavex
