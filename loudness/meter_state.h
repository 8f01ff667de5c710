// The measurement sub-record of a meter: the rate it is designed for, the
// loudness record and the true peak. Owned by the meter engine (engine/),
// written by its one caller at a time.
#pragma once

#include "measurement_state.h"
#include "true_peak.h"

namespace orlavex {

struct MeterState {
    float sampleRate;  // Hz
    MeasurementState measurement;
    TruePeakState truePeak;
};

}  // namespace orlavex
