#include "host_transport.h"

#include <cstddef>
#include <cstring>

#include "../include/vst_time_info.h"

namespace orlavex {

HostTransport askHostTransport(const PluginInstance& instance) {
    const audioMasterCallback callback = instance.hostCallback;
    if (callback == nullptr) return HostTransport::None;
    AEffect* effect = const_cast<AEffect*>(&instance.effect);
    const VstIntPtr answer = callback(effect, audioMasterGetTime, 0, 0, nullptr, 0.0f);
    if (answer == 0) return HostTransport::None;
    // Read by bytes, so that a record the host did not align still reads
    // correctly.
    std::int32_t flags = 0;
    std::memcpy(&flags,
                reinterpret_cast<const unsigned char*>(answer) + offsetof(VstTimeInfo, flags),
                sizeof flags);
    return (flags & kVstTransportPlaying) != 0 ? HostTransport::Playing : HostTransport::Stopped;
}

}  // namespace orlavex
