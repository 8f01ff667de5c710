/*
 * Loads the plug-in library and creates effects from it, each with a host callback that decides
 * what the plug-in can learn about the transport. Both creation routes pass through one function
 * that prints a load or creation error and aborts, so callers have no exception to handle. The
 * transport-following effects get a host that reports playback and then have their Transport
 * parameter set.
 */
#include "plugin_loader.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "orlavex_params.h"
#include "vst_time_info.h"

namespace benchhost {

namespace {

// A transport that plays throughout.
const VstTimeInfo playingTime = [] {
    VstTimeInfo t{};
    t.sampleRate = 48000.0;
    t.tempo = 120.0;
    t.flags = kVstTransportPlaying;
    return t;
}();

// Does nothing but tell the time.
VstIntPtr timeTellingHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    return opcode == audioMasterGetTime ? reinterpret_cast<VstIntPtr>(&playingTime) : 0;
}

AEffect* create(audioMasterCallback host) {
    try {
        // Loaded on the first call only and kept until the process exits, so later creations do
        // not pay for loading.
        static const vsthost::PluginLibrary library(vsthost::pluginPathOr(ORLAVEX_PLUGIN_PATH));
        return library.create(host);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::abort();
    }
}

}  // namespace

AEffect* createEffect() {
    return create(&vsthost::silentHost);
}

namespace {

AEffect* createFollowing(orlavex::TransportMode mode) {
    AEffect* effect = create(&timeTellingHost);
    effect->setParameter(
        effect, orlavex::ParamTransport,
        orlavex::normalizedFromPlain(orlavex::ParamTransport, static_cast<float>(mode)));
    return effect;
}

}  // namespace

AEffect* createResetOnPlayEffect() {
    return createFollowing(orlavex::TransportMode::ResetOnPlay);
}

AEffect* createWhilePlayingEffect() {
    return createFollowing(orlavex::TransportMode::WhilePlaying);
}

}  // namespace benchhost
