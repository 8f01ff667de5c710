// Loudness range of EBU Tech 3342, read from the short-term histogram: the
// values above a relative gate 20 LU below their mean power, from the 10th
// to the 95th percentile, resolved to 0.1 LU bin centres.
#pragma once

#include "measurement_state.h"

namespace orlavex {

// Range in LU, never negative; 0 for an empty or fully gated histogram.
double computeLoudnessRange(const MeasurementState& state);

}  // namespace orlavex
