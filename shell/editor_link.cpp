/*
 * Connects the host's editor opcodes to an editor in a module of its own, looked for beside the
 * plugin's binary and loaded on first use. editorDispatch hands the module a source made of the
 * instance and two callbacks: one fills snapshots from the instance, the other turns the editor's
 * actions into parameter edits the host can follow. The module's path and function table are
 * shared by the whole process, while the open editor, its source and its size belong to an
 * instance. closeEditor must run before the instance goes, because the source points into it.
 */
#include "editor_link.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "../editor/old_symbols.h"
#include "../params/param_values.h"
#include "../params/platform_presets.h"
#include "../params/run_once.h"
#include "../report/status_handover.h"
#include "plugin_instance.h"

namespace orlavex {

namespace {

using display::ControlAction;
using display::ControlKind;
using display::DisplaySnapshot;

// Process-wide: where the module is and, once loaded, its table.
struct EditorModule {
    OnceFlag found;
    char path[PATH_MAX];
    bool present;
    OnceFlag loaded;
    const OrlavexEditorApi* api;
};
EditorModule module;  // zero-initialised, no constructor at load time

// Finds the binary that contains editorOffered and puts the module's name in place of its file
// name. Each early return leaves present false, so the editor is not offered.
void findModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&editorOffered), &info) == 0 || info.dli_fname == nullptr)
        return;
    const char* slash = std::strrchr(info.dli_fname, '/');
    // The slash is kept: "/a/b.so" has its last one at 2, so folder is 3 and "/a/" is copied.
    // Without a slash the module name stands alone.
    const size_t folder = slash != nullptr ? static_cast<size_t>(slash - info.dli_fname + 1) : 0;
    const size_t name = std::strlen(kEditorModuleName);
    if (folder + name + 1 > sizeof module.path) return;
    std::memcpy(module.path, info.dli_fname, folder);
    std::memcpy(module.path + folder, kEditorModuleName, name + 1);
    module.present = access(module.path, R_OK) == 0;
}

// Loading is tried once per process; a failure stays as a null table, which editorDispatch answers
// with 0.
const OrlavexEditorApi* editorApi() {
    if (!editorOffered()) return nullptr;
    runOnce(module.loaded, [] {
        // Never closed: X11, cairo and fontconfig keep process-wide state.
        void* handle = dlopen(module.path, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        const auto entry = reinterpret_cast<OrlavexEditorApiProc>(dlsym(handle, kEditorApiSymbol));
        const OrlavexEditorApi* api = entry != nullptr ? entry() : nullptr;
        // readSource writes a whole DisplaySnapshot into the module's memory, so a table with
        // another version or snapshot size is not used.
        if (api != nullptr && api->version == kEditorApiVersion &&
            api->snapshotSize == sizeof(DisplaySnapshot)) {
            module.api = api;
        }
    });
    return module.api;
}

float plain(const PluginInstance& instance, int32_t index) {
    return instance.params.plainValues[index].load();
}

// [editor thread]
void readSource(void* context, DisplaySnapshot* out) {
    readDisplaySnapshot(*static_cast<const PluginInstance*>(context), *out);
}

// One edit as the host sees the same change from its own view: the value
// set, announced with audioMasterAutomate between begin and end.
void editParameter(PluginInstance& instance, int32_t index, float plainValue) {
    const HostLink host = hostLinkOf(instance);
    const float normalized = normalizedFromPlain(index, plainValue);
    if (host.hostCallback != nullptr)
        host.hostCallback(host.effect, audioMasterBeginEdit, index, 0, nullptr, 0.0f);
    // Set between begin and end, so that whatever setParamValue announces itself also falls inside
    // the edit.
    setParamValue(instance.params, host, index, normalized);
    if (host.hostCallback != nullptr) {
        // Platform and the buttons are announced by setParamValue itself.
        if (index != ParamPlatform && index != ParamReset)
            host.hostCallback(host.effect, audioMasterAutomate, index, 0, nullptr, normalized);
        host.hostCallback(host.effect, audioMasterEndEdit, index, 0, nullptr, 0.0f);
    }
}

// [host GUI thread]
void actSource(void* context, const ControlAction* action) {
    PluginInstance& instance = *static_cast<PluginInstance*>(context);
    const float v = static_cast<float>(action->value);
    // The values come from the module: list choices are checked against their range before the
    // edit, and Pause takes anything but 0 as on.
    switch (action->kind) {
        case ControlKind::Platform:
            if (isPlatformIndex(action->value)) editParameter(instance, ParamPlatform, v);
            break;
        case ControlKind::Reset:
            // A release first, so the press counts whatever the host sent before.
            setParamValue(instance.params, hostLinkOf(instance), ParamReset, 0.0f);
            editParameter(instance, ParamReset, 1.0f);
            break;
        case ControlKind::Pause:
            editParameter(instance, ParamPause, v != 0.0f ? 1.0f : 0.0f);
            break;
        case ControlKind::Transport:
            if (action->value >= 0 && action->value < kTransportModeCount)
                editParameter(instance, ParamTransport, v);
            break;
        case ControlKind::HostUpdates:
            if (action->value >= 0 && action->value < kHostUpdatesModes)
                editParameter(instance, ParamHostUpdates, v);
            break;
        case ControlKind::None:
            break;
    }
}

}  // namespace

// The file search runs once, but DISPLAY is read on each call; unset or empty means no editor.
bool editorOffered() {
    runOnce(module.found, findModule);
    const char* display = std::getenv("DISPLAY");
    return module.present && display != nullptr && display[0] != '\0';
}

void readDisplaySnapshot(const PluginInstance& instance, DisplaySnapshot& s) {
    s.momentary = plain(instance, ParamMomentary);
    s.shortTerm = plain(instance, ParamShortTerm);
    s.integrated = plain(instance, ParamIntegrated);
    s.range = plain(instance, ParamRange);
    s.truePeak = plain(instance, ParamTruePeak);
    s.momentaryMax = plain(instance, ParamMomentaryMax);
    s.shortTermMax = plain(instance, ParamShortTermMax);
    s.seconds = plain(instance, ParamTime);
    s.gainToTarget = plain(instance, ParamGainToTarget);
    s.tpHeadroom = plain(instance, ParamTpHeadroom);
    s.plr = plain(instance, ParamPlr);
    s.psr = plain(instance, ParamPsr);
    s.tpOver = plain(instance, ParamTpOver) > kOnFrom ? 1 : 0;
    const int32_t p = instance.params.platformIndex.load(std::memory_order_relaxed);
    // An index out of range becomes 0, because s.platform also indexes platformPresets below.
    s.platform = isPlatformIndex(p) ? p : 0;
    s.target = plain(instance, ParamTarget);
    // The user's own ceiling stands while there is no true peak to count from. After that, a peak
    // of -3.0 with a headroom of 1.0 gives a ceiling in force of -2.0.
    s.ceiling = plain(instance, ParamCeiling);
    // The ceiling in force: TP Headroom counts from it, so it shows the
    // stricter loud-master ceiling while that rule applies.
    if (s.truePeak > kShownAsMinusInfAtOrBelow) s.ceiling = s.truePeak + s.tpHeadroom;
    s.tolerance = platformPresets[s.platform].tolerance;
    s.paused = plain(instance, ParamPause) >= kOnFrom ? 1 : 0;
    s.transport = static_cast<int32_t>(plain(instance, ParamTransport));
    s.hostUpdates = static_cast<int32_t>(plain(instance, ParamHostUpdates));
    s.historyCount = kHistoryPoints;
    for (int32_t i = 0; i < kHistoryPoints; ++i)
        s.history[i] = plain(instance, ParamHistoryFirst + i);
    char line[kStatusTextSize];
    // The result needs no check: a read overtaken at every attempt leaves an empty line.
    readStatusLine(instance.report.statusText, instance.report.statusFront, line);
    std::memcpy(s.status, line, sizeof line);
    readStatusLine(instance.report.peakStatusText, instance.report.peakStatusFront, line);
    std::memcpy(s.peakStatus, line, sizeof line);
}

VstIntPtr editorDispatch(PluginInstance& instance, int32_t opcode, void* ptr) {
    const OrlavexEditorApi* api = editorApi();
    if (api == nullptr) return 0;
    EditorLink& link = instance.editorLink;
    switch (opcode) {
        case effEditGetRect: {
            int32_t width = 0, height = 0;
            if (ptr == nullptr || !api->size(&width, &height)) return 0;
            // Kept in the instance, as the host gets a pointer to it and reads it after this call.
            // ERect takes top, left, bottom, right, so the height comes before the width.
            link.rect = ERect{0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
            *static_cast<ERect**>(ptr) = &link.rect;
            return 1;
        }
        case effEditOpen: {
            // X11 window ids are 29-bit numbers carried in the pointer.
            const auto parent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ptr));
            if (parent == 0) return 0;
            closeEditor(instance);  // a second open without a close
            // Filled before open, which gets its address, and stored in the link so that it
            // outlasts this call.
            link.source = OrlavexSnapshotSource{&instance, &readSource, &actSource};
            link.editor = api->open(&link.source, parent);
            return link.editor != nullptr ? 1 : 0;
        }
        case effEditClose:
            closeEditor(instance);
            return 1;
        case effEditIdle:
            if (link.editor != nullptr) api->idle(link.editor);
            return link.editor != nullptr ? 1 : 0;
        default:
            return 0;
    }
}

// Does nothing when no editor is open, so effClose can follow effEditClose. Clearing the pointer
// keeps a later effEditIdle from using the closed editor.
void closeEditor(PluginInstance& instance) {
    EditorLink& link = instance.editorLink;
    if (link.editor == nullptr || module.api == nullptr) return;
    module.api->close(link.editor);
    link.editor = nullptr;
}

}  // namespace orlavex
