/*
 * Checks a file's ELF header, loads it with dlopen and keeps its entry point, through which create
 * makes instances. The constructor either ends with a non-null entry point or throws with the
 * library released. Instances go through closeEffect before unload, since their callbacks belong
 * to the library.
 */
#include "plugin_library.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace vsthost {

namespace {

// ELF identification bytes (System V ABI): magic, then the class byte.
constexpr unsigned char kElfMagic[4] = {0x7f, 'E', 'L', 'F'};
constexpr int kElfClassOffset = 4;
constexpr unsigned char kElfClass32 = 1;
constexpr unsigned char kElfClass64 = 2;

}  // namespace

std::string pluginPathOr(const char* builtPath) {
    const char* env = std::getenv("ORLAVEX_PLUGIN");
    if (env != nullptr && *env != '\0') return env;
    return builtPath;
}

std::string elfMismatch(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return std::strerror(errno);
    // Five bytes, the magic and the class byte; a shorter file fails the size test below and is
    // reported as having no ELF header.
    unsigned char ident[kElfClassOffset + 1] = {};
    const std::size_t got = std::fread(ident, 1, sizeof ident, file);
    std::fclose(file);
    if (got < sizeof ident || std::memcmp(ident, kElfMagic, sizeof kElfMagic) != 0) {
        return "not a shared library (no ELF header)";
    }
    // This process's pointer size picks the class it can load: with 8-byte pointers that is 2, so
    // a file of class 1 gets the 32-bit message.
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
    // Runs before dlopen so that a wrong word size gets its own message instead of the loader's.
    const std::string mismatch = elfMismatch(path);
    if (!mismatch.empty()) throw std::runtime_error(path + ": " + mismatch);
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = dlerror();
        throw std::runtime_error(path + ": cannot load: " + (why != nullptr ? why : "?"));
    }
    void* symbol = dlsym(handle_, "VSTPluginMain");
    if (symbol == nullptr) {
        // The destructor never closes the handle, so it is released here before the throw.
        dlclose(handle_);
        handle_ = nullptr;
        throw std::runtime_error(path + ": not a VST 2 plug-in (no VSTPluginMain)");
    }
    entry_ = reinterpret_cast<EntryPoint>(symbol);
}

AEffect* PluginLibrary::create(audioMasterCallback callback) const {
    AEffect* effect = entry_(callback);
    if (effect == nullptr) throw std::runtime_error(path_ + ": VSTPluginMain returned null");
    return effect;
}

bool PluginLibrary::unload() {
    if (handle_ == nullptr) return true;
    const bool closed = dlclose(handle_) == 0;
    // Cleared even when dlclose fails: a second call then returns true without closing again, and
    // create must not be called any more.
    handle_ = nullptr;
    entry_ = nullptr;
    return closed;
}

void closeEffect(AEffect* effect) {
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void setSampleRate(AEffect* effect, float rate) {
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, rate);
}

VstIntPtr silentHost(AEffect*, std::int32_t, std::int32_t, VstIntPtr, void*, float) {
    return 0;
}

}  // namespace vsthost
