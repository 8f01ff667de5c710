// The LV2 edition's per-instance record: the port buffers the host
// connected, the measurement, and the little state the shell keeps between
// runs. One allocation, made by instantiate.
#pragma once

#include <cstdint>

#include "../loudness/meter_state.h"
#include "port_table.h"

namespace orlavex::lv2 {

struct Lv2Instance {
    // [audio] Written by connect_port, read by run(); null until connected.
    float* ports[kPortCount];
    // [audio] The rate, the loudness record and the true peak; written by
    // instantiate and activate too, which the host never runs during audio.
    MeterState meter;
    bool resetHeld;  // [audio] the Reset port was on in the last run
};

}  // namespace orlavex::lv2
