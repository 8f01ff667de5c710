// What one instance costs on the audio thread: the callback per frame at the
// common rates and host block sizes, an empty callback, a publishing pass on
// its own, and instance creation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "plugin_loader.h"
#include "report/publish_meters.h"
#include "shell/plugin_instance.h"

namespace {

constexpr float kNoiseAmplitude = 0.25f;
constexpr double kSignalSeconds = 4.0;

// Counter holding seconds per unit of `count` (printed as e.g. "9.1ns").
benchmark::Counter secondsPer(double count) {
    return benchmark::Counter(count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

enum class Transport { Free, ResetOnPlay, WhilePlaying };

AEffect* createFor(Transport transport) {
    switch (transport) {
        case Transport::ResetOnPlay:
            return benchhost::createResetOnPlayEffect();
        case Transport::WhilePlaying:
            return benchhost::createWhilePlayingEffect();
        default:
            return benchhost::createEffect();
    }
}

void runCallbacks(benchmark::State& state, float rate, std::int32_t block,
                  Transport transport = Transport::Free) {
    AEffect* effect = createFor(transport);
    benchhost::setSampleRate(effect, rate);
    const auto signal = benchhost::noise(
        static_cast<std::size_t>(kSignalSeconds * static_cast<double>(rate)), kNoiseAmplitude);
    // Settle past the first 3 s so that every value (range included) is live.
    benchhost::feed(effect, signal, 512);

    std::vector<float> outLeft(static_cast<std::size_t>(block));
    std::vector<float> outRight(static_cast<std::size_t>(block));
    float* outputs[2] = {outLeft.data(), outRight.data()};
    const std::size_t size = signal.left.size();
    std::size_t pos = 0;
    for (auto _ : state) {
        if (pos + static_cast<std::size_t>(block) > size) pos = 0;
        float* inputs[2] = {const_cast<float*>(signal.left.data() + pos),
                            const_cast<float*>(signal.right.data() + pos)};
        effect->processReplacing(effect, inputs, outputs, block);
        benchmark::ClobberMemory();
        pos += static_cast<std::size_t>(block);
    }
    state.counters["per_frame"] =
        secondsPer(static_cast<double>(state.iterations()) * static_cast<double>(block));
    benchhost::closeEffect(effect);
}

// Per-frame cost of the whole callback (measurement, true peak, pass-through,
// publishing) at 512-frame host blocks.
void CallbackRate(benchmark::State& state) {
    runCallbacks(state, static_cast<float>(state.range(0)), 512);
}
BENCHMARK(CallbackRate)->ArgName("rate")->Arg(44100)->Arg(48000)->Arg(96000)->Arg(192000);

// The same at 48 kHz for host blocks of 32 to 4096 frames.
void CallbackBlock(benchmark::State& state) {
    runCallbacks(state, 48000.0f, static_cast<std::int32_t>(state.range(0)));
}
BENCHMARK(CallbackBlock)->ArgName("block")->Arg(32)->Arg(64)->Arg(512)->Arg(4096);

// The same with Transport at "Reset on play": each callback asks the host
// for its transport (which plays throughout).
void CallbackBlockResetOnPlay(benchmark::State& state) {
    runCallbacks(state, 48000.0f, static_cast<std::int32_t>(state.range(0)),
                 Transport::ResetOnPlay);
}
BENCHMARK(CallbackBlockResetOnPlay)->ArgName("block")->Arg(32)->Arg(512);

// And at "While playing" (the transport plays, so every callback measures).
void CallbackBlockWhilePlaying(benchmark::State& state) {
    runCallbacks(state, 48000.0f, static_cast<std::int32_t>(state.range(0)),
                 Transport::WhilePlaying);
}
BENCHMARK(CallbackBlockWhilePlaying)->ArgName("block")->Arg(32)->Arg(512);

// A callback with no frames and nothing changed: the fixed cost per call
// (reset handshake, Pause read, publishing gate).
void CallbackEmpty(benchmark::State& state) {
    AEffect* effect = benchhost::createEffect();
    benchhost::setSampleRate(effect, 48000.0f);
    float dummy[1] = {0.0f};
    float* io[2] = {dummy, dummy};
    effect->processReplacing(effect, io, io, 0);  // consumes the first pass
    for (auto _ : state) {
        effect->processReplacing(effect, io, io, 0);
        benchmark::ClobberMemory();
    }
    benchhost::closeEffect(effect);
}
BENCHMARK(CallbackEmpty);

VstIntPtr silentHost(AEffect*, std::int32_t, std::int32_t, VstIntPtr, void*, float) {
    return 0;
}

// One publishing pass of a block-closing callback, on a live measurement: 74
// outputs stored, two status lines composed, the history republished.
void PublishingPass(benchmark::State& state) {
    orlavex::PluginInstance* instance = orlavex::createInstance(&silentHost);
    orlavex::setSampleRate(*instance, 48000.0f);
    const auto signal = benchhost::noise(48000 * 4, kNoiseAmplitude);
    benchhost::feed(&instance->effect, signal, 512);
    for (auto _ : state) {
        orlavex::publishMeters(*instance,
                               orlavex::MeterBlockResult{true, false, false, false, false});
        benchmark::ClobberMemory();
    }
    orlavex::destroyInstance(instance);
}
BENCHMARK(PublishingPass);

// VSTPluginMain and effClose through the loaded library.
void InstanceCreation(benchmark::State& state) {
    for (auto _ : state) {
        AEffect* effect = benchhost::createEffect();
        benchmark::DoNotOptimize(effect);
        benchhost::closeEffect(effect);
    }
    state.counters["instance_bytes"] =
        static_cast<double>(sizeof(orlavex::PluginInstance) + orlavex::meterEngineBytes());
}
BENCHMARK(InstanceCreation);

}  // namespace
