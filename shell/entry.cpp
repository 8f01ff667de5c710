// The exported entry point: creates one instance per call.
#include <cstdlib>
#include <cstring>
#include <new>

#include "../params/host_text.h"
#include "../params/param_values.h"
#include "../params/platform_presets.h"
#include "audio_callbacks.h"
#include "dispatcher.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

constexpr float kCreationRate = 44100.0f;
// 'Zorv', first character in the most significant byte.
constexpr std::int32_t kUniqueId = 0x5A6F7276;
constexpr std::int32_t kPluginVersion = 1004;
constexpr float kNotSeen = 1e9f;

void fillEffect(PluginInstance& instance) {
    AEffect& e = instance.effect;
    e.magic = kEffectMagic;
    e.dispatcher = &dispatcher;
    e.process = &process;
    e.setParameter = &setParameter;
    e.getParameter = &getParameter;
    e.numPrograms = kPlatformCount;
    e.numParams = kParamCount;
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing;
    e.ioRatio = 1.0f;
    e.object = &instance;
    e.user = nullptr;
    e.uniqueID = kUniqueId;
    e.version = kPluginVersion;
    e.processReplacing = &processReplacing;
    e.processDoubleReplacing = nullptr;
}

}  // namespace

PluginInstance* createInstance(audioMasterCallback hostCallback) {
    ensureParamTable();
    prepareTextFormatting();

    void* memory = std::calloc(1, sizeof(PluginInstance));
    if (memory == nullptr) return nullptr;
    // The storage is zero-filled; value-initialisation keeps it so and starts
    // the lifetime of the atomics.
    PluginInstance* instance = new (memory) PluginInstance();

    std::memset(&instance->effect, 0, sizeof instance->effect);
    MeasurementState& m = instance->measurement;
    m.momentary = m.shortTerm = m.integrated = m.momentaryMax = m.shortTermMax = -70.0;
    instance->sampleRate = kCreationRate;
    m.blockLength = blockLengthForRate(kCreationRate);
    instance->truePeak.oversampling = 4;
    instance->seenTarget = kNotSeen;
    instance->seenCeiling = kNotSeen;
    instance->seenPlatform = -1;
    std::strcpy(instance->shownStatus, "Measuring...");
    std::strcpy(instance->shownPeakStatus, "True peak --");

    for (int32_t i = 0; i < kParamCount; ++i)
        storePlainValue(*instance, i, paramTable[i].defaultValue);

    setSampleRate(*instance, kCreationRate);
    instance->hostCallback = hostCallback;
    selectPlatform(*instance, 0);
    fillEffect(*instance);
    return instance;
}

void destroyInstance(PluginInstance* instance) {
    instance->~PluginInstance();
    std::free(instance);
}

}  // namespace orlavex

// The C++ runtime is linked into the plug-in, and its exception-handling
// emergency pool is allocated when the library loads. Give it back when the
// host unloads the library, or every load and unload would leak it.
namespace __gnu_cxx {
void __freeres();
}  // namespace __gnu_cxx

__attribute__((destructor)) static void releaseRuntimeOnUnload() {
    __gnu_cxx::__freeres();
}

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(
    audioMasterCallback hostCallback) {
    orlavex::PluginInstance* instance = orlavex::createInstance(hostCallback);
    return instance != nullptr ? &instance->effect : nullptr;
}
