// The LV2 edition's audio-thread entry points.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

#include "../include/host_entry.h"

namespace orlavex::lv2 {

// [audio] LV2 connect_port: any port number and pointer; unknown ports are
// ignored.
ORLAVEX_HOST_ENTRY void connectPort(LV2_Handle handle, uint32_t port, void* data);

// [audio] LV2 run: the host's positions, Reset, the engine's block (transport
// decision, measurement), pass-through, outputs. Never allocates, locks or
// waits.
ORLAVEX_HOST_ENTRY void run(LV2_Handle handle, uint32_t frames);

}  // namespace orlavex::lv2
