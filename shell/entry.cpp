// The exported entry point: creates one instance per call.
#include <cstdlib>
#include <new>

#include "../include/host_entry.h"
#include "../params/host_text.h"
#include "../params/param_values.h"
#include "../params/platform_presets.h"
#include "../report/report_state.h"
#include "audio_callbacks.h"
#include "dispatcher.h"
#include "editor_link.h"
#include "parameter_callbacks.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

constexpr float kCreationRate = 44100.0f;
// 'Zorv', first character in the most significant byte.
constexpr std::int32_t kUniqueId = 0x5A6F7276;
// From the project version (cmake/Version.cmake): 1.0.4 is 1004.
constexpr std::int32_t kPluginVersion = ORLAVEX_PLUGIN_VERSION;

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
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    // Without the editor module or a display the host offers its own view.
    if (editorOffered()) e.flags |= effFlagsHasEditor;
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
    prepareTextFormatting();

    MeterEngine* engine = createMeterEngine(kCreationRate);
    if (engine == nullptr) return nullptr;
    void* memory = std::calloc(1, sizeof(PluginInstance));
    if (memory == nullptr) {
        destroyMeterEngine(engine);
        return nullptr;
    }
    // The storage is zero-filled; value-initialisation keeps it so (the
    // AEffect included) and starts the lifetime of the atomics.
    PluginInstance* instance = new (memory) PluginInstance();
    instance->engine = engine;

    startReport(instance->report);
    for (int32_t i = 0; i < kParamCount; ++i)
        storePlainValue(instance->params, i, paramSpec(i).defaultValue);

    // The engine starts designed for 44.1 kHz and cleared; the report's
    // share of that reset writes the outputs' defaults, the status lines and
    // the publishing caches.
    resetReportOf(*instance);
    instance->hostCallback = hostCallback;
    selectPlatform(instance->params, 0);
    fillEffect(*instance);
    return instance;
}

void destroyInstance(PluginInstance* instance) {
    destroyMeterEngine(instance->engine);
    instance->~PluginInstance();
    std::free(instance);
}

}  // namespace orlavex

extern "C" __attribute__((visibility("default"))) ORLAVEX_HOST_ENTRY AEffect* VSTPluginMain(
    audioMasterCallback hostCallback) {
    orlavex::PluginInstance* instance = orlavex::createInstance(hostCallback);
    return instance != nullptr ? &instance->effect : nullptr;
}
