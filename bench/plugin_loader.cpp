#include "plugin_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace benchhost {

namespace {

using EntryPoint = AEffect* (*)(audioMasterCallback);

VstIntPtr silentHost(AEffect*, std::int32_t, std::int32_t, VstIntPtr, void*, float) {
    return 0;
}

EntryPoint entryPoint() {
    static const EntryPoint entry = [] {
        const char* env = std::getenv("ORLAVEX_PLUGIN");
        const char* path = (env != nullptr && *env != '\0') ? env : ORLAVEX_PLUGIN_PATH;
        void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "dlopen %s: %s\n", path, dlerror());
            std::abort();
        }
        void* symbol = dlsym(handle, "VSTPluginMain");
        if (symbol == nullptr) {
            std::fprintf(stderr, "%s has no VSTPluginMain\n", path);
            std::abort();
        }
        return reinterpret_cast<EntryPoint>(symbol);
    }();
    return entry;
}

}  // namespace

AEffect* createEffect() {
    AEffect* effect = entryPoint()(&silentHost);
    if (effect == nullptr) std::abort();
    return effect;
}

void closeEffect(AEffect* effect) {
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void setSampleRate(AEffect* effect, float rate) {
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
}

float plainOutput(AEffect* effect, std::int32_t index, float min, float max) {
    return min + effect->getParameter(effect, index) * (max - min);
}

StereoSignal noise(std::size_t frames, float amplitude, std::uint32_t seed) {
    StereoSignal s;
    s.left.resize(frames);
    s.right.resize(frames);
    std::uint32_t x = seed;
    const auto next = [&x, amplitude] {
        x = x * 1664525u + 1013904223u;  // Numerical Recipes LCG
        return amplitude * (static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f);
    };
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = next();
        s.right[i] = next();
    }
    return s;
}

void feed(AEffect* effect, const StereoSignal& signal, std::int32_t blockSize) {
    std::vector<float> outLeft(static_cast<std::size_t>(blockSize));
    std::vector<float> outRight(static_cast<std::size_t>(blockSize));
    const std::size_t total = signal.left.size();
    for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(blockSize)) {
        const std::size_t n = (total - start < static_cast<std::size_t>(blockSize))
                                  ? total - start
                                  : static_cast<std::size_t>(blockSize);
        float* inputs[2] = {const_cast<float*>(signal.left.data() + start),
                            const_cast<float*>(signal.right.data() + start)};
        float* outputs[2] = {outLeft.data(), outRight.data()};
        effect->processReplacing(effect, inputs, outputs, static_cast<std::int32_t>(n));
    }
}

}  // namespace benchhost
