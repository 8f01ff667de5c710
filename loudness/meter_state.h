// The measurement sub-record of a meter: the rate it is designed for, the
// loudness record and the true peak. Written by the audio thread, and by
// the rate set-up, which must not overlap with audio.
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
