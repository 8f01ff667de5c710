// The binary interface between a plug-in and the editor module it loads
// with dlopen: plain C types only, so the two may be built apart as long as
// kEditorApiVersion and the snapshot's size agree. Needs no window-system
// header.
#pragma once

#include <cstdint>

#include "../display/display_snapshot.h"

extern "C" {

// What the editor reads and where it sends the user's edits; owned by the
// plug-in, valid from open to close.
struct OrlavexSnapshotSource {
    void* context;
    // [editor thread] Fills `out` (zeroed by the caller) with the readings
    // as they stand. Must not block.
    void (*read)(void* context, orlavex::display::DisplaySnapshot* out);
    // [host GUI thread, in idle; or the editor thread when the host never
    // calls idle] Carries out one edit as a host edit.
    void (*act)(void* context, const orlavex::display::ControlAction* action);
};

inline constexpr uint32_t kEditorApiVersion = 1;

struct OrlavexEditorApi {
    uint32_t version;       // kEditorApiVersion
    uint32_t snapshotSize;  // sizeof(DisplaySnapshot)
    // [host GUI thread] Window size at the display's scale; false without a
    // display.
    bool (*size)(int32_t* width, int32_t* height);
    // [host GUI thread] Opens the editor as a child of the X11 window
    // `parent`; null when it cannot (no display, no such window).
    void* (*open)(const OrlavexSnapshotSource* source, uint32_t parent);
    // [host GUI thread] Delivers queued edits.
    void (*idle)(void* editor);
    // [host GUI thread] Closes the editor and stops its thread.
    void (*close)(void* editor);
};

// The module's one export.
const OrlavexEditorApi* orlavexEditorApi(void);
using OrlavexEditorApiProc = const OrlavexEditorApi* (*)(void);
}

// The module's file name, looked for beside the plug-in. Not a ".so" name,
// so that hosts scanning the plug-in folder do not try it as a plug-in.
inline constexpr const char* kEditorModuleName = "orlavex-editor.module";
inline constexpr const char* kEditorApiSymbol = "orlavexEditorApi";
