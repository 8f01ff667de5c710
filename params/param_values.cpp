#include "param_values.h"

#include <cmath>

#include "param_table.h"
#include "platform_presets.h"
#include "platform_selection.h"
#include "thread_id.h"

namespace orlavex {

void storePlainValue(ParamState& params, int32_t index, float plain) {
    params.plainValues[index].store(plain);
    params.normValues[index].store(normalizeValue(paramSpec(index), plain));
    // Outputs are the audio side's own; a control is for it to see.
    if (!isOutputIndex(index)) raiseAudioAttention(params);
}

namespace {

// The slot `thread` holds in `announcers`, or -1.
int32_t announcerSlot(const ParamState& params, uintptr_t thread) {
    for (int32_t i = 0; i < kAnnouncerSlots; ++i) {
        if (params.announcers[i].load(std::memory_order_relaxed) == thread) return i;
    }
    return -1;
}

int32_t claimAnnouncerSlot(ParamState& params, uintptr_t thread) {
    for (int32_t i = 0; i < kAnnouncerSlots; ++i) {
        uintptr_t expected = 0;
        if (params.announcers[i].compare_exchange_strong(expected, thread,
                                                         std::memory_order_relaxed)) {
            return i;
        }
    }
    return -1;
}

// True when Platform shows another platform than the one in force.
bool platformShownElsewhere(const ParamState& params) {
    const float shown = params.plainValues[ParamPlatform].load();
    return static_cast<int32_t>(shown) != params.platformIndex.load(std::memory_order_relaxed);
}

void showPlatformInForce(ParamState& params) {
    storePlainValue(params, ParamPlatform,
                    static_cast<float>(params.platformIndex.load(std::memory_order_relaxed)));
}

}  // namespace

// Selection of a platform (declared in platform_presets.h; here, with the
// other writers of the controls, so that the platform table holds no code
// that writes parameters).
void selectPlatform(ParamState& params, int32_t index) {
    selectPlatformWith(params, index, [] {});
}

bool announcingOnThisThread(const ParamState& params) {
    return announcerSlot(params, thisThread()) >= 0;
}

namespace {

// audioMasterAutomate for the `count` parameters at `indices` (none when 0),
// then audioMasterUpdateDisplay.
void announce(ParamState& params, HostLink host, const int32_t* indices, int32_t count) {
    const audioMasterCallback callback = host.hostCallback;
    if (callback == nullptr) return;
    const uintptr_t self = thisThread();
    if (announcerSlot(params, self) >= 0) return;  // from inside its own announcement
    // More threads announcing at once than slots: theirs carry the values.
    const int32_t slot = claimAnnouncerSlot(params, self);
    if (slot < 0) return;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t i = indices[k];
        const float value = params.normValues[i].load();
        callback(host.effect, audioMasterAutomate, i, 0, nullptr, value);
        if (i >= ParamPrevPlatform && i <= ParamReset && !switchOn(value)) {
            params.triggerToldReleased[i - ParamPrevPlatform].store(true,
                                                                    std::memory_order_relaxed);
        }
    }
    callback(host.effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f);
    // A Platform write from inside the announcement selected nothing: show
    // the platform in force again and tell the host once; a host that
    // answers with the same write again is not told twice.
    if (platformShownElsewhere(params)) {
        showPlatformInForce(params);
        callback(host.effect, audioMasterAutomate, ParamPlatform, 0, nullptr,
                 params.normValues[ParamPlatform].load());
        if (platformShownElsewhere(params)) showPlatformInForce(params);
    }
    params.announcers[slot].store(0, std::memory_order_relaxed);
}

}  // namespace

void announceParams(ParamState& params, HostLink host, const int32_t* indices, int32_t count) {
    if (count > 0) announce(params, host, indices, count);
}

void askHostToReread(ParamState& params, HostLink host) {
    announce(params, host, nullptr, 0);
}

void announceControls(ParamState& params, HostLink host) {
    static constexpr int32_t kControls[kControlCount] = {
        ParamPlatform,     ParamTarget, ParamCeiling, ParamPrevPlatform,
        ParamNextPlatform, ParamReset,  ParamPause};
    announceParams(params, host, kControls, kControlCount);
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
    const ParamSpec& d = paramSpec(index);
    if (d.kind == ParamKind::Meter) return;
    // A value that is not a number is no value: the parameter keeps its own
    // and nothing is announced.
    if (std::isnan(value)) return;
    params.hostHasDriven.store(true, std::memory_order_relaxed);
    const float v = value;
    const bool reentrant = announcingOnThisThread(params);
    const float old = params.plainValues[index].load();

    switch (d.kind) {
        case ParamKind::Continuous:
        case ParamKind::List: {
            const float m = clampUnit(v);
            const float p = denormalizeValue(d, m);
            params.normValues[index].store(m);
            params.plainValues[index].store(p);
            if (index == ParamPlatform && !reentrant) {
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
            params.plainValues[index].store(switchOn(v) ? 1.0f : 0.0f);
            break;
        case ParamKind::Trigger: {
            // A press is a value from 0.5 up after one below it, or the same
            // value sent again after the host was told the button fell back
            // to 0 (Ardour's switch sends only presses). Other values from
            // 0.5 up continue one slider drag, which presses once, even when
            // a value repeats (Audacity sends a drag's last value twice).
            // What a host echoes back while the plug-in announces is not the
            // user's, so it is no release (Audacity echoes every value).
            const int32_t t = index - ParamPrevPlatform;
            const float previous = params.triggerHostValue[t].load(std::memory_order_relaxed);
            const bool press =
                switchOn(v) &&
                (!switchOn(previous) ||
                 (v == previous && params.triggerToldReleased[t].load(std::memory_order_relaxed)));
            if (!reentrant) {
                params.triggerHostValue[t].store(v, std::memory_order_relaxed);
                params.triggerToldReleased[t].store(false, std::memory_order_relaxed);
            }
            if (!switchOn(v)) {
                params.plainValues[index].store(0.0f);
                params.normValues[index].store(0.0f);
            } else if (reentrant || switchOn(old)) {
                params.plainValues[index].store(1.0f);
                params.normValues[index].store(1.0f);
            } else if (press) {
                pressTrigger(params, index);
                storePlainValue(params, index, 0.0f);
                announceControls(params, host);
                // Without a host callback no host view can still hold the press.
                if (host.hostCallback == nullptr) {
                    params.triggerToldReleased[t].store(true, std::memory_order_relaxed);
                }
            }
            break;
        }
        case ParamKind::Meter:
            break;
    }
    // Whatever was stored or requested above, the audio callback reads it
    // again.
    raiseAudioAttention(params);
}

float getParamValue(const ParamState& params, int32_t index) {
    if (!isParamIndex(index)) return 0.0f;
    return params.normValues[index].load();
}

}  // namespace orlavex
