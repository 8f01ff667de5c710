// A minimal VST 2 host for the tests: loads the built plug-in with dlopen,
// creates instances through VSTPluginMain and drives them only through the
// AEffect, recording every call the plug-in makes back to the host.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "aeffect.h"

namespace testhost {

// Path of the plug-in under test: $ORLAVEX_PLUGIN, else the build tree's.
std::string pluginPath();

// The library's entry point (the library stays loaded for the process).
using EntryPoint = AEffect* (*)(audioMasterCallback);
EntryPoint entryPoint();

struct HostCall {
    std::int32_t opcode;
    std::int32_t index;
    VstIntPtr value;
    bool ptrWasNull;
    float opt;
};

class Instance {
  public:
    // With `withCallback` false the plug-in is given a null host callback.
    explicit Instance(bool withCallback = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    AEffect* effect() const { return effect_; }

    VstIntPtr dispatch(std::int32_t opcode, std::int32_t index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    void set(std::int32_t index, float value);
    float get(std::int32_t index);
    std::string display(std::int32_t index);
    std::string name(std::int32_t index);
    std::string label(std::int32_t index);
    void setSampleRate(float rate);

    // processReplacing on separate output buffers (or in place when the
    // outputs are the inputs).
    void processReplacing(float* inL, float* inR, float* outL, float* outR, std::int32_t frames);
    void processAccumulating(float* inL, float* inR, float* outL, float* outR, std::int32_t frames);
    // Feeds a whole stereo signal through processReplacing in host blocks.
    void feed(const std::vector<float>& left, const std::vector<float>& right,
              std::int32_t blockSize = 512);
    // One callback with no frames (publishes when a control changed).
    void emptyCallback();

    // Calls the plug-in made to the host since the last clear.
    std::vector<HostCall> calls();
    void clearCalls();
    // Indices of the audioMasterAutomate calls since the last clear.
    std::vector<std::int32_t> automatedIndices();
    // Runs inside the host callback, after the call is recorded.
    std::function<void(Instance&, const HostCall&)> onCall;

    // Plain-value helpers: the normalized value mapped back to the
    // parameter's range (exact for outputs).
    float plain(std::int32_t index, float min, float max) { return min + get(index) * (max - min); }

  private:
    static VstIntPtr hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                  VstIntPtr value, void* ptr, float opt);
    AEffect* effect_ = nullptr;
    std::mutex mutex_;
    std::vector<HostCall> calls_;
    bool closed_ = false;
};

// Reference signals.
std::vector<float> sine(double frequency, double amplitude, double rate, double seconds,
                        double phase = 0.0);
std::vector<float> silence(double rate, double seconds);
// Amplitude of a 1 kHz-ish sine whose level on both channels is `lufs`.
std::vector<float> concat(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace testhost
