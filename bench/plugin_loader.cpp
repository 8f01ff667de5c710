#include "plugin_loader.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace benchhost {

AEffect* createEffect() {
    try {
        static const vsthost::PluginLibrary library(vsthost::pluginPathOr(ORLAVEX_PLUGIN_PATH));
        return library.create(&vsthost::silentHost);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
}

}  // namespace benchhost
