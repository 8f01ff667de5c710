/*
 * Drives one plug-in instance through its AEffect, with the work of loading, closing and block
 * processing left to the vsthost helpers. The constructor obtains the effect from the entry point
 * and stores the Instance in the effect's user field, which is how the static host callback finds
 * its way back to the object. Calls from the plug-in are logged first, then passed to the test's
 * hooks. The destructor closes the effect unless the test has already dispatched effClose.
 */
#include "vst_host.h"

#include "audio_blocks.h"

namespace testhost {

std::string pluginPath() {
    return vsthost::pluginPathOr(ORLAVEX_PLUGIN_PATH);
}

EntryPoint entryPoint() {
    // Constructed on the first call and kept, so a change of the path after that has no effect.
    static const vsthost::PluginLibrary library(pluginPath());
    return library.entry();
}

Instance::Instance(bool withCallback) {
    const audioMasterCallback callback = withCallback ? &Instance::hostCallback : nullptr;
    effect_ = entryPoint()(callback);
    if (effect_ == nullptr) throw std::runtime_error("VSTPluginMain returned null");
    // Until this is set, hostCallback answers 0 and logs nothing, so calls made while the entry
    // point runs go unseen.
    effect_->user = this;
}

Instance::~Instance() {
    if (!closed_) vsthost::closeEffect(effect_);
}

VstIntPtr Instance::hostCallback(AEffect* effect, std::int32_t opcode, std::int32_t index,
                                 VstIntPtr value, void* ptr, float opt) {
    if (effect == nullptr || effect->user == nullptr) return 0;
    Instance& self = *static_cast<Instance*>(effect->user);
    // Only whether ptr was null is kept, not the pointer itself.
    const HostCall call{opcode, index, value, ptr == nullptr, opt};
    self.log_.record(call);
    if (self.onCall) self.onCall(self, call);
    return self.answer ? self.answer(call) : 0;
}

VstIntPtr Instance::dispatch(std::int32_t opcode, std::int32_t index, VstIntPtr value, void* ptr,
                             float opt) {
    const VstIntPtr result = effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    // Keeps the destructor from closing the effect a second time.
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
    // Zero-filled, so a plug-in that writes nothing gives an empty string.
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
    vsthost::processStereo(effect_, inL, inR, outL, outR, frames);
}

void Instance::processAccumulating(float* inL, float* inR, float* outL, float* outR,
                                   std::int32_t frames) {
    vsthost::processStereoAccumulating(effect_, inL, inR, outL, outR, frames);
}

void Instance::feed(const std::vector<float>& left, const std::vector<float>& right,
                    std::int32_t blockSize) {
    vsthost::feedBlocks(effect_, left.data(), right.data(), left.size(), blockSize);
}

void Instance::emptyCallback() {
    float l = 0, r = 0, ol = 0, orr = 0;
    processReplacing(&l, &r, &ol, &orr, 0);
}

}  // namespace testhost
