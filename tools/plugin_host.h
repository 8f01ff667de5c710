// The tool's VST 2 host: loads orlavex.so with dlopen, as a DAW does, and
// drives one instance through its AEffect alone. The tool knows the plug-in
// only through this interface and the published parameter contract
// (orlavex_params.h), so what it reports is what a host user sees.
#pragma once

#include <cstdint>
#include <string>

#include "aeffect.h"
#include "orlavex_params.h"
#include "plugin_library.h"

namespace scan {

// Parameter numbers, ranges and platform counts from the contract.
using namespace orlavex;

using vsthost::elfMismatch;
using vsthost::PluginLibrary;

// One instance of the plug-in. Throws std::runtime_error when the library's
// entry point does not give the Orlavex plug-in.
class HostedMeter {
  public:
    explicit HostedMeter(const PluginLibrary& library);
    ~HostedMeter();
    HostedMeter(const HostedMeter&) = delete;
    HostedMeter& operator=(const HostedMeter&) = delete;

    void setSampleRate(float rate);
    // The plug-in has the Block TP output (the true peak of the latest
    // 100 ms block), which the series reads.
    bool hasBlockTruePeak() const;
    // processReplacing in place (the outputs are the inputs).
    void process(float* left, float* right, std::int32_t frames);
    // One callback without frames: publishes again after a control change.
    void emptyCallback();
    // Tells the plug-in that the stream has ended (effStopProcess) and runs
    // one empty callback, in which the plug-in counts the true peak of the
    // last frames and publishes every output. The measurement can go on.
    void endOfStream();

    void setProgram(std::int32_t program);
    std::string programName(std::int32_t program);
    void setPlain(std::int32_t index, float plain);
    // Plain value of a parameter from its normalized value.
    float plain(std::int32_t index);
    float normalized(std::int32_t index);
    std::string display(std::int32_t index);

  private:
    AEffect* effect_ = nullptr;
};

}  // namespace scan
