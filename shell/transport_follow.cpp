#include "transport_follow.h"

#include <cstddef>
#include <cstring>

#include "../include/vst_time_info.h"

namespace orlavex {

namespace {

// How long Status says that the host has no transport.
constexpr double kNoticeSeconds = 3.0;

// The play state in the host's answer. Read by bytes, so that a record the
// host did not align still reads correctly.
bool reportsPlaying(VstIntPtr answer) {
    std::int32_t flags = 0;
    std::memcpy(&flags,
                reinterpret_cast<const unsigned char*>(answer) + offsetof(VstTimeInfo, flags),
                sizeof flags);
    return (flags & kVstTransportPlaying) != 0;
}

}  // namespace

TransportCall askTransport(PluginInstance& instance, TransportMode mode) {
    TransportState& t = instance.transport;
    const HostLink host = hostLinkOf(instance);
    const VstIntPtr answer =
        host.hostCallback != nullptr
            ? host.hostCallback(host.effect, audioMasterGetTime, 0, 0, nullptr, 0.0f)
            : 0;
    if (answer == 0) {
        t.known = false;
        if (!t.noticeGiven) {
            t.noticeGiven = true;
            const double frames = kNoticeSeconds * static_cast<double>(instance.meter.sampleRate);
            showNoTransportNotice(instance.report, static_cast<int64_t>(frames));
        }
        return {};
    }
    const bool playing = reportsPlaying(answer);
    TransportCall call;
    // A start is a change from not playing to playing; the first answer only
    // tells where the transport stands, and jumps while playing change
    // nothing.
    call.restart = t.known && !t.playing && playing;
    call.hold = mode == TransportMode::WhilePlaying && !playing;
    t.known = true;
    t.playing = playing;
    return call;
}

}  // namespace orlavex
