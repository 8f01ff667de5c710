// The LV2 edition's audio-thread entry points.
#pragma once

#include <lv2/core/lv2.h>

#include <cstdint>

#include "../shell/host_entry.h"

namespace orlavex::lv2 {

struct Lv2Instance;

// [control, never during audio] Clears the measurement as for a fresh start
// (instantiation, activation): the signal before counts as silence.
void resetMeasurement(Lv2Instance& instance);

// [audio] Clears the measurement for the Reset control: the true peak keeps
// the last samples as context, so a continuing signal shows no jump.
void restartMeasurement(Lv2Instance& instance);

// [audio] LV2 connect_port: any port number and pointer; unknown ports are
// ignored.
ORLAVEX_HOST_ENTRY void connectPort(LV2_Handle handle, uint32_t port, void* data);

// [audio] LV2 run: Reset, measurement, pass-through, outputs. Never
// allocates, locks or waits.
ORLAVEX_HOST_ENTRY void run(LV2_Handle handle, uint32_t frames);

}  // namespace orlavex::lv2
