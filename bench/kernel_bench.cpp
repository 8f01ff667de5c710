// The measurement kernels on their own, per frame: K-weighting of a run, the
// true peak at each oversampling factor on each instruction-set path, and
// the closing of one 100 ms block.
#include <benchmark/benchmark.h>

#include <memory>

#include "loudness/block_loudness.h"
#include "loudness/frame_definition.h"
#include "loudness/k_weighting.h"
#include "loudness/measure_frames.h"
#include "loudness/measurement_state.h"
#include "loudness/simd_path.h"
#include "loudness/true_peak.h"
#include "plugin_loader.h"

namespace {

// Frames handed to a kernel in each iteration, and the length of the noise buffers;
// secondsPerFrame divides by the same number, so a benchmark that uses it must process exactly
// this many frames per iteration.
constexpr int32_t kRun = 512;

// The rate flag divides the frame total by the elapsed time and the invert flag flips the result
// into seconds per frame: 1000 iterations in 5.12 ms are 512000 frames, hence 10 ns. Call it after
// the timed loop, when the iteration count is final.
benchmark::Counter secondsPerFrame(benchmark::State& state) {
    return benchmark::Counter(static_cast<double>(state.iterations()) * kRun,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void KWeightingRun(benchmark::State& state) {
    auto m = std::make_unique<orlavex::MeasurementState>();
    orlavex::setMeasurementRate(*m, 48000.0f);
    const auto signal = benchhost::noise(kRun, 0.25f);
    for (auto _ : state) {
        orlavex::weighRun(*m, signal.left.data(), signal.right.data(), kRun);
        // Put back to zero so that the fill does not build up from run to run towards blockLength;
        // this loop never closes a block.
        m->blockFill = 0;
        benchmark::ClobberMemory();
    }
    state.counters["per_frame"] = secondsPerFrame(state);
}
BENCHMARK(KWeightingRun);

// Arguments: sample rate, path (0 baseline SSE2, 1 AVX).
void TruePeakRun(benchmark::State& state) {
    const auto path = static_cast<orlavex::SimdPath>(state.range(1));
    if (path == orlavex::SimdPath::Wide && orlavex::supportedSimdPath() != path) {
        // SkipWithError only marks the run as failed, so the return is needed to keep the AVX path
        // from being forced on a CPU that lacks it.
        state.SkipWithError("no AVX on this CPU");
        return;
    }
    orlavex::forceSimdPath(path);
    auto peak = std::make_unique<orlavex::TruePeakState>();
    orlavex::designTruePeakTaps(*peak, static_cast<float>(state.range(0)));
    orlavex::resetTruePeak(*peak);
    const auto signal = benchhost::noise(kRun, 0.25f);
    for (auto _ : state) {
        orlavex::truePeakRun(*peak, signal.left.data(), signal.right.data(), kRun);
        benchmark::ClobberMemory();
    }
    // The forced path outlasts this function, so it is set back to the supported one for whatever
    // runs next.
    orlavex::forceSimdPath(orlavex::supportedSimdPath());
    state.counters["per_frame"] = secondsPerFrame(state);
}
BENCHMARK(TruePeakRun)
    ->ArgNames({"rate", "wide"})
    ->Args({48000, 0})
    ->Args({48000, 1})
    ->Args({96000, 0})
    ->Args({192000, 0});

// The whole per-frame measuring loop (K-weighting, block checks, true peak)
// on 512-frame runs. Arguments: sample rate, path (0 baseline SSE2, 1 AVX).
void MeasureFramesRun(benchmark::State& state) {
    const auto path = static_cast<orlavex::SimdPath>(state.range(1));
    if (path == orlavex::SimdPath::Wide && orlavex::supportedSimdPath() != path) {
        state.SkipWithError("no AVX on this CPU");
        return;
    }
    orlavex::forceSimdPath(path);
    auto m = std::make_unique<orlavex::MeasurementState>();
    auto peak = std::make_unique<orlavex::TruePeakState>();
    const auto rate = static_cast<float>(state.range(0));
    orlavex::setMeasurementRate(*m, rate);
    orlavex::designTruePeakTaps(*peak, rate);
    orlavex::resetTruePeak(*peak);
    const auto signal = benchhost::noise(kRun, 0.25f);
    // The fill is not rewound here, so blocks fill up across iterations: at 48 kHz 100 ms are 4800
    // frames, about 9.4 runs.
    for (auto _ : state) {
        orlavex::measureFrames(*m, *peak, signal.left.data(), signal.right.data(), kRun);
        benchmark::ClobberMemory();
    }
    orlavex::forceSimdPath(orlavex::supportedSimdPath());
    state.counters["per_frame"] = secondsPerFrame(state);
}
BENCHMARK(MeasureFramesRun)
    ->ArgNames({"rate", "wide"})
    ->Args({48000, 0})
    ->Args({48000, 1})
    ->Args({96000, 0});

// One block close with full histograms (momentary, integrated, short-term,
// range): the cost every 100 ms.
void CompleteBlock(benchmark::State& state) {
    auto m = std::make_unique<orlavex::MeasurementState>();
    orlavex::setMeasurementRate(*m, 48000.0f);
    benchhost::StereoSignal signal = benchhost::noise(48000 * 4, 0.25f);
    // Four seconds give 40 blocks of 100 ms, more than the 3 s short-term window needs.
    for (int32_t k = 0; k < 48000 * 4; ++k) {
        orlavex::weighFrame(*m, signal.left[k], signal.right[k]);
        if (m->blockFill >= m->blockLength) orlavex::completeBlock(*m);
    }
    for (auto _ : state) {
        // Energy and fill are set again before each close to stand for a full block without
        // weighing any frames. The mean of 1e-2 per frame is about -20.7 LUFS by the BS.1770
        // formula, well above the -70 LUFS absolute gate.
        m->blockEnergy = 1e-2 * m->blockLength;
        m->blockFill = m->blockLength;
        orlavex::completeBlock(*m);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(CompleteBlock);

}  // namespace
