// Command line of orlavex-scan.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scan {

enum class MonoMode { Dual, Left };

struct ScanOptions {
    std::string platform = "Spotify";  // a platform name, its number, or "all"
    std::optional<float> target;       // LUFS, judged as the Custom platform
    std::optional<float> ceiling;      // dBTP, judged as the Custom platform
    bool json = false;
    bool check = false;
    std::string plotPath;  // empty: no plot
    int jobs = 1;
    MonoMode mono = MonoMode::Dual;
    std::string pluginPath;  // empty: next to the tool, then the build tree
    bool help = false;
    bool version = false;
    std::vector<std::string> files;
};

// Parses argv. Throws std::invalid_argument with a one-line message.
ScanOptions parseOptions(int argc, char** argv);

// The --help text.
const char* usageText();

// Platform numbers that `name` selects among `names` (the plug-in's program
// names): "all", a number 0..16, the name in any case, its dashed short form
// ("spotify-loud", "broadcast-ebu-r128") or a unique prefix of that form.
// Throws std::invalid_argument when it selects none or several.
std::vector<int> resolvePlatforms(const std::string& name, const std::vector<std::string>& names);

// Dashed lower-case short form of a platform name.
std::string platformSlug(const std::string& name);

// Path of the plot of file number `position` (0-based) out of `count`: the
// given path for a single file, else "<stem>-<n>.svg".
std::string plotPathFor(const std::string& plotPath, std::size_t position, std::size_t count);

}  // namespace scan
