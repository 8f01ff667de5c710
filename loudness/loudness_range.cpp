#include "loudness_range.h"

#include <cstdint>

#include "block_loudness.h"

namespace orlavex {

namespace {

double binCentre(int32_t bin) {
    return (static_cast<double>(bin) + 0.5) * kBinWidth + kAbsoluteGate;
}

// First bin at or above `first` whose running count exceeds (m - 1) x p
// (one of the occupied bins: only they move the count).
int32_t percentileBin(const MeasurementState& state, int32_t first, uint32_t m, double p) {
    const double rank = static_cast<double>(m - 1) * p;
    uint32_t running = 0;
    for (int32_t j = first; j <= state.shortTermHigh; ++j) {
        running += state.shortTermCount[j];
        if (static_cast<double>(running) > rank) return j;
    }
    return kHistogramBins - 1;
}

}  // namespace

// The sums run over the occupied bins only (shortTermLow to shortTermHigh),
// in bin order as over all bins: the empty bins add exact zeros.
double computeLoudnessRange(const MeasurementState& state) {
    uint32_t total = 0;
    double totalPower = 0.0;
    for (int32_t j = state.shortTermLow; j <= state.shortTermHigh; ++j) {
        total += state.shortTermCount[j];
        totalPower += state.shortTermPower[j];
    }
    if (total == 0) return 0.0;

    const double gate =
        loudnessOfPower(totalPower / static_cast<double>(total)) + kRangeRelativeGate;
    int32_t first = histogramBin(gate);
    const double lowerEdge = static_cast<double>(first) * kBinWidth + kAbsoluteGate;
    if (!(lowerEdge >= gate)) {
        first += 1;
        if (first >= kHistogramBins) return 0.0;
    }

    if (first < state.shortTermLow) first = state.shortTermLow;
    uint32_t m = 0;
    for (int32_t j = first; j <= state.shortTermHigh; ++j) m += state.shortTermCount[j];
    if (m == 0) return 0.0;

    const double high = binCentre(percentileBin(state, first, m, kRangeHighPercentile));
    const double low = binCentre(percentileBin(state, first, m, kRangeLowPercentile));
    return high - low;
}

}  // namespace orlavex
