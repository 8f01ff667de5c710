// The meter's window on X11, shared by the VST 2 editor module and the LV2
// UI: a child of the host's window on its own xcb connection, painted with
// display/ by its own thread at a steady frame rate, whatever the host's
// idle calls do. The thread reads the readings through the source's `read`
// (lock-free on the plug-in's side) and never touches the audio thread's
// work. Edits from clicks are queued and carried out by `editorIdle` on the
// host's GUI thread.
#pragma once

#include <cstdint>

#include "editor_api.h"

namespace orlavex::editor {

inline constexpr int32_t kFramesPerSecond = 30;

struct EditorWindow;

struct EditorOptions {
    // When the host has not called editorIdle for this long, the window's
    // own thread carries out queued edits (a host that never idles still
    // gets them). 0: only editorIdle does.
    int32_t actWithoutIdleAfterMs;
};

// [host GUI thread] The window's size at the display's scale
// (ORLAVEX_UI_SCALE, else Xft.dpi, else 1); false without a display.
bool editorSize(int32_t* width, int32_t* height);

// [host GUI thread] Opens the window as a child of `parent` and starts its
// thread; null without a display or on failure. `source` must stay valid
// until editorClose.
EditorWindow* editorOpen(const OrlavexSnapshotSource& source, uint32_t parent,
                         EditorOptions options);

// [host GUI thread] Carries out queued edits.
void editorIdle(EditorWindow* window);

// [host GUI thread] Stops the thread, destroys the window. Null: nothing.
void editorClose(EditorWindow* window);

// [any] The X11 window id of the editor's own window (tests).
uint32_t editorWindowId(const EditorWindow* window);

// [any] Frames painted so far (tests and the benchmark note).
uint32_t editorFramesPainted(const EditorWindow* window);

}  // namespace orlavex::editor
