// Decodes one audio file and streams it through a plug-in instance.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plugin_host.h"
#include "scan_options.h"
#include "scan_result.h"

namespace scan {

struct ScanRequest {
    std::vector<int> platforms;  // platform numbers to judge against
    // Platform whose target and ceiling Custom starts from when a custom
    // target or ceiling is given for a single platform.
    int basePlatform = 0;
    std::optional<float> target;
    std::optional<float> ceiling;
    MonoMode mono = MonoMode::Dual;
    bool series = false;  // sample the loudness every 100 ms (for the plot)
};

// Progress of one file, read by the progress bar on another thread.
struct ScanProgress {
    std::atomic<std::int64_t> framesTotal{0};
    std::atomic<std::int64_t> framesDone{0};
    std::atomic<int> sampleRate{0};
};

// Scans `path`. Errors (missing, unreadable, too many channels) come back in
// ScanResult::error; the function itself does not throw for them.
ScanResult scanFile(const PluginLibrary& library, const std::string& path,
                    const ScanRequest& request, ScanProgress& progress);

}  // namespace scan
