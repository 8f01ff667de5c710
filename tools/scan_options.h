// Command line of orlavex-scan.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace scan {

enum class MonoMode { Dual, Left };

struct ScanOptions {
    // Comma-separated platform names or numbers, "all" or "list".
    std::string platform = "Spotify";
    std::optional<float> target;   // LUFS: Target moved on every platform judged
    std::optional<float> ceiling;  // dBTP: TP Ceiling moved on every platform judged
    bool json = false;
    bool csv = false;
    bool quiet = false;  // nothing on standard output
    bool check = false;
    bool strict = false;     // --check within tolerance of every target
    bool album = false;      // also measure the files as one programme
    bool recursive = false;  // folders: scan the audio files in them
    std::string plotPath;    // empty: no plot
    std::string seriesPath;  // empty: no series file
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

// Platform numbers that `list` selects among `names` (the plug-in's program
// names), in the order given and each once: comma-separated entries, each
// "all", a number 0..16, the name in any case, its dashed short form
// ("spotify-loud", "broadcast-ebu-r128") or a unique prefix of that form.
// Throws std::invalid_argument when an entry selects none or several.
std::vector<int> resolvePlatforms(const std::string& list, const std::vector<std::string>& names);

// True when `list` names "all" among its entries.
bool namesAllPlatforms(const std::string& list);

// Dashed lower-case short form of a platform name.
std::string platformSlug(const std::string& name);

// Path of the plot (or series file) of file number `position` (0-based) out
// of `count`: the given path for a single file, else "<stem>-<n><extension>".
std::string plotPathFor(const std::string& plotPath, std::size_t position, std::size_t count);

}  // namespace scan
