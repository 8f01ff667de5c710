#include "dispatcher.h"

#include <cstdint>

#include "../params/control_state.h"
#include "../params/host_text.h"
#include "../params/param_properties.h"
#include "../params/param_text.h"
#include "../params/param_values.h"
#include "../params/platform_presets.h"
#include "../report/param_display.h"
#include "editor_link.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

constexpr const char* kEffectName = "Orlavex";
constexpr const char* kVendorName = "Kestrowyn";
constexpr const char* kProductName = "Orlavex";
// From the project version (cmake/Version.cmake): 1.0.4 is 1004.
constexpr VstIntPtr kVendorVersion = ORLAVEX_PLUGIN_VERSION;
constexpr VstIntPtr kVstVersion = 2400;

// Program numbers arrive as pointer-sized values; anything outside 0..16,
// negative numbers included, is out of range.
bool isProgramValue(VstIntPtr value) {
    return static_cast<std::uintptr_t>(value) < static_cast<std::uintptr_t>(kPlatformCount);
}

VstIntPtr copyIdentity(void* ptr, const char* text) {
    if (ptr != nullptr) copyHostText(static_cast<char*>(ptr), text, kHostValueSize);
    return 1;
}

}  // namespace

VstIntPtr dispatcher(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                     void* ptr, float opt) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr) return 0;
    char* text = static_cast<char*>(ptr);

    switch (opcode) {
        case effClose:
            closeEditor(*instance);
            destroyInstance(instance);
            return 0;
        case effSetProgram:
            if (isProgramValue(value)) {
                instance->params.hostHasDriven.store(true, std::memory_order_relaxed);
            }
            // The program in force is no change: the user's Target and TP
            // Ceiling stay, as for a write of the platform in force to
            // Platform, so a host that sets the saved program after the
            // saved chunk keeps the user's values.
            if (isProgramValue(value) &&
                value != instance->params.platformIndex.load(std::memory_order_relaxed)) {
                selectPlatform(instance->params, static_cast<std::int32_t>(value));
                announceControls(instance->params, hostLinkOf(*instance));
            }
            return 0;
        case effGetProgram:
            return instance->params.platformIndex.load(std::memory_order_relaxed);
        case effGetProgramName:
            if (text != nullptr) {
                const std::int32_t current =
                    instance->params.platformIndex.load(std::memory_order_relaxed);
                copyHostText(text, platformPresets[current].name, kHostValueSize);
            }
            return 0;
        case effGetParamLabel:
            copyParamLabel(index, text);
            return 0;
        case effGetParamDisplay:
            formatParamDisplay(instance->report, instance->params, index, text);
            return 0;
        case effGetParamName:
            copyParamName(index, text);
            return 0;
        case effSetSampleRate:
            if (meterAcceptsRate(opt)) setSampleRate(*instance, opt);
            return 0;
        case effGetChunk:
            return getStateChunk(instance->params, ptr);
        case effSetChunk:
            return setStateChunk(instance->params, hostLinkOf(*instance), ptr, value);
        case effCanBeAutomated:
            return isParamIndex(index) && paramSpec(index).automatable ? 1 : 0;
        case effGetProgramNameIndexed:
            if (!isPlatformIndex(index)) return 0;
            if (text != nullptr) copyHostText(text, platformPresets[index].name, kHostValueSize);
            return 1;
        case effGetParameterProperties:
            return fillParamProperties(index, static_cast<VstParameterProperties*>(ptr)) ? 1 : 0;
        case effGetPlugCategory:
            return kPlugCategEffect;
        case effGetEffectName:
            return copyIdentity(ptr, kEffectName);
        case effGetVendorString:
            return copyIdentity(ptr, kVendorName);
        case effGetProductString:
            return copyIdentity(ptr, kProductName);
        case effGetVendorVersion:
            return kVendorVersion;
        case effGetVstVersion:
            return kVstVersion;
        case effMainsChanged:
            // Switching off is the end of a stream; switching on needs
            // nothing for the measurement, as the flush leaves it able to go
            // on, and ends the host's setting up of a session.
            if (value == 0) {
                instance->params.endOfStreamRequested.store(1);
                raiseAudioAttention(instance->params);
            } else {
                instance->params.hostHasDriven.store(true, std::memory_order_relaxed);
            }
            return 0;
        case effStartProcess:
            instance->params.hostHasDriven.store(true, std::memory_order_relaxed);
            return 0;
        case effStopProcess:
            instance->params.endOfStreamRequested.store(1);
            raiseAudioAttention(instance->params);
            return 0;
        case effEditGetRect:
        case effEditOpen:
        case effEditClose:
        case effEditIdle:
            return editorDispatch(*instance, opcode, ptr);
        case effSetProcessPrecision:
            return value == kVstProcessPrecision32 ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace orlavex
