// Loading a VST 2 plug-in as a host does: dlopen, the VSTPluginMain entry
// point, and creating and closing instances through the AEffect alone.
#pragma once

#include <cstdint>
#include <string>

#include "aeffect.h"

namespace vsthost {

using EntryPoint = AEffect* (*)(audioMasterCallback);

// $ORLAVEX_PLUGIN when it is set and not empty, else `builtPath`.
std::string pluginPathOr(const char* builtPath);

// Why a file cannot be this process's plug-in, or "" when it may be: missing,
// not ELF, or of the other word size.
std::string elfMismatch(const std::string& path);

// The loaded library. The constructor throws std::runtime_error with a
// message that names the file and the reason when it cannot be loaded.
class PluginLibrary {
  public:
    explicit PluginLibrary(const std::string& path);
    // The library stays loaded until the process ends unless unload() was
    // called, as in most hosts.
    ~PluginLibrary() = default;
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& path() const { return path_; }
    EntryPoint entry() const { return entry_; }
    // A new instance; throws std::runtime_error when the entry point returns
    // null.
    AEffect* create(audioMasterCallback callback) const;
    // dlclose; true when it succeeded. No instance may outlive it.
    bool unload();

  private:
    std::string path_;
    void* handle_ = nullptr;
    EntryPoint entry_ = nullptr;
};

void closeEffect(AEffect* effect);
void setSampleRate(AEffect* effect, float rate);
// A host callback that answers every call with 0.
VstIntPtr silentHost(AEffect* effect, std::int32_t opcode, std::int32_t index, VstIntPtr value,
                     void* ptr, float opt);

}  // namespace vsthost
