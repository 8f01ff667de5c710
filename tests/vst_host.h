// A minimal VST 2 host for the tests: loads the built plug-in with dlopen,
// creates instances through VSTPluginMain and drives them only through the
// AEffect, recording every call the plug-in makes back to the host.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "aeffect.h"
#include "call_log.h"
#include "orlavex_params.h"
#include "plugin_library.h"
#include "test_signals.h"

namespace testhost {

// Path of the plug-in under test: $ORLAVEX_PLUGIN, else the build tree's.
std::string pluginPath();

// The library's entry point (the library stays loaded for the process).
using vsthost::EntryPoint;
EntryPoint entryPoint();

using vsthost::HostCall;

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
    std::vector<HostCall> calls() { return log_.calls(); }
    void clearCalls() { log_.clear(); }
    // Indices of the audioMasterAutomate calls since the last clear.
    std::vector<std::int32_t> automatedIndices() { return log_.automatedIndices(); }
    // Runs inside the host callback, after the call is recorded.
    std::function<void(Instance&, const HostCall&)> onCall;
    // The host callback's answer (0 when unset), e.g. a VstTimeInfo pointer
    // for audioMasterGetTime.
    std::function<VstIntPtr(const HostCall&)> answer;

    // Plain value of a parameter: its normalized value mapped back to the
    // contract's range (exact for outputs).
    float plain(std::int32_t index) { return orlavex::plainFromNormalized(index, get(index)); }

  private:
    static VstIntPtr hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                  VstIntPtr value, void* ptr, float opt);
    AEffect* effect_ = nullptr;
    vsthost::CallLog log_;
    bool closed_ = false;
};

// Reference signals.
using testsignals::concat;
using testsignals::silence;
using testsignals::sine;

}  // namespace testhost
