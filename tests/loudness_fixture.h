// Helpers for the unit tests of the measurement core.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "loudness/block_loudness.h"
#include "loudness/measure_frames.h"
#include "loudness/measurement_state.h"
#include "loudness/true_peak.h"
#include "test_signals.h"

namespace loudnesstest {

struct Meter {
    std::unique_ptr<orlavex::MeasurementState> state =
        std::make_unique<orlavex::MeasurementState>();
    std::unique_ptr<orlavex::TruePeakState> peak = std::make_unique<orlavex::TruePeakState>();
    explicit Meter(float rate = 48000.0f) {
        orlavex::setMeasurementRate(*state, rate);
        orlavex::designTruePeakTaps(*peak, rate);
        orlavex::resetTruePeak(*peak);
    }
    void feed(const std::vector<float>& left, const std::vector<float>& right) {
        orlavex::measureFrames(*state, *peak, left.data(), right.data(),
                               static_cast<int32_t>(left.size()));
    }
};

// Mean-square power whose loudness is `lufs`.
inline double powerOf(double lufs) {
    return std::pow(10.0, (lufs + 0.691) / 10.0);
}

// Closes one block of the given loudness directly (one frame of that power).
inline void closeBlockAt(orlavex::MeasurementState& s, double lufs) {
    s.blockEnergy = powerOf(lufs);
    s.blockFill = 1;
    orlavex::completeBlock(s);
}

using testsignals::sine;

}  // namespace loudnesstest
