// Loading and unloading the plug-in repeatedly, as hosts that scan plug-ins
// do, leaves nothing behind: under AddressSanitizer, LeakSanitizer checks at
// exit that every load gave back what it took.
#include <dlfcn.h>

#include <cstdio>

#include "aeffect.h"

int main() {
    for (int round = 0; round < 3; ++round) {
        void* handle = dlopen(ORLAVEX_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            return 1;
        }
        using EntryPoint = AEffect* (*)(audioMasterCallback);
        auto entry = reinterpret_cast<EntryPoint>(dlsym(handle, "VSTPluginMain"));
        if (entry == nullptr) return 1;
        AEffect* effect = entry(nullptr);
        if (effect == nullptr) return 1;
        char name[32] = {};
        effect->dispatcher(effect, effGetEffectName, 0, 0, name, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        if (dlclose(handle) != 0) return 1;
    }
    return 0;
}
