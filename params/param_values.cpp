#include "param_values.h"

#include <cmath>

#include "param_table.h"
#include "platform_presets.h"

namespace orlavex {

void storePlainValue(ParamState& params, int32_t index, float plain) {
    params.plainValues[index].store(plain);
    params.normValues[index].store(normalizeValue(paramTable[index], plain));
}

void announceControls(ParamState& params, HostLink host) {
    const audioMasterCallback callback = host.hostCallback;
    if (callback == nullptr || params.notifying) return;
    params.notifying = true;
    for (int32_t i = 0; i < kControlCount; ++i) {
        callback(host.effect, audioMasterAutomate, i, 0, nullptr, params.normValues[i].load());
    }
    callback(host.effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    params.notifying = false;
}

namespace {

float clampUnit(float v) {
    if (v < 0.0f) return 0.0f;
    if (v > 1.0f) return 1.0f;
    return v;
}

void pressTrigger(ParamState& params, int32_t index) {
    const int32_t current = params.platformIndex.load(std::memory_order_relaxed);
    switch (index) {
        case ParamPrevPlatform:
            selectPlatform(params, (current + kPlatformCount - 1) % kPlatformCount);
            break;
        case ParamNextPlatform:
            selectPlatform(params, (current + 1) % kPlatformCount);
            break;
        case ParamReset:
            params.resetRequested.store(1);
            break;
        default:
            break;
    }
}

}  // namespace

void setParamValue(ParamState& params, HostLink host, int32_t index, float value) {
    if (!isParamIndex(index)) return;
    const ParamDescriptor& d = paramTable[index];
    if (d.kind == ParamKind::Meter) return;
    // A value that is not a number is taken as 0 for every kind, so that no
    // NaN can reach a plain value or an integer conversion.
    const float v = std::isnan(value) ? 0.0f : value;
    const float old = params.plainValues[index].load();

    switch (d.kind) {
        case ParamKind::Continuous:
        case ParamKind::List: {
            const float m = clampUnit(v);
            const float p = denormalizeValue(d, m);
            params.normValues[index].store(m);
            params.plainValues[index].store(p);
            if (index == ParamPlatform && !params.notifying) {
                const int32_t chosen = static_cast<int32_t>(p);
                if (chosen != params.platformIndex.load(std::memory_order_relaxed)) {
                    selectPlatform(params, chosen);
                    announceControls(params, host);
                }
            }
            break;
        }
        case ParamKind::Toggle:
            params.normValues[index].store(clampUnit(v));
            params.plainValues[index].store(v >= 0.5f ? 1.0f : 0.0f);
            break;
        case ParamKind::Trigger:
            if (v < 0.5f) {
                params.plainValues[index].store(0.0f);
                params.normValues[index].store(0.0f);
            } else if (params.notifying || old >= 0.5f) {
                params.plainValues[index].store(1.0f);
                params.normValues[index].store(1.0f);
            } else {
                pressTrigger(params, index);
                storePlainValue(params, index, 0.0f);
                announceControls(params, host);
            }
            break;
        case ParamKind::Meter:
            break;
    }
}

float getParamValue(const ParamState& params, int32_t index) {
    if (!isParamIndex(index)) return 0.0f;
    return params.normValues[index].load();
}

}  // namespace orlavex
