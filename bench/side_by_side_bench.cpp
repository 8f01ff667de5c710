// libebur128 and Orlavex on the same 10 minutes of stereo noise at 48 kHz:
// libebur128 with momentary, short-term, integrated, range and true peak
// (histogram mode), Orlavex through its whole audio callback, with Transport
// at "Free" and at "Reset on play". Each side runs a few times and keeps its
// best time.
#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "orlavex_params.h"
#include "plugin_loader.h"

namespace {

constexpr float kRate = 48000.0f;
constexpr std::size_t kFrames = 10 * 60 * 48000;  // 10 minutes
constexpr std::int32_t kHostBlock = 512;
constexpr float kNoiseAmplitude = 0.25f;
constexpr int kRounds = 3;

struct Timed {
    double seconds;
    double integrated;
};

Timed runEbur128(const std::vector<float>& interleaved) {
    ebur128_state* st =
        ebur128_init(2, static_cast<unsigned long>(kRate),
                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                         EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t f = 0; f < kFrames; f += kHostBlock) {
        const std::size_t n = std::min<std::size_t>(kHostBlock, kFrames - f);
        ebur128_add_frames_float(st, interleaved.data() + 2 * f, n);
    }
    double momentary = 0.0, shortTerm = 0.0, integrated = 0.0, range = 0.0, peakL = 0.0,
           peakR = 0.0;
    ebur128_loudness_momentary(st, &momentary);
    ebur128_loudness_shortterm(st, &shortTerm);
    ebur128_loudness_global(st, &integrated);
    ebur128_loudness_range(st, &range);
    ebur128_true_peak(st, 0, &peakL);
    ebur128_true_peak(st, 1, &peakR);
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(momentary + shortTerm + range + peakL + peakR);
    ebur128_destroy(&st);
    return {std::chrono::duration<double>(end - start).count(), integrated};
}

Timed runOrlavex(const benchhost::StereoSignal& signal, bool followTransport) {
    AEffect* effect =
        followTransport ? benchhost::createResetOnPlayEffect() : benchhost::createEffect();
    benchhost::setSampleRate(effect, kRate);
    const auto start = std::chrono::steady_clock::now();
    benchhost::feed(effect, signal, kHostBlock);
    const auto end = std::chrono::steady_clock::now();
    const double integrated = orlavex::plainFromNormalized(
        orlavex::ParamIntegrated, effect->getParameter(effect, orlavex::ParamIntegrated));
    benchhost::closeEffect(effect);
    return {std::chrono::duration<double>(end - start).count(), integrated};
}

void sideBySide(benchmark::State& state, bool followTransport) {
    const auto signal = benchhost::noise(kFrames, kNoiseAmplitude);
    std::vector<float> interleaved(2 * kFrames);
    for (std::size_t i = 0; i < kFrames; ++i) {
        interleaved[2 * i] = signal.left[i];
        interleaved[2 * i + 1] = signal.right[i];
    }
    Timed ebur{1e30, 0.0};
    Timed orlavex{1e30, 0.0};
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const Timed e = runEbur128(interleaved);
            const Timed o = runOrlavex(signal, followTransport);
            if (e.seconds < ebur.seconds) ebur = e;
            if (o.seconds < orlavex.seconds) orlavex = o;
        }
        state.SetIterationTime(orlavex.seconds);
    }
    const double frames = static_cast<double>(kFrames);
    state.counters["ebur128_ns_per_frame"] = ebur.seconds / frames * 1e9;
    state.counters["orlavex_ns_per_frame"] = orlavex.seconds / frames * 1e9;
    state.counters["ratio"] = ebur.seconds / orlavex.seconds;
    // Both read the same programme: a sanity check, not a comparison of accuracy.
    state.counters["ebur128_I"] = ebur.integrated;
    state.counters["orlavex_I"] = orlavex.integrated;
}
void SideBySideEbur128(benchmark::State& state) {
    sideBySide(state, false);
}
BENCHMARK(SideBySideEbur128)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same with Transport at "Reset on play" (a host transport that plays).
void SideBySideEbur128ResetOnPlay(benchmark::State& state) {
    sideBySide(state, true);
}
BENCHMARK(SideBySideEbur128ResetOnPlay)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
