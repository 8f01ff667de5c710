// The LV2 edition's control inputs as run() reads them, and the rule by which
// the platform's target and ceiling and the user's own combine.
#pragma once

#include <cstdint>

#include "../report/readings.h"
#include "lv2_instance.h"

namespace orlavex::lv2 {

struct ControlValues {
    int32_t platform;  // 0..16
    bool useTarget;
    float target;  // LUFS, inside the Target port's range
    bool useCeiling;
    float ceiling;  // dBTP, inside the TP Ceiling port's range
    bool reset;     // the Reset port is on
    bool paused;
    TransportMode transport;
};

// [audio] The control ports' values. An unconnected port, NaN or infinity
// reads as the port's default; other values are limited to its range; the
// platform is rounded to the nearest row; switches are on from kOnFrom.
ControlValues readControls(const Lv2Instance& instance);

// [audio] The target and ceiling in force: the platform's own, unless its
// Own switch is on or the platform is Custom (which has none), then the
// user's. The user's values are never changed by the plug-in.
PassControls controlsInForce(const ControlValues& controls);

}  // namespace orlavex::lv2
