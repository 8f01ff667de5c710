#include "param_values.h"

#include <cmath>

#include "../shell/plugin_instance.h"
#include "param_table.h"
#include "platform_presets.h"

namespace orlavex {

void storePlainValue(PluginInstance& instance, int32_t index, float plain) {
    instance.plainValues[index].store(plain);
    instance.normValues[index].store(normalizeValue(paramTable[index], plain));
}

void announceControls(PluginInstance& instance) {
    if (instance.hostCallback == nullptr || instance.notifying) return;
    instance.notifying = true;
    for (int32_t i = 0; i < kControlCount; ++i) {
        const audioMasterCallback callback = instance.hostCallback;
        if (callback != nullptr) {
            callback(&instance.effect, audioMasterAutomate, i, 0, nullptr,
                     instance.normValues[i].load());
        }
    }
    const audioMasterCallback callback = instance.hostCallback;
    if (callback != nullptr) {
        callback(&instance.effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    }
    instance.notifying = false;
}

namespace {

float clampUnit(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

void pressTrigger(PluginInstance& instance, int32_t index) {
    const int32_t current = instance.platformIndex.load(std::memory_order_relaxed);
    switch (index) {
        case ParamPrevPlatform:
            selectPlatform(instance, (current + kPlatformCount - 1) % kPlatformCount);
            break;
        case ParamNextPlatform:
            selectPlatform(instance, (current + 1) % kPlatformCount);
            break;
        case ParamReset:
            instance.resetRequested.store(1);
            break;
        default:
            break;
    }
}

}  // namespace

void setParameter(AEffect* effect, int32_t index, float value) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr || !isParamIndex(index)) return;
    const ParamDescriptor& d = paramTable[index];
    if (d.kind == ParamKind::Meter) return;
    // A value that is not a number is taken as 0 for every kind, so that no
    // NaN can reach a plain value or an integer conversion.
    const float v = std::isnan(value) ? 0.0f : value;
    const float old = instance->plainValues[index].load();

    switch (d.kind) {
        case ParamKind::Continuous:
        case ParamKind::List: {
            const float m = clampUnit(v);
            const float p = denormalizeValue(d, m);
            instance->normValues[index].store(m);
            instance->plainValues[index].store(p);
            if (index == ParamPlatform && !instance->notifying) {
                const int32_t chosen = static_cast<int32_t>(p);
                if (chosen != instance->platformIndex.load(std::memory_order_relaxed)) {
                    selectPlatform(*instance, chosen);
                    announceControls(*instance);
                }
            }
            break;
        }
        case ParamKind::Toggle:
            instance->normValues[index].store(clampUnit(v));
            instance->plainValues[index].store(v >= 0.5f ? 1.0f : 0.0f);
            break;
        case ParamKind::Trigger:
            if (v < 0.5f) {
                instance->plainValues[index].store(0.0f);
                instance->normValues[index].store(0.0f);
            } else if (instance->notifying || old >= 0.5f) {
                instance->plainValues[index].store(1.0f);
                instance->normValues[index].store(1.0f);
            } else {
                pressTrigger(*instance, index);
                storePlainValue(*instance, index, 0.0f);
                announceControls(*instance);
            }
            break;
        case ParamKind::Meter:
            break;
    }
}

float getParameter(AEffect* effect, int32_t index) {
    PluginInstance* instance = instanceOf(effect);
    if (instance == nullptr || !isParamIndex(index)) return 0.0f;
    return instance->normValues[index].load();
}

}  // namespace orlavex
