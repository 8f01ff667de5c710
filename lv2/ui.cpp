// The LV2 edition's UI (ui:X11UI): the same window and drawing as the VST 2
// editor, fed by the host's port events instead of the instance's atomics.
// The outputs arrive through port_event, the user's edits leave through
// write_function, both on the host's UI thread; the window's own thread
// paints from a copy taken under a short spin lock that the audio thread
// never meets. The loudness-over-time graph is the window's own trace (the
// LV2 edition has no history outputs).
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../editor/editor_window.h"
#include "../params/host_text.h"
#include "../params/platform_presets.h"
#include "../report/status_text.h"
#include "port_table.h"

namespace orlavex::lv2 {

namespace {

using display::ControlAction;
using display::ControlKind;
using display::DisplaySnapshot;

// Reset is a trigger: on for this long, so that at least one run sees it.
constexpr double kResetHoldSeconds = 0.2;

double monotonicSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Ui {
    // [host UI thread]
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    float ports[kPortCount];
    double resetReleaseAt;  // 0: Reset is not held
    OrlavexSnapshotSource source;
    editor::EditorWindow* window;
    // The snapshot the window's thread copies: written [host UI thread],
    // read [window thread], each under `lock`.
    std::atomic_flag lock;
    DisplaySnapshot shared;
};

void lock(Ui& ui) {
    while (ui.lock.test_and_set(std::memory_order_acquire)) sched_yield();
}

void unlock(Ui& ui) {
    ui.lock.clear(std::memory_order_release);
}

int32_t asIndex(float v, int32_t count) {
    const int32_t i = v >= 0.0f && v < static_cast<float>(count) ? static_cast<int32_t>(v) : 0;
    return i;
}

// True once the outputs hold what a run wrote: the target in force always
// lies in the Target range then. A host that hands the UI its output
// buffers before the plug-in ever ran (Qtractor with its engine stopped)
// hands over zeros, which are no readings.
bool outputsWritten(const float (&p)[kPortCount]) {
    const PortInfo& target = portInfo(PortTargetInForce);
    return p[PortTargetInForce] >= target.min && p[PortTargetInForce] <= target.max;
}

// [host UI thread] The snapshot from the ports as last seen.
void compose(const float (&ports)[kPortCount], DisplaySnapshot& s) {
    float p[kPortCount];
    std::memcpy(p, ports, sizeof p);
    if (!outputsWritten(p)) {
        // Nothing measured yet: every output at its default (the floors),
        // judged against the chosen platform.
        for (uint32_t i = 0; i < kPortCount; ++i)
            if (portInfo(i).kind == PortKind::ControlOut) p[i] = portInfo(i).defaultValue;
        const int32_t platform = asIndex(p[PortPlatform], kPlatformCount);
        if (platform != kCustomPlatform) {
            p[PortTargetInForce] = platformPresets[platform].target;
            p[PortCeilingInForce] = platformPresets[platform].ceiling;
        } else {
            p[PortTargetInForce] = p[PortTarget];
            p[PortCeilingInForce] = p[PortCeiling];
        }
    }
    std::memset(&s, 0, sizeof s);
    s.momentary = p[PortMomentary];
    s.shortTerm = p[PortShortTerm];
    s.integrated = p[PortIntegrated];
    s.range = p[PortRange];
    s.truePeak = p[PortTruePeak];
    s.momentaryMax = p[PortMomentaryMax];
    s.shortTermMax = p[PortShortTermMax];
    s.seconds = p[PortTime];
    s.gainToTarget = p[PortGainToTarget];
    s.tpHeadroom = p[PortTpHeadroom];
    s.plr = p[PortPlr];
    s.psr = p[PortPsr];
    s.tpOver = p[PortTpOver] >= kOnFrom ? 1 : 0;
    s.platform = asIndex(p[PortPlatform], kPlatformCount);
    s.target = p[PortTargetInForce];
    s.ceiling = p[PortCeilingInForce];
    s.tolerance = platformPresets[s.platform].tolerance;
    s.paused = p[PortPause] >= kOnFrom ? 1 : 0;
    s.transport = asIndex(p[PortTransport], kTransportModeCount);
    s.hostUpdates = display::kNotOffered;
    s.historyCount = 0;
    char line[kStatusTextSize];
    statusLineOf(StatusVerdict{static_cast<StatusKind>(asIndex(p[PortStatus], kStatusKindCount)),
                               p[PortStatusAmount]},
                 line);
    std::memcpy(s.status, line, sizeof line);
    peakStatusLineOf(PeakStatusVerdict{static_cast<PeakStatusKind>(
                                           asIndex(p[PortTpStatus], kPeakStatusKindCount)),
                                       p[PortTpStatusAmount]},
                     line);
    std::memcpy(s.peakStatus, line, sizeof line);
}

void publish(Ui& ui) {
    DisplaySnapshot s;
    compose(ui.ports, s);
    lock(ui);
    std::memcpy(&ui.shared, &s, sizeof s);
    unlock(ui);
}

// [window thread]
void readShared(void* context, DisplaySnapshot* out) {
    Ui& ui = *static_cast<Ui*>(context);
    lock(ui);
    std::memcpy(out, &ui.shared, sizeof *out);
    unlock(ui);
}

void writePort(Ui& ui, uint32_t port, float value) {
    ui.ports[port] = value;
    ui.write(ui.controller, port, sizeof(float), 0, &value);
}

// [host UI thread, from idle]
void act(void* context, const ControlAction* a) {
    Ui& ui = *static_cast<Ui*>(context);
    switch (a->kind) {
        case ControlKind::Platform:
            if (isPlatformIndex(a->value))
                writePort(ui, PortPlatform, static_cast<float>(a->value));
            break;
        case ControlKind::Reset:
            writePort(ui, PortReset, 1.0f);
            ui.resetReleaseAt = monotonicSeconds() + kResetHoldSeconds;
            break;
        case ControlKind::Pause:
            writePort(ui, PortPause, a->value != 0 ? 1.0f : 0.0f);
            break;
        case ControlKind::Transport:
            if (a->value >= 0 && a->value < kTransportModeCount)
                writePort(ui, PortTransport, static_cast<float>(a->value));
            break;
        case ControlKind::HostUpdates:
        case ControlKind::None:
            break;
    }
    publish(ui);
}

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (; features != nullptr && *features != nullptr; ++features)
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (pluginUri == nullptr || std::strcmp(pluginUri, kPluginUri) != 0 || write == nullptr ||
        widget == nullptr)
        return nullptr;
    const auto parent =
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(feature(features, LV2_UI__parent)));
    if (parent == 0) return nullptr;
    prepareTextFormatting();
    void* memory = std::calloc(1, sizeof(Ui));
    if (memory == nullptr) return nullptr;
    Ui* ui = new (memory) Ui();
    ui->write = write;
    ui->controller = controller;
    for (uint32_t i = 0; i < kPortCount; ++i) ui->ports[i] = portInfo(i).defaultValue;
    publish(*ui);
    ui->source = OrlavexSnapshotSource{ui, &readShared, &act};
    // Edits only from idle: write_function belongs to the host's UI thread.
    ui->window = editor::editorOpen(ui->source, parent, editor::EditorOptions{0});
    if (ui->window == nullptr) {
        ui->~Ui();
        std::free(ui);
        return nullptr;
    }
    *widget =
        reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(editor::editorWindowId(ui->window)));
    int32_t width = 0, height = 0;
    const auto* resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
    if (resize != nullptr && resize->ui_resize != nullptr && editor::editorSize(&width, &height))
        resize->ui_resize(resize->handle, width, height);
    return ui;
}

void cleanup(LV2UI_Handle handle) {
    Ui* ui = static_cast<Ui*>(handle);
    if (ui == nullptr) return;
    editor::editorClose(ui->window);
    ui->~Ui();
    std::free(ui);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer) {
    Ui* ui = static_cast<Ui*>(handle);
    // Only plain float values (format 0) of ports that exist.
    if (ui == nullptr || format != 0 || size != sizeof(float) || buffer == nullptr ||
        port >= kPortCount)
        return;
    float v;
    std::memcpy(&v, buffer, sizeof v);
    if (v != v) return;  // NaN: no value
    if (ui->ports[port] == v) return;
    ui->ports[port] = v;
    publish(*ui);
}

int idle(LV2UI_Handle handle) {
    Ui* ui = static_cast<Ui*>(handle);
    if (ui == nullptr) return 1;
    editor::editorIdle(ui->window);
    if (ui->resetReleaseAt > 0 && monotonicSeconds() >= ui->resetReleaseAt) {
        ui->resetReleaseAt = 0;
        writePort(*ui, PortReset, 0.0f);
    }
    return 0;
}

constexpr LV2UI_Idle_Interface kIdle{&idle};

const void* extensionData(const char* uri) {
    if (uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0) return &kIdle;
    return nullptr;
}

constexpr LV2UI_Descriptor kDescriptor{kUiUri, &instantiate, &cleanup, &portEvent, &extensionData};

}  // namespace

}  // namespace orlavex::lv2

extern "C" __attribute__((visibility("default"))) const LV2UI_Descriptor* lv2ui_descriptor(
    uint32_t index) {
    return index == 0 ? &orlavex::lv2::kDescriptor : nullptr;
}
