// The tool's VST 2 host: loads orlavex.so with dlopen, as a DAW does, and
// drives one instance through its AEffect alone. The tool knows the plug-in
// only through this interface, so what it reports is what a host user sees.
#pragma once

#include <cstdint>
#include <string>

#include "aeffect.h"

namespace scan {

// Parameter numbers of the plug-in and the ranges of its outputs, as a host
// learns them from the plug-in's documentation (VST 2 has no range query).
enum ParamIndex : std::int32_t {
    ParamPlatform = 0,
    ParamTarget = 1,
    ParamCeiling = 2,
    ParamReset = 5,
    ParamMomentary = 7,
    ParamShortTerm = 8,
    ParamIntegrated = 9,
    ParamRange = 10,
    ParamTruePeak = 11,
    ParamMomentaryMax = 12,
    ParamShortTermMax = 13,
    ParamTime = 14,
    ParamGainToTarget = 15,
    ParamTpHeadroom = 16,
    ParamTpOver = 17,
    ParamStatus = 18,
    ParamTpStatus = 19,
};

struct PlainRange {
    float min;
    float max;
};

// Plain range of a parameter the tool reads or writes.
PlainRange paramRange(std::int32_t index);

inline constexpr std::int32_t kPlatformCount = 17;
inline constexpr std::int32_t kCustomPlatform = 16;
// Readings at or below this floor mean "nothing measured".
inline constexpr float kMissingFloor = -70.0f;

// The loaded library. Throws std::runtime_error with a message that names the
// file and the reason when it cannot be loaded.
class PluginLibrary {
  public:
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    AEffect* create() const;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    void* handle_ = nullptr;
    AEffect* (*entry_)(audioMasterCallback) = nullptr;
};

// Why a file cannot be this process's plug-in, or "" when it may be: missing,
// not ELF, or of the other word size.
std::string elfMismatch(const std::string& path);

// One instance of the plug-in.
class PluginInstance {
  public:
    explicit PluginInstance(const PluginLibrary& library);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    void setSampleRate(float rate);
    // processReplacing in place (the outputs are the inputs).
    void process(float* left, float* right, std::int32_t frames);
    // One callback without frames: publishes again after a control change.
    void emptyCallback();

    void setProgram(std::int32_t program);
    std::string programName(std::int32_t program);
    void setPlain(std::int32_t index, float plain);
    // Plain value of a parameter from its normalized value.
    float plain(std::int32_t index);
    std::string display(std::int32_t index);

  private:
    AEffect* effect_ = nullptr;
};

}  // namespace scan
