/*
 * Wraps one plug-in instance and turns method calls into calls through its AEffect. The
 * constructor checks the instance once, and later calls rely on that. Outputs are published in a
 * callback, so after a program or control change emptyCallback() must run before they are read.
 */
#include "plugin_host.h"

#include <stdexcept>

#include "audio_blocks.h"

namespace scan {

namespace {

AEffect* createOrlavex(const PluginLibrary& library) {
    AEffect* effect = library.create(&vsthost::silentHost);
    if (effect->magic != kEffectMagic || effect->numInputs != 2 ||
        effect->numPrograms != kPlatformCount || effect->processReplacing == nullptr) {
        throw std::runtime_error(library.path() + ": not the Orlavex plug-in (unexpected AEffect)");
    }
    return effect;
}

}  // namespace

HostedMeter::HostedMeter(const PluginLibrary& library) : effect_(createOrlavex(library)) {
    // The tool reads every value itself: the plug-in need not announce them.
    setPlain(ParamHostUpdates, static_cast<float>(HostUpdates::Off));
}

HostedMeter::~HostedMeter() {
    vsthost::closeEffect(effect_);
}

// Indexes start at zero, so a parameter numbered 20 exists only from a count of 21.
bool HostedMeter::hasBlockTruePeak() const {
    return effect_->numParams > ParamBlockTruePeak;
}

void HostedMeter::setSampleRate(float rate) {
    vsthost::setSampleRate(effect_, rate);
}

void HostedMeter::process(float* left, float* right, std::int32_t frames) {
    vsthost::processStereo(effect_, left, right, left, right, frames);
}

// The buffers hold one sample each, so the plug-in gets valid pointers even though no frame is
// processed.
void HostedMeter::emptyCallback() {
    float left = 0.0f, right = 0.0f;
    process(&left, &right, 0);
}

void HostedMeter::endOfStream() {
    // The stop must come first, because the callback after it publishes what the stop brings
    // about.
    effect_->dispatcher(effect_, effStopProcess, 0, 0, nullptr, 0.0f);
    emptyCallback();
}

float HostedMeter::normalized(std::int32_t index) {
    return effect_->getParameter(effect_, index);
}

void HostedMeter::setProgram(std::int32_t program) {
    effect_->dispatcher(effect_, effSetProgram, 0, program, nullptr, 0.0f);
}

// Asks by index, so the current program stays selected.
std::string HostedMeter::programName(std::int32_t program) {
    char buffer[64] = {};
    effect_->dispatcher(effect_, effGetProgramNameIndexed, program, 0, buffer, 0.0f);
    return buffer;
}

void HostedMeter::setPlain(std::int32_t index, float plain) {
    effect_->setParameter(effect_, index, normalizedFromPlain(index, plain));
}

// For a control this can be the value as set, not the step in force; display() shows the latter.
float HostedMeter::plain(std::int32_t index) {
    return plainFromNormalized(index, effect_->getParameter(effect_, index));
}

std::string HostedMeter::display(std::int32_t index) {
    char buffer[64] = {};
    effect_->dispatcher(effect_, effGetParamDisplay, index, 0, buffer, 0.0f);
    return buffer;
}

}  // namespace scan
