/*
 * Runs the plug-in under lilv for the tests. One world with the bundle and one URI map serve the
 * whole process, while an Instance owns its lilv instance, a float per port and the buffer for
 * position events. The plug-in reads and writes those floats in place, so set() takes effect at
 * the next run() and get() returns what the last one left. sendPosition() queues events ahead of a
 * run, and run() empties the queue afterwards.
 */
#include "lv2_host.h"

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

namespace lv2host {

namespace {

// URID map for lilv's state API: each URI gets the next number.
struct UridMap {
    std::map<std::string, LV2_URID> ids;
    // The handle is this struct's own address, so the map must not be copied or moved; the static
    // in uridMap() keeps it in place.
    LV2_URID_Map map{this, [](LV2_URID_Map_Handle h, const char* uri) -> LV2_URID {
                         auto& ids = static_cast<UridMap*>(h)->ids;
                         auto it = ids.find(uri);
                         if (it != ids.end()) return it->second;
                         // LV2 reserves URID 0 for "no value", so the first URI gets 0 + 1 = 1 and
                         // the second 2.
                         const LV2_URID id = static_cast<LV2_URID>(ids.size() + 1);
                         ids.emplace(uri, id);
                         return id;
                     }};
};

UridMap& uridMap() {
    static UridMap m;
    return m;
}

struct Loaded {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    Loaded() {
        world = lilv_world_new();
        std::string path = bundlePath();
        // lilv takes a bundle's URI with a trailing slash; file names in the bundle resolve
        // against it.
        if (path.empty() || path.back() != '/') path += '/';
        LilvNode* bundle = lilv_new_file_uri(world, nullptr, path.c_str());
        lilv_world_load_bundle(world, bundle);
        lilv_node_free(bundle);
        LilvNode* uri = lilv_new_uri(world, kPluginUri);
        plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
        lilv_node_free(uri);
        if (plugin == nullptr)
            throw std::runtime_error("no plug-in " + std::string(kPluginUri) +
                                     " in the bundle at " + path);
    }
};

const Loaded& loaded() {
    // Built on the first call. If the constructor throws, the static stays uninitialized and the
    // next call tries again.
    static Loaded l;
    return l;
}

void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
    (void)type;
    if (size != sizeof(float)) return;
    static_cast<Instance*>(user)->set(symbol, *static_cast<const float*>(value));
}

}  // namespace

std::string bundlePath() {
    const char* env = std::getenv("ORLAVEX_LV2_BUNDLE");
    // A variable that is set but empty counts as unset.
    return (env != nullptr && *env != '\0') ? env : ORLAVEX_LV2_BUNDLE;
}

LilvWorld* world() {
    return loaded().world;
}

const LilvPlugin* plugin() {
    return loaded().plugin;
}

std::vector<PresetInfo> presets() {
    std::vector<PresetInfo> out;
    LilvNode* presetClass = lilv_new_uri(world(), "http://lv2plug.in/ns/ext/presets#Preset");
    LilvNode* label = lilv_new_uri(world(), "http://www.w3.org/2000/01/rdf-schema#label");
    LilvNodes* related = lilv_plugin_get_related(plugin(), presetClass);
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // lilv reads a preset's own data only on request, and the label looked up next may be part
        // of it.
        lilv_world_load_resource(world(), preset);
        LilvNode* name = lilv_world_get(world(), preset, label, nullptr);
        out.push_back({lilv_node_as_uri(preset), name != nullptr ? lilv_node_as_string(name) : ""});
        lilv_node_free(name);
    }
    lilv_nodes_free(related);
    lilv_node_free(label);
    lilv_node_free(presetClass);
    return out;
}

namespace {

constexpr std::size_t kSequenceWords = 512;

uint32_t positionPort() {
    LilvNode* s = lilv_new_string(world(), "position");
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin(), s);
    lilv_node_free(s);
    return port != nullptr ? lilv_port_get_index(plugin(), port) : UINT32_MAX;
}

LV2_URID urid(const char* uri) {
    return uridMap().map.map(uridMap().map.handle, uri);
}

// An empty sequence: the host's buffer as the plug-in finds it. No
// allocation: the real-time tests count the host's run too.
void clearSequence(std::vector<uint64_t>& words, LV2_URID sequenceType) {
    std::fill(words.begin(), words.end(), 0);
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(words.data());
    seq->atom.type = sequenceType;
    // An atom's size leaves out its own 8-byte header but counts the sequence body's unit and pad
    // fields, so an empty sequence has size 8, not 0.
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
}

}  // namespace

Instance::Instance(double rate, bool withUridMap) {
    const LilvPlugin* p = plugin();
    const uint32_t n = lilv_plugin_get_num_ports(p);
    controls_.assign(n, 0.0f);
    std::vector<float> defaults(n, 0.0f);
    // lilv writes NaN for a port without a default, so such an entry holds NaN until set() or the
    // plug-in writes it.
    lilv_plugin_get_port_ranges_float(p, nullptr, nullptr, defaults.data());
    for (uint32_t i = 0; i < n; ++i) controls_[i] = defaults[i];
    LV2_Feature mapFeature{LV2_URID__map, &uridMap().map};
    const LV2_Feature* features[] = {&mapFeature, nullptr};
    instance_ = lilv_plugin_instantiate(p, rate, withUridMap ? features : nullptr);
    // A refused rate ends here with nothing connected: set() and get() still work on the floats,
    // but run() needs ok() to be true.
    if (instance_ == nullptr) return;
    sequenceType_ = urid(LV2_ATOM__Sequence);
    sequence_.assign(kSequenceWords, 0);
    clearSequence(sequence_, sequenceType_);
    const uint32_t position = positionPort();
    // The plug-in keeps this address and those of the controls below, so neither vector may be
    // resized from here on.
    if (position != UINT32_MAX) lilv_instance_connect_port(instance_, position, sequence_.data());
    LilvNode* controlClass = lilv_new_uri(world(), LILV_URI_CONTROL_PORT);
    for (uint32_t i = 0; i < n; ++i) {
        if (lilv_port_is_a(p, lilv_plugin_get_port_by_index(p, i), controlClass)) {
            lilv_instance_connect_port(instance_, i, &controls_[i]);
        }
    }
    lilv_node_free(controlClass);
    lilv_instance_activate(instance_);
}

void Instance::reactivate() {
    lilv_instance_deactivate(instance_);
    lilv_instance_activate(instance_);
}

Instance::~Instance() {
    if (instance_ == nullptr) return;
    lilv_instance_deactivate(instance_);
    lilv_instance_free(instance_);
}

uint32_t Instance::index(const std::string& symbol) const {
    LilvNode* s = lilv_new_string(world(), symbol.c_str());
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin(), s);
    lilv_node_free(s);
    // Throwing makes a misspelt symbol fail the test instead of touching another port's value.
    if (port == nullptr) throw std::runtime_error("no port " + symbol);
    return lilv_port_get_index(plugin(), port);
}

void Instance::set(const std::string& symbol, float value) {
    controls_[index(symbol)] = value;
}

float Instance::get(const std::string& symbol) const {
    return controls_[index(symbol)];
}

void Instance::disconnect(const std::string& symbol) {
    // The float in controls_ stays, so get() then returns the last value it held.
    lilv_instance_connect_port(instance_, index(symbol), nullptr);
}

void Instance::run(float* inL, float* inR, float* outL, float* outR, uint32_t frames) {
    // Audio ports are connected anew for each run, as the buffers change; indexes 0 to 3 must be
    // left in, right in, left out and right out.
    lilv_instance_connect_port(instance_, 0, inL);
    lilv_instance_connect_port(instance_, 1, inR);
    lilv_instance_connect_port(instance_, 2, outL);
    lilv_instance_connect_port(instance_, 3, outR);
    lilv_instance_run(instance_, frames);
    // The host writes a fresh sequence for every run.
    clearSequence(sequence_, sequenceType_);
}

void Instance::sendPosition(float speed, int64_t frame, int64_t offset) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(sequence_.data());
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &uridMap().map);
    // Appends after what the sequence already holds.
    const uint32_t used = static_cast<uint32_t>(sizeof(LV2_Atom)) + seq->atom.size;
    auto* base = reinterpret_cast<uint8_t*>(sequence_.data());
    // After an empty sequence, used is 8 + 8 = 16, which leaves 4096 - 16 = 4080 bytes.
    lv2_atom_forge_set_buffer(&forge, base + used, sequence_.size() * sizeof(uint64_t) - used);
    // An event is its time stamp followed by its atom. Events are not sorted here, so several
    // calls before one run must come in order of rising offset.
    lv2_atom_forge_frame_time(&forge, offset);
    LV2_Atom_Forge_Frame frame_;
    lv2_atom_forge_object(&forge, &frame_, 0, urid(LV2_TIME__Position));
    lv2_atom_forge_key(&forge, urid(LV2_TIME__frame));
    lv2_atom_forge_long(&forge, frame);
    if (!std::isnan(speed)) {
        lv2_atom_forge_key(&forge, urid(LV2_TIME__speed));
        lv2_atom_forge_float(&forge, speed);
    }
    lv2_atom_forge_pop(&forge, &frame_);
    // The forge did not open the sequence, so its size is raised by hand. With a speed the event
    // takes 8 (time) + 16 (object) + 24 (frame) + 24 (speed, padded) = 72 bytes: an empty sequence
    // goes from 8 to 80, and the next event starts at byte 88.
    seq->atom.size += static_cast<uint32_t>(forge.offset);
}

void Instance::connectPosition(bool connected) {
    const uint32_t position = positionPort();
    if (position == UINT32_MAX) return;
    lilv_instance_connect_port(instance_, position, connected ? sequence_.data() : nullptr);
}

void Instance::feed(const std::vector<float>& left, const std::vector<float>& right,
                    uint32_t blockSize) {
    std::vector<float> l(blockSize), r(blockSize), ol(blockSize), orr(blockSize);
    for (std::size_t start = 0; start < left.size(); start += blockSize) {
        // The last block may be short: 1000 frames in blocks of 512 run as 512 and 488. The length
        // of `left` sets the count, so `right` must be at least as long.
        const std::size_t n = std::min<std::size_t>(blockSize, left.size() - start);
        std::copy_n(left.begin() + static_cast<std::ptrdiff_t>(start), n, l.begin());
        std::copy_n(right.begin() + static_cast<std::ptrdiff_t>(start), n, r.begin());
        run(l.data(), r.data(), ol.data(), orr.data(), static_cast<uint32_t>(n));
    }
}

bool Instance::applyPreset(const std::string& uri) {
    LilvNode* node = lilv_new_uri(world(), uri.c_str());
    lilv_world_load_resource(world(), node);
    LilvState* state = lilv_state_new_from_world(world(), &uridMap().map, node);
    lilv_node_free(node);
    if (state == nullptr) return false;
    // lilv hands each port value in the preset to setPortValue, which stores it through set();
    // ports the preset does not list keep their values.
    lilv_state_restore(state, instance_, setPortValue, this, 0, nullptr);
    lilv_state_free(state);
    return true;
}

}  // namespace lv2host
