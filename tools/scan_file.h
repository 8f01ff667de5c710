// Decodes audio files and streams them through a plug-in instance.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// One input of an album scan: a file, its progress, and why it cannot be
// scanned when that is known before (an unreadable folder).
struct AlbumFile {
    std::string path;
    std::string inputError;
    ScanProgress* progress;
    std::atomic<bool>* started;  // set when the file's scan begins
};

// Scans each file on its own (as scanProgramme of that one file, each result
// handed to `fileDone` in order as soon as it is known) and, in the same
// pass, the files as one programme, which it returns: each decoded chunk is
// measured by the file's instance and, on a second thread at the same time,
// by the album's, so the album costs a second core rather than a second
// pass. (The album takes no series; it fails at its first file that fails.)
ScanResult scanFilesAndAlbum(const PluginLibrary& library, const std::vector<AlbumFile>& files,
                             const ScanRequest& request,
                             const std::function<void(std::size_t, ScanResult)>& fileDone);

}  // namespace scan
