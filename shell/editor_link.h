// The plug-in's side of its editor: finds the editor module beside the
// plug-in, loads it when the host first asks for the editor, and hands it
// the instance's readings through the same lock-free paths the host's texts
// use (the atomic parameter values and the status lines' hand-over). The
// module brings X11 and cairo; the plug-in itself imports neither.
#pragma once

#include <cstdint>

#include "../editor/editor_api.h"
#include "../include/aeffect.h"

namespace orlavex {

struct PluginInstance;

// Per instance, [control]: the host's GUI thread opens, idles and closes.
struct EditorLink {
    ERect rect;    // handed to the host by effEditGetRect
    void* editor;  // the open editor, or null
    OrlavexSnapshotSource source;
};

// [control] True when the module lies beside the plug-in and a display is
// named (DISPLAY): the instance then says it has an editor. Looks once per
// process.
bool editorOffered();

// [control] effEditGetRect, effEditOpen, effEditClose and effEditIdle;
// 0 when there is no editor.
VstIntPtr editorDispatch(PluginInstance& instance, int32_t opcode, void* ptr);

// [control, never during audio] Closes an open editor (the instance goes).
void closeEditor(PluginInstance& instance);

// [any] The instance's readings as the editor shows them (the editor thread
// calls it through the source; tests call it directly).
void readDisplaySnapshot(const PluginInstance& instance, display::DisplaySnapshot& out);

}  // namespace orlavex
