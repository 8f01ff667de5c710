// What single callbacks cost, on both builds (it needs no benchmark library):
//
//   orlavex_callback_probe worst [block] [transport]
//     The worst single callback: a fresh instance at 48 kHz is fed 4 s of
//     noise to settle (every reading, the range included, is live), then
//     20 s in `block`-frame callbacks; the same run is repeated and, for
//     each callback of the run, its fastest time over the rounds is kept (a
//     callback the machine interrupted once is not the plug-in's cost). It
//     prints the highest of those, the callback it was and the median.
//   orlavex_callback_probe run [block] [transport] [seconds]
//     Only feeds the noise, for counting instructions with
//     valgrind --tool=callgrind --toggle-collect='*processReplacing*'.
//   orlavex_callback_probe dump [block] [transport] [seconds]
//     Feeds noise whose level steps every 0.7 s over 40 dB (so that every
//     reading moves, the range included) and prints every parameter's value
//     exactly (%a) every 37 callbacks and at the end: two builds or two
//     versions that print the same read the same.
//
//   orlavex_callback_probe side [block] [transport] [seconds]
//     (when built with libebur128) libebur128 with momentary, short-term,
//     integrated, range and true peak (histogram mode) and the plug-in's
//     whole callback on the same noise (120 s unless given), in `block`-frame
//     calls (512 unless given), best of three each; prints both per frame and
//     the ratio.
//
// transport: free (default), reset (Reset on play) or playing (While
// playing); in the last two the host's transport plays throughout.
// $ORLAVEX_PLUGIN names the plug-in (else the one of this build tree).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "aeffect.h"
#include "orlavex_params.h"
#include "plugin_library.h"
#include "plugin_loader.h"
#include "test_signals.h"

#if defined(ORLAVEX_PROBE_EBUR128)
#include <ebur128.h>
#endif

namespace {

constexpr float kRate = 48000.0f;
constexpr float kNoiseAmplitude = 0.25f;
constexpr double kSettleSeconds = 4.0;
constexpr double kProbeSeconds = 20.0;
constexpr int kRounds = 15;

// The benchmarks' host (plugin_loader.h): a silent host for "Free", one that
// tells a playing transport for the modes that follow it.
AEffect* createEffect(orlavex::TransportMode mode) {
    switch (mode) {
        case orlavex::TransportMode::ResetOnPlay:
            return benchhost::createResetOnPlayEffect();
        case orlavex::TransportMode::WhilePlaying:
            return benchhost::createWhilePlayingEffect();
        default:
            return benchhost::createEffect();
    }
}

struct Stream {
    testsignals::StereoSignal signal;
    std::vector<float> outLeft;
    std::vector<float> outRight;
};

void call(AEffect* effect, Stream& s, std::size_t start, std::int32_t frames) {
    float* inputs[2] = {s.signal.left.data() + start, s.signal.right.data() + start};
    float* outputs[2] = {s.outLeft.data(), s.outRight.data()};
    effect->processReplacing(effect, inputs, outputs, frames);
}

// Settled through the accumulating callback, so that a count of
// processReplacing's instructions takes the probed callbacks only.
AEffect* settledEffect(orlavex::TransportMode mode, Stream& s, std::size_t settleFrames) {
    AEffect* effect = createEffect(mode);
    vsthost::setSampleRate(effect, kRate);
    for (std::size_t f = 0; f + 512 <= settleFrames; f += 512) {
        float* inputs[2] = {s.signal.left.data() + f, s.signal.right.data() + f};
        float* outputs[2] = {s.outLeft.data(), s.outRight.data()};
        effect->process(effect, inputs, outputs, 512);
    }
    return effect;
}

orlavex::TransportMode modeOf(const char* text) {
    if (std::strcmp(text, "reset") == 0) return orlavex::TransportMode::ResetOnPlay;
    if (std::strcmp(text, "playing") == 0) return orlavex::TransportMode::WhilePlaying;
    return orlavex::TransportMode::Free;
}

#if defined(ORLAVEX_PROBE_EBUR128)
double ebur128Seconds(const std::vector<float>& interleaved, std::size_t frames,
                      std::int32_t block) {
    ebur128_state* st =
        ebur128_init(2, static_cast<unsigned long>(kRate),
                     EBUR128_MODE_M | EBUR128_MODE_S | EBUR128_MODE_I | EBUR128_MODE_LRA |
                         EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_HISTOGRAM);
    const auto t0 = std::chrono::steady_clock::now();
    for (std::size_t f = 0; f < frames; f += static_cast<std::size_t>(block)) {
        const std::size_t n = std::min(static_cast<std::size_t>(block), frames - f);
        ebur128_add_frames_float(st, interleaved.data() + 2 * f, n);
    }
    double momentary = 0.0, shortTerm = 0.0;
    ebur128_loudness_momentary(st, &momentary);
    ebur128_loudness_shortterm(st, &shortTerm);
    double integrated = 0.0, range = 0.0, peakL = 0.0, peakR = 0.0;
    ebur128_loudness_global(st, &integrated);
    ebur128_loudness_range(st, &range);
    ebur128_true_peak(st, 0, &peakL);
    ebur128_true_peak(st, 1, &peakR);
    const auto t1 = std::chrono::steady_clock::now();
    // The readings are taken, so none of the work can be left out.
    if (!(integrated + range + peakL + peakR + momentary + shortTerm < 1e300)) std::abort();
    ebur128_destroy(&st);
    return std::chrono::duration<double>(t1 - t0).count();
}

int sideBySide(std::int32_t block, orlavex::TransportMode mode, double seconds) {
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    Stream s{testsignals::stereoNoise(frames, kNoiseAmplitude, 1),
             std::vector<float>(static_cast<std::size_t>(block)),
             std::vector<float>(static_cast<std::size_t>(block))};
    std::vector<float> interleaved(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved[2 * i] = s.signal.left[i];
        interleaved[2 * i + 1] = s.signal.right[i];
    }
    double ebur = 1e30;
    double orlavex = 1e30;
    for (int round = 0; round < 3; ++round) {
        ebur = std::min(ebur, ebur128Seconds(interleaved, frames, block));
        AEffect* effect = createEffect(mode);
        vsthost::setSampleRate(effect, kRate);
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t f = 0; f + static_cast<std::size_t>(block) <= frames;
             f += static_cast<std::size_t>(block))
            call(effect, s, f, block);
        const auto t1 = std::chrono::steady_clock::now();
        orlavex = std::min(orlavex, std::chrono::duration<double>(t1 - t0).count());
        vsthost::closeEffect(effect);
    }
    const double n = static_cast<double>(frames);
    std::printf(
        "%d-bit, %d-frame calls: libebur128 %.1f ns per frame, Orlavex %.2f ns per "
        "frame, ratio %.2f\n",
        static_cast<int>(8 * sizeof(void*)), block, ebur / n * 1e9, orlavex / n * 1e9,
        ebur / orlavex);
    return 0;
}
#endif

int run(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "worst";
    const bool side = what == "side";
    const std::int32_t block = argc > 2 ? std::atoi(argv[2]) : side ? 512 : 32;
    const orlavex::TransportMode mode = modeOf(argc > 3 ? argv[3] : "free");
    const double seconds = argc > 4 ? std::atof(argv[4]) : side ? 120.0 : kProbeSeconds;
    if (block < 1 || block > 8192 || !(seconds > 0.0)) {
        std::fprintf(stderr,
                     "usage: orlavex_callback_probe worst|run|dump|side [block] [transport] [s]\n");
        return 2;
    }
    if (side) {
#if defined(ORLAVEX_PROBE_EBUR128)
        return sideBySide(block, mode, seconds);
#else
        std::fprintf(stderr, "orlavex_callback_probe: built without libebur128\n");
        return 2;
#endif
    }
    const std::size_t settle = static_cast<std::size_t>(kSettleSeconds * kRate);
    const std::size_t probe = static_cast<std::size_t>(seconds * kRate);
    Stream s{testsignals::stereoNoise(settle + probe + 8192, kNoiseAmplitude, 1),
             std::vector<float>(8192), std::vector<float>(8192)};
    const std::size_t calls = probe / static_cast<std::size_t>(block);

    if (what == "dump") {
        // Level steps: 0 dB down to -40 dB and back, every 0.7 s.
        constexpr double kStepSeconds = 0.7;
        const std::size_t step = static_cast<std::size_t>(kStepSeconds * kRate);
        for (std::size_t f = 0; f < s.signal.left.size(); ++f) {
            const std::size_t k = (f / step) % 9;
            const double db = -5.0 * static_cast<double>(k < 5 ? k : 9 - k) * 2.0;
            const float gain = static_cast<float>(std::pow(10.0, db / 20.0));
            s.signal.left[f] *= gain;
            s.signal.right[f] *= gain;
        }
        AEffect* effect = createEffect(mode);
        vsthost::setSampleRate(effect, kRate);
        const std::size_t total = (settle + probe) / static_cast<std::size_t>(block);
        for (std::size_t i = 0; i < total; ++i) {
            call(effect, s, i * static_cast<std::size_t>(block), block);
            if (i % 37 != 0 && i + 1 != total) continue;
            std::printf("%zu", i);
            for (std::int32_t p = 0; p < effect->numParams; ++p)
                std::printf(" %a", static_cast<double>(effect->getParameter(effect, p)));
            std::printf("\n");
        }
        vsthost::closeEffect(effect);
        return 0;
    }

    if (what == "run") {
        AEffect* effect = settledEffect(mode, s, settle);
        for (std::size_t i = 0; i < calls; ++i)
            call(effect, s, settle + i * static_cast<std::size_t>(block), block);
        vsthost::closeEffect(effect);
        return 0;
    }

    std::vector<double> fastest(calls, 1e30);
    for (int round = 0; round < kRounds; ++round) {
        AEffect* effect = settledEffect(mode, s, settle);
        for (std::size_t i = 0; i < calls; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            call(effect, s, settle + i * static_cast<std::size_t>(block), block);
            const auto t1 = std::chrono::steady_clock::now();
            fastest[i] = std::min(fastest[i], std::chrono::duration<double>(t1 - t0).count());
        }
        vsthost::closeEffect(effect);
    }
    const auto worst = std::max_element(fastest.begin(), fastest.end());
    std::vector<double> sorted(fastest);
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(calls / 2),
                     sorted.end());
    const double budget = static_cast<double>(block) / static_cast<double>(kRate);
    const std::size_t index = static_cast<std::size_t>(worst - fastest.begin());
    std::printf(
        "%d-bit, %d-frame callbacks, transport %s: worst %.2f us (callback %zu, "
        "frames %zu..%zu after the settling), %.2f %% of the %.0f us budget; median "
        "%.3f us\n",
        static_cast<int>(8 * sizeof(void*)), block, argc > 3 ? argv[3] : "free", *worst * 1e6,
        index, index * static_cast<std::size_t>(block),
        (index + 1) * static_cast<std::size_t>(block), 100.0 * *worst / budget, budget * 1e6,
        sorted[calls / 2] * 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
