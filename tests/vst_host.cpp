#include "vst_host.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace testhost {

std::string pluginPath() {
    const char* env = std::getenv("ORLAVEX_PLUGIN");
    if (env != nullptr && *env != '\0') return env;
    return ORLAVEX_PLUGIN_PATH;
}

EntryPoint entryPoint() {
    static EntryPoint entry = [] {
        void* handle = dlopen(pluginPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        void* symbol = dlsym(handle, "VSTPluginMain");
        if (symbol == nullptr) throw std::runtime_error("no VSTPluginMain");
        return reinterpret_cast<EntryPoint>(symbol);
    }();
    return entry;
}

Instance::Instance(bool withCallback) {
    effect_ = entryPoint()(withCallback ? &Instance::hostCallback : nullptr);
    if (effect_ == nullptr) throw std::runtime_error("VSTPluginMain returned null");
    effect_->user = this;
}

Instance::~Instance() {
    if (!closed_) effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr Instance::hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                 VstIntPtr value, void* ptr, float opt) {
    if (effect == nullptr || effect->user == nullptr) return 0;
    Instance& self = *static_cast<Instance*>(effect->user);
    const HostCall call{opcode, index, value, ptr == nullptr, opt};
    {
        std::lock_guard<std::mutex> lock(self.mutex_);
        self.calls_.push_back(call);
    }
    if (self.onCall) self.onCall(self, call);
    return 0;
}

VstIntPtr Instance::dispatch(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                             float opt) {
    const VstIntPtr result = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    if (opcode == effClose) closed_ = true;
    return result;
}

void Instance::set(std::int32_t index, float value) {
    effect_->setParameter(effect_, index, value);
}
float Instance::get(std::int32_t index) {
    return effect_->getParameter(effect_, index);
}

std::string Instance::display(std::int32_t index) {
    char buffer[64] = {};
    dispatch(effGetParamDisplay, index, 0, buffer);
    return buffer;
}
std::string Instance::name(std::int32_t index) {
    char buffer[64] = {};
    dispatch(effGetParamName, index, 0, buffer);
    return buffer;
}
std::string Instance::label(std::int32_t index) {
    char buffer[64] = {};
    dispatch(effGetParamLabel, index, 0, buffer);
    return buffer;
}
void Instance::setSampleRate(float rate) {
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void Instance::processReplacing(float* inL, float* inR, float* outL, float* outR,
                                std::int32_t frames) {
    float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    effect_->processReplacing(effect_, inputs, outputs, frames);
}

void Instance::processAccumulating(float* inL, float* inR, float* outL, float* outR,
                                   std::int32_t frames) {
    float* inputs[2] = {inL, inR};
    float* outputs[2] = {outL, outR};
    effect_->process(effect_, inputs, outputs, frames);
}

void Instance::feed(const std::vector<float>& left, const std::vector<float>& right,
                    std::int32_t blockSize) {
    std::vector<float> inL(static_cast<std::size_t>(blockSize)), inR(inL.size()), outL(inL.size()),
        outR(inL.size());
    const std::size_t total = left.size();
    for (std::size_t start = 0; start < total; start += static_cast<std::size_t>(blockSize)) {
        const std::size_t n = std::min(total - start, static_cast<std::size_t>(blockSize));
        std::copy(left.begin() + static_cast<std::ptrdiff_t>(start),
                  left.begin() + static_cast<std::ptrdiff_t>(start + n), inL.begin());
        std::copy(right.begin() + static_cast<std::ptrdiff_t>(start),
                  right.begin() + static_cast<std::ptrdiff_t>(start + n), inR.begin());
        processReplacing(inL.data(), inR.data(), outL.data(), outR.data(),
                         static_cast<std::int32_t>(n));
    }
}

void Instance::emptyCallback() {
    float l = 0, r = 0, ol = 0, orr = 0;
    processReplacing(&l, &r, &ol, &orr, 0);
}

std::vector<HostCall> Instance::calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}
void Instance::clearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}
std::vector<std::int32_t> Instance::automatedIndices() {
    std::vector<std::int32_t> indices;
    for (const HostCall& c : calls()) {
        if (c.opcode == audioMasterAutomate) indices.push_back(c.index);
    }
    return indices;
}

std::vector<float> sine(double frequency, double amplitude, double rate, double seconds,
                        double phase) {
    const std::size_t n = static_cast<std::size_t>(std::llround(rate * seconds));
    std::vector<float> out(n);
    const double twoPi = 6.283185307179586;
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(
            amplitude * std::sin(twoPi * frequency * static_cast<double>(i) / rate + phase));
    }
    return out;
}

std::vector<float> silence(double rate, double seconds) {
    return std::vector<float>(static_cast<std::size_t>(std::llround(rate * seconds)), 0.0f);
}

std::vector<float> concat(const std::vector<float>& a, const std::vector<float>& b) {
    std::vector<float> out(a);
    out.insert(out.end(), b.begin(), b.end());
    return out;
}

}  // namespace testhost
