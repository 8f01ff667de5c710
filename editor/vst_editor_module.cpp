// The VST 2 edition's editor module: the window of editor_window.h behind
// the C table the plug-in looks up after dlopen.
#include "editor_api.h"
#include "editor_window.h"

namespace {

using namespace orlavex::editor;

// Edits go through the host's idle calls; a host that stops calling idle
// for a quarter second gets them from the editor's thread.
constexpr EditorOptions kVstOptions{250};

bool size(int32_t* width, int32_t* height) {
    return width != nullptr && height != nullptr && editorSize(width, height);
}

void* open(const OrlavexSnapshotSource* source, uint32_t parent) {
    return source != nullptr ? editorOpen(*source, parent, kVstOptions) : nullptr;
}

void idle(void* editor) {
    editorIdle(static_cast<EditorWindow*>(editor));
}

void close(void* editor) {
    editorClose(static_cast<EditorWindow*>(editor));
}

constexpr OrlavexEditorApi kApi{
    kEditorApiVersion, sizeof(orlavex::display::DisplaySnapshot), &size, &open, &idle, &close};

}  // namespace

extern "C" __attribute__((visibility("default"))) const OrlavexEditorApi* orlavexEditorApi(void) {
    return &kApi;
}
