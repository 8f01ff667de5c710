// Decodes audio files and streams them through a plug-in instance.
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
    // Moved Target and TP Ceiling, applied on top of every platform judged
    // (as a user moves them after choosing the platform).
    std::optional<float> target;
    std::optional<float> ceiling;
    MonoMode mono = MonoMode::Dual;
    bool series = false;  // sample the loudness every 100 ms (plot, series file)
    // Pass only within tolerance of every target (else: delivered as
    // intended, by each platform's normalisation).
    bool strict = false;
};

// Progress of one scan, read by the progress bar on another thread.
struct ScanProgress {
    std::atomic<std::int64_t> framesTotal{0};
    std::atomic<std::int64_t> framesDone{0};
    std::atomic<int> sampleRate{0};
};

// Scans `paths` as one programme, one after the other through one instance
// (a single file, or an album). Errors (missing, unreadable, truncated,
// too many channels, differing rates) come back in ScanResult::error; the
// function itself does not throw for them.
ScanResult scanProgramme(const PluginLibrary& library, const std::vector<std::string>& paths,
                         const ScanRequest& request, ScanProgress& progress);

}  // namespace scan
