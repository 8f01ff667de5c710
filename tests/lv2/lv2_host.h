// A minimal LV2 host for the tests, on Debian's lilv: loads the bundle from
// the build tree by its URI, instantiates the plug-in, connects every port
// to buffers of its own, runs audio and reads the output ports by symbol.
#pragma once

#include <lilv/lilv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lv2host {

// Folder of the bundle under test: $ORLAVEX_LV2_BUNDLE, else the build tree's.
std::string bundlePath();

// The plug-in's URI, as the bundle describes it.
inline constexpr const char* kPluginUri = "urn:kestrowyn:orlavex";

// The world with the bundle loaded (once per process), and the plug-in.
LilvWorld* world();
const LilvPlugin* plugin();

struct PresetInfo {
    std::string uri;
    std::string label;
};
// The plug-in's presets, in the order lilv lists them.
std::vector<PresetInfo> presets();

class Instance {
  public:
    // Instantiates at `rate` with the urid:map feature (unless `withUridMap`
    // is false) and activates; `ok()` is false when the plug-in refused the
    // rate.
    explicit Instance(double rate = 48000.0, bool withUridMap = true);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    // The plug-in's own descriptor, for calling it directly.
    const LV2_Descriptor* descriptor() const { return lilv_instance_get_descriptor(instance_); }

    // Control ports by symbol (inputs set, any port read).
    void set(const std::string& symbol, float value);
    float get(const std::string& symbol) const;
    // Disconnects a control port (the plug-in sees a null buffer).
    void disconnect(const std::string& symbol);
    // One run on these buffers (outputs may be the inputs: in place).
    void run(float* inL, float* inR, float* outL, float* outR, uint32_t frames);
    // A whole stereo signal in host blocks, on separate output buffers.
    void feed(const std::vector<float>& left, const std::vector<float>& right,
              uint32_t blockSize = 512);
    // Restores a preset's port values the way hosts do (lilv_state_restore).
    bool applyPreset(const std::string& uri);
    // A time:Position the next run() delivers on the position port, at frame
    // `offset` of the run: with time:speed and time:frame, or only time:frame
    // when `speed` is NaN.
    void sendPosition(float speed, int64_t frame, int64_t offset = 0);
    // Deactivates and activates again, as a host switching the plug-in off
    // and on.
    void reactivate();
    // Connects the position port (the default) or leaves it unconnected.
    void connectPosition(bool connected);

  private:
    uint32_t index(const std::string& symbol) const;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    // The position port's atom:Sequence, 8-byte words as LV2 wants it.
    std::vector<uint64_t> sequence_;
    uint32_t sequenceType_ = 0;
};

}  // namespace lv2host
