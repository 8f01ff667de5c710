// Gated block loudness of BS.1770 / EBU R128: closes a 100 ms block, updates
// momentary and short-term loudness, their maxima, the histograms, and the
// integrated loudness with an absolute gate at -70 LUFS and a relative gate
// 10 LU below the mean of what passed the absolute gate.
#pragma once

#include <cstdint>

#include "measurement_state.h"

namespace orlavex {

// L(P) = 10 log10(P) - 0.691. P must be positive.
double loudnessOfPower(double power);

// Histogram bin of a loudness value: (L + 70) x 10 truncated, limited to
// 0..799 (an infinite L gives 799).
int32_t histogramBin(double loudness);

// Closes the current block. Requires blockFill > 0.
void completeBlock(MeasurementState& state);

}  // namespace orlavex
