// The two plain-language lines: what the platform does with the programme
// (Status) and how its true peak stands against the ceiling (TP Status).
// Audio thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "publish_meters.h"
#include "status_handover.h"

namespace orlavex {

struct PluginInstance;

void composeStatus(const PluginInstance& instance, const PassValues& pass,
                   char (&scratch)[kStatusTextSize]);
void composePeakStatus(const PluginInstance& instance, const PassValues& pass,
                       char (&scratch)[kStatusTextSize]);

// Swaps the composed line in when it differs from the shown one, counts the
// change in `serial` (mod 1000) and publishes the serial as parameter `index`.
void publishText(PluginInstance& instance, const char (&scratch)[kStatusTextSize],
                 StatusTextBuffers& buffers, std::atomic<int32_t>& front, int32_t& serial,
                 int32_t index);

}  // namespace orlavex
