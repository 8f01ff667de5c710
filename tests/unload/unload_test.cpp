// Loading and unloading the plug-in repeatedly, as hosts that scan plug-ins
// do, leaves nothing behind: every unload really takes the library out of the
// process (no unique symbol or nodelete flag pins it), and under
// AddressSanitizer, LeakSanitizer checks at exit that every load gave back
// what it took.
#include <dlfcn.h>

#include <cstdio>
#include <exception>

#include "aeffect.h"
#include "plugin_library.h"

int main() {
    try {
        for (int round = 0; round < 3; ++round) {
            vsthost::PluginLibrary library(ORLAVEX_PLUGIN_PATH);
            AEffect* effect = library.create(nullptr);
            char name[32] = {};
            effect->dispatcher(effect, effGetEffectName, 0, 0, name, 0.0f);
            vsthost::closeEffect(effect);
            if (!library.unload()) return 1;
            if (dlopen(ORLAVEX_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD) != nullptr) {
                std::fprintf(stderr, "the plug-in stays loaded after dlclose\n");
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
