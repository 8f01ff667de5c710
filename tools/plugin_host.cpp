#include "plugin_host.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace scan {

namespace {

// ELF identification bytes (System V ABI): magic, then the class byte.
constexpr unsigned char kElfMagic[4] = {0x7f, 'E', 'L', 'F'};
constexpr int kElfClassOffset = 4;
constexpr unsigned char kElfClass32 = 1;
constexpr unsigned char kElfClass64 = 2;

VstIntPtr hostCallback(AEffect*, std::int32_t, std::int32_t, VstIntPtr, void*, float) {
    return 0;
}

}  // namespace

PlainRange paramRange(std::int32_t index) {
    switch (index) {
        case ParamPlatform:
            return {0.0f, 16.0f};
        case ParamTarget:
            return {-30.0f, -5.0f};
        case ParamCeiling:
            return {-6.0f, 0.0f};
        case ParamMomentary:
        case ParamShortTerm:
        case ParamIntegrated:
        case ParamMomentaryMax:
        case ParamShortTermMax:
            return {-70.0f, 5.0f};
        case ParamRange:
            return {0.0f, 40.0f};
        case ParamTruePeak:
            return {-70.0f, 12.0f};
        case ParamTime:
            return {0.0f, 86400.0f};
        case ParamGainToTarget:
            return {-40.0f, 40.0f};
        case ParamTpHeadroom:
            return {-20.0f, 80.0f};
        case ParamStatus:
        case ParamTpStatus:
            return {0.0f, 1000.0f};
        default:
            return {0.0f, 1.0f};
    }
}

std::string elfMismatch(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::strerror(errno);
    unsigned char ident[kElfClassOffset + 1] = {};
    const std::size_t got = std::fread(ident, 1, sizeof ident, file);
    std::fclose(file);
    if (got < sizeof ident || std::memcmp(ident, kElfMagic, sizeof kElfMagic) != 0) {
        return "not a shared library (no ELF header)";
    }
    const unsigned char own = sizeof(void*) == 8 ? kElfClass64 : kElfClass32;
    if (ident[kElfClassOffset] == own) return "";
    if (ident[kElfClassOffset] == kElfClass32) {
        return "32-bit plug-in; use the 32-bit orlavex-scan";
    }
    if (ident[kElfClassOffset] == kElfClass64) {
        return "64-bit plug-in; use the 64-bit orlavex-scan";
    }
    return "unknown ELF class";
}

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    const std::string mismatch = elfMismatch(path);
    if (!mismatch.empty()) throw std::runtime_error(path + ": " + mismatch);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error(path + ": cannot load: " + (why != nullptr ? why : "?"));
    }
    void* symbol = dlsym(handle_, "VSTPluginMain");
    if (symbol == nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
        throw std::runtime_error(path + ": not a VST 2 plug-in (no VSTPluginMain)");
    }
    entry_ = reinterpret_cast<AEffect* (*)(audioMasterCallback)>(symbol);
}

// The library stays loaded until the process ends, as in most hosts: the
// plug-in links its C++ runtime statically, and unloading it would strand
// that runtime's process-wide allocations.
PluginLibrary::~PluginLibrary() = default;

AEffect* PluginLibrary::create() const {
    AEffect* effect = entry_(&hostCallback);
    if (effect == nullptr || effect->magic != kEffectMagic || effect->numInputs != 2 ||
        effect->numPrograms != kPlatformCount || effect->processReplacing == nullptr) {
        throw std::runtime_error(path_ + ": not the Orlavex plug-in (unexpected AEffect)");
    }
    return effect;
}

PluginInstance::PluginInstance(const PluginLibrary& library) : effect_(library.create()) {}

PluginInstance::~PluginInstance() {
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
}

void PluginInstance::setSampleRate(float rate) {
    effect_->dispatcher(effect_, effSetSampleRate, 0, 0, nullptr, rate);
}

void PluginInstance::process(float* left, float* right, std::int32_t frames) {
    float* channels[2] = {left, right};
    effect_->processReplacing(effect_, channels, channels, frames);
}

void PluginInstance::emptyCallback() {
    float left = 0.0f, right = 0.0f;
    process(&left, &right, 0);
}

void PluginInstance::setProgram(std::int32_t program) {
    effect_->dispatcher(effect_, effSetProgram, 0, program, nullptr, 0.0f);
}

std::string PluginInstance::programName(std::int32_t program) {
    char buffer[64] = {};
    effect_->dispatcher(effect_, effGetProgramNameIndexed, program, 0, buffer, 0.0f);
    return buffer;
}

void PluginInstance::setPlain(std::int32_t index, float plain) {
    const PlainRange r = paramRange(index);
    effect_->setParameter(effect_, index, (plain - r.min) / (r.max - r.min));
}

float PluginInstance::plain(std::int32_t index) {
    const PlainRange r = paramRange(index);
    return r.min + effect_->getParameter(effect_, index) * (r.max - r.min);
}

std::string PluginInstance::display(std::int32_t index) {
    char buffer[64] = {};
    effect_->dispatcher(effect_, effGetParamDisplay, index, 0, buffer, 0.0f);
    return buffer;
}

}  // namespace scan
