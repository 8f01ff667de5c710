// orlavex-scan: measures audio files through the Orlavex plug-in, loaded as a
// VST 2 host loads it, and says what delivery platforms would do with them.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "csv_report.h"
#include "folder_scan.h"
#include "json_report.h"
#include "plugin_host.h"
#include "scan_file.h"
#include "scan_options.h"
#include "sound_file.h"
#include "svg_plot.h"
#include "text_report.h"

namespace {

using namespace scan;

// These values are the tool's exit status as usageText() documents it, so scripts depend on the
// numbers. When several files give different outcomes, the highest of them is what run() returns.
constexpr int kExitOk = 0;
constexpr int kExitCheckFailed = 1;
constexpr int kExitTrouble = 2;
// Files longer than this get a progress bar (on a terminal).
constexpr double kProgressFromSeconds = 5.0;
// Serves as the time-out of the main thread's wait, so it sets how often the bar is redrawn while
// no file finishes.
constexpr auto kProgressPeriod = std::chrono::milliseconds(100);
// Width of the bar in characters, without its brackets.
constexpr int kBarWidth = 30;

// The tool's own messages go to standard error through this stream. The C
// library's `stderr` itself (a plain variable in glibc) is pointed at
// /dev/null while the tool runs, so that the notes libraries print there
// (mpg123's about an MP3's Xing header) stay off standard error: what
// changes a result, the tool says itself (a truncated or damaged file).
std::FILE* messages = stderr;

// Has to run before the plug-in or a decoder can print anything. `messages` took its copy of the
// old stream during static initialisation, so it still reaches the terminal afterwards. If
// /dev/null cannot be opened, `stderr` stays as it was and the run goes on.
void quietLibraries() {
    std::FILE* devNull = std::fopen("/dev/null", "we");
    if (devNull != nullptr) stderr = devNull;
}

// Returns a path given by the user unchecked, so a wrong one only shows when the library is
// loaded. Otherwise the first candidate that exists wins: next to the executable, then ../lib/vst
// beside its folder, then the build tree.
std::string findPlugin(const std::string& chosen) {
    if (!chosen.empty()) return chosen;
    std::vector<std::filesystem::path> candidates;
    // With an error code, read_symlink and exists report failure instead of throwing. Without a
    // readable /proc/self/exe only the build tree's path is tried.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        candidates.push_back(self.parent_path() / "orlavex.so");
        candidates.push_back(self.parent_path() / ".." / "lib" / "vst" / "orlavex.so");
    }
    candidates.emplace_back(ORLAVEX_BUILD_PLUGIN);
    std::string looked;
    for (const auto& candidate : candidates) {
        if (std::filesystem::exists(candidate, error)) return candidate.string();
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    throw std::runtime_error("cannot find orlavex.so (looked for " + looked +
                             "); name it with --plugin PATH");
}

// Asks a short-lived instance for its program names. The index in the returned vector is the
// platform number, and run() relies on that when it looks up names by the numbers in
// ScanRequest::platforms.
std::vector<std::string> platformNames(const PluginLibrary& library) {
    HostedMeter instance(library);
    std::vector<std::string> names;
    for (int i = 0; i < kPlatformCount; ++i) names.push_back(instance.programName(i));
    return names;
}

// State shared between the thread that scans a file and the main thread that reports it. The
// atomics make a Job immovable, so jobs are held through unique_ptr, which also keeps their
// addresses stable for the threads that point into them. `inputError` is set before the threads
// start and only read afterwards.
struct Job {
    ScanProgress progress;
    std::atomic<bool> started{false};
    bool done = false;       // guarded by the board's mutex
    std::string inputError;  // the input cannot be scanned at all
    ScanResult result;
};

// Standard output with its first write error kept: a report that did not
// reach its reader is a failure of the run.
class Output {
  public:
    explicit Output(bool quiet) : quiet_(quiet) {}
    void write(const std::string& text) {
        // After the first failure nothing more is written, so the errno kept is that of the
        // original cause. In quiet mode nothing is written at all, and so no error can arise.
        if (quiet_ || error_ != 0) return;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) error_ = errnoOr();
    }
    void flush() {
        if (quiet_ || error_ != 0) return;
        if (std::fflush(stdout) != 0) error_ = errnoOr();
    }
    // 0, or the errno of the first failed write.
    int error() {
        // Text may still sit in the C library's buffer, and a full disk or closed pipe may only
        // show when it is flushed. Asking for the error without this would miss it.
        flush();
        return error_;
    }

  private:
    // Falls back to EIO because 0 means "no error" in `error_`; a failure that left errno at 0
    // would otherwise be lost.
    static int errnoOr() { return errno != 0 ? errno : EIO; }
    bool quiet_;
    int error_ = 0;
};

// Writes `text` to the file at `path`; "" or the reason it failed.
std::string writeFile(const std::string& path, const std::string& text) {
    // Truncates an existing file of that name.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return systemErrorText(errno);
    // Cleared so that a value left by an earlier call is not taken for the reason of a short
    // write.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    // The close writes out what is still buffered, so it can fail although fwrite succeeded. The
    // file is closed in either case, but an earlier write error is the one kept.
    if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error == 0 ? "" : systemErrorText(error);
}

// Draws one line of progress over all files that are being scanned.
void drawProgress(const std::vector<std::unique_ptr<Job>>& jobs, std::size_t finished) {
    std::int64_t total = 0, done = 0;
    bool longFile = false;
    std::string name;
    for (const auto& job : jobs) {
        // Only files whose scan has begun count towards the sums, so the percentage can drop when
        // a further file starts.
        if (!job->started) continue;
        const std::int64_t frames = job->progress.framesTotal;
        const int rate = job->progress.sampleRate;
        total += frames;
        // Capped at the file's total, which keeps the fraction at 1 or below and the bar within
        // its width. A file whose length is not known yet has a total of 0 and adds nothing.
        done += std::min(job->progress.framesDone.load(), frames);
        if (rate > 0 && static_cast<double>(frames) / rate > kProgressFromSeconds) longFile = true;
        if (name.empty() && job->progress.framesDone < frames) name = job->result.path;
    }
    // One started file over the limit is enough to show the bar. The test for a positive total
    // also guards the division below.
    if (!longFile || total <= 0) return;
    const double fraction = static_cast<double>(done) / static_cast<double>(total);
    // Truncates, so the bar is full only when everything is done. With 1,440,000 of 5,760,000
    // frames at 48000 Hz (a file of 120 s) the fraction is 0.25, and 0.25 * 30 = 7.5 gives 7 '#'
    // and 23 '.', shown as 25%.
    const int filled = static_cast<int>(fraction * kBarWidth);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(kBarWidth, '.');
    // Returns to the first column and erases to the end of the line, so a shorter name leaves no
    // rest of a longer one behind.
    std::fprintf(messages, "\r\033[K[%s] %3d%%  %zu/%zu  %s", bar.c_str(),
                 static_cast<int>(fraction * 100.0), finished, jobs.size(), name.c_str());
    std::fflush(messages);
}

void clearProgress() {
    std::fputs("\r\033[K", messages);
    std::fflush(messages);
}

// Runs in a fixed order: options, plug-in, platforms, checks of the request, then the scanning
// threads, while this thread alone prints. Whatever is wrong with the command line is thus refused
// before any file is opened for scanning.
int run(int argc, char** argv) {
    quietLibraries();
    ScanOptions options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(messages,
                     "orlavex-scan: %s\nTry 'orlavex-scan --help' for more information.\n",
                     e.what());
        return kExitTrouble;
    }
    // Help and version are answered before the plug-in is looked for, so they work without one.
    // They come after parsing, so a bad option elsewhere on the line still wins.
    if (options.help) {
        std::fputs(usageText(), stdout);
        return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
    }
    if (options.version) {
        std::printf("orlavex-scan %s\n", ORLAVEX_VERSION);
        return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
    }

    std::unique_ptr<PluginLibrary> library;
    ScanRequest request;
    std::vector<std::string> names;
    try {
        library = std::make_unique<PluginLibrary>(findPlugin(options.pluginPath));
        names = platformNames(*library);
        // Handled here because resolvePlatforms() has no special case for "list". It needs no
        // input file, which is why the test for missing files comes later.
        if (options.platform == "list") {
            for (std::size_t i = 0; i < names.size(); ++i) {
                std::printf("%2zu  %-20s %s\n", i, names[i].c_str(),
                            platformSlug(names[i]).c_str());
            }
            return std::fflush(stdout) == 0 ? kExitOk : kExitTrouble;
        }
        request.platforms = resolvePlatforms(options.platform, names);
    } catch (const std::exception& e) {
        std::fprintf(messages, "orlavex-scan: %s\n", e.what());
        return kExitTrouble;
    }
    // Holds for --strict as well, which turns `check` on, and for a list that merely contains
    // "all" among other entries.
    if (options.check && namesAllPlatforms(options.platform)) {
        std::fprintf(messages,
                     "orlavex-scan: --check with --platform all: no file can meet all 17 "
                     "platforms' targets at once; name the platforms to check "
                     "(-p spotify,apple-music)\n");
        return kExitTrouble;
    }
    if (options.files.empty()) {
        std::fprintf(messages,
                     "orlavex-scan: no input file\n"
                     "Try 'orlavex-scan --help' for more information.\n");
        return kExitTrouble;
    }
    request.target = options.target;
    request.ceiling = options.ceiling;
    // The plug-in takes Target and TP Ceiling within their ranges and snaps
    // them to their steps (0.5 LU and 0.1 dB).
    auto outside = [](const char* option, float value, std::int32_t index) {
        const ParamSpec& spec = paramSpec(index);
        // Both bounds are allowed values. A NaN would count as inside here, but parseNumber() has
        // already refused anything that is not finite.
        if (!(value < spec.min || value > spec.max)) return false;
        std::fprintf(messages, "orlavex-scan: %s: %g is outside %g to %g %s\n", option, value,
                     static_cast<double>(spec.min), static_cast<double>(spec.max), spec.unit);
        return true;
    };
    if (options.target && outside("--target", *options.target, ParamTarget)) return kExitTrouble;
    if (options.ceiling && outside("--ceiling", *options.ceiling, ParamCeiling)) {
        return kExitTrouble;
    }
    auto noteSnap = [&](const char* option, float value, std::int32_t index) {
        const ParamSpec& spec = paramSpec(index);
        // Rounds to the nearest step counted from the minimum, halves upwards. With a step of 0.5,
        // a value 1.3 above the minimum gives floor(2.6 + 0.5) = 3 steps, so 1.5 above it. This is
        // for the note only: the request keeps the value as typed.
        const float snapped =
            spec.min + spec.step * std::floor((value - spec.min) / spec.step + 0.5f);
        // The margin keeps float rounding from triggering a note for a value that already lies on
        // a step, such as a tenth.
        if (std::fabs(snapped - value) > 1e-4f && !options.quiet) {
            std::fprintf(messages, "orlavex-scan: %s %g is taken as %.1f %s (steps of %g)\n",
                         option, value, snapped, spec.unit, spec.step);
        }
    };
    if (options.target) noteSnap("--target", *options.target, ParamTarget);
    if (options.ceiling) noteSnap("--ceiling", *options.ceiling, ParamCeiling);
    request.mono = options.mono;
    request.strict = options.strict;
    // The plot and the series file draw on the same samples, so either one turns sampling on.
    request.series = !options.plotPath.empty() || !options.seriesPath.empty();

    std::vector<std::unique_ptr<Job>> jobs;
    // A folder can expand to several inputs, so from here on jobs.size() is the number of files,
    // not options.files.size(). An input with an error still becomes a job and is reported in its
    // place. The vector must not change once the threads run, as they use it without a lock.
    for (Input& input : expandInputs(options.files, options.recursive)) {
        jobs.push_back(std::make_unique<Job>());
        jobs.back()->result.path = input.path;
        jobs.back()->inputError = input.error;
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
        for (;;) {
            // The atomic increment hands each index to exactly one worker. Every worker overshoots
            // the end once, and that is how it stops.
            const std::size_t index = next++;
            if (index >= jobs.size()) return;
            Job& job = *jobs[index];
            job.started = true;
            ScanResult result;
            if (job.inputError.empty()) {
                result = scanProgramme(*library, {job.result.path}, request, job.progress);
            } else {
                result.path = job.result.path;
                result.error = job.inputError;
            }
            {
                // The scan itself runs without the lock; only the hand-over takes it. Setting
                // `done` under the same lock as the result means that a reader who sees `done`
                // also sees the complete result.
                std::lock_guard<std::mutex> lock(mutex);
                job.result = std::move(result);
                job.done = true;
            }
            changed.notify_all();
        }
    };
    // With --album the files go one after the other, each measured on its
    // own and, on a second thread, as the album at the same time.
    ScanResult album;
    // Runs as the only thread in the pool, so --jobs has no effect with --album. The AlbumFile
    // entries point into the jobs, which stay alive until the pool has been joined.
    auto albumWorker = [&] {
        std::vector<AlbumFile> files;
        for (const auto& job : jobs) {
            files.push_back(
                AlbumFile{job->result.path, job->inputError, &job->progress, &job->started});
        }
        album = scanFilesAndAlbum(*library, files, request, [&](std::size_t index, ScanResult r) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                jobs[index]->result = std::move(r);
                jobs[index]->done = true;
            }
            changed.notify_all();
        });
    };
    std::vector<std::thread> pool;
    if (options.album) {
        pool.emplace_back(albumWorker);
    } else {
        // No more threads than files, as a surplus one would find nothing to do.
        const std::size_t threads = std::min(static_cast<std::size_t>(options.jobs), jobs.size());
        for (std::size_t t = 0; t < threads; ++t) pool.emplace_back(worker);
    }

    Output out(options.quiet);
    std::vector<std::string> slugs;
    for (const int p : request.platforms) {
        slugs.push_back(platformSlug(names[static_cast<std::size_t>(p)]));
    }
    // Written before the report loop so that it precedes every row. The slugs follow the order of
    // request.platforms, whose size is also passed to csvRow().
    if (options.csv) out.write(csvHeader(slugs));

    int status = kExitOk;
    std::size_t reported = 0;
    // One report in the chosen format; an error on standard error as well.
    auto report = [&](const ScanResult& result) {
        // The status only ever gets worse: trouble overrides a failed check, and a failed check is
        // recorded only while the status is still OK. A file that fails its check (1), then an
        // unreadable one (2), then another failed check end in 2.
        if (!result.error.empty()) {
            const std::string name = result.album.empty() ? result.path : "album";
            std::fprintf(messages, "orlavex-scan: %s: %s\n", name.c_str(), result.error.c_str());
            status = kExitTrouble;
        }
        if (options.json) {
            out.write(jsonReport(result));
        } else if (options.csv) {
            out.write(csvRow(result, request.platforms.size()));
        } else if (result.error.empty()) {
            if (reported > 0) out.write("\n");
            out.write(textReport(result, options.check));
            ++reported;
        }
        // Flushed after each report, so that a reader at the other end of a pipe gets a file's
        // result as soon as it is its turn.
        out.flush();
        if (options.check && result.error.empty() && status == kExitOk) {
            for (const Verdict& v : result.verdicts) {
                if (!v.pass) status = kExitCheckFailed;
            }
        }
    };
    auto writeOutput = [&](const std::string& pattern, std::size_t position, const char* what,
                           const std::string& text) {
        // Numbered by the input's position, not by the files written. If the second of three
        // inputs fails, plot.svg yields plot-1.svg and plot-3.svg.
        const std::string path = plotPathFor(pattern, position, jobs.size());
        const std::string error = writeFile(path, text);
        if (!error.empty()) {
            std::fprintf(messages, "orlavex-scan: %s: cannot write the %s: %s\n", path.c_str(),
                         what, error.c_str());
            status = kExitTrouble;
        }
    };

    const bool showProgress = isatty(STDERR_FILENO) == 1 && !options.quiet;
    bool progressShown = false;
    std::size_t printed = 0;
    while (printed < jobs.size()) {
        std::vector<std::size_t> ready;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // Waits for the first unreported file in particular, which keeps the reports in input
            // order. If file 3 finishes before file 1, its result is held back until 1 and 2 are
            // done, and then all that are ready in a row are taken together. The time-out lets the
            // bar move in the meantime.
            changed.wait_for(lock, kProgressPeriod, [&] { return jobs[printed]->done; });
            while (printed < jobs.size() && jobs[printed]->done) ready.push_back(printed++);
        }
        // Standard output may be the same terminal, so the bar has to go before a report is
        // printed.
        if (!ready.empty() && progressShown) {
            clearProgress();
            progressShown = false;
        }
        for (const std::size_t position : ready) {
            // Read without the lock, which is enough because a job's result is no longer written
            // once it is done.
            const ScanResult& result = jobs[position]->result;
            report(result);
            if (!result.error.empty()) continue;
            if (!options.plotPath.empty()) {
                writeOutput(options.plotPath, position, "plot", svgPlot(result));
            }
            if (!options.seriesPath.empty()) {
                writeOutput(options.seriesPath, position, "series", seriesCsv(result));
            }
        }
        if (showProgress && printed < jobs.size()) {
            drawProgress(jobs, printed);
            progressShown = true;
        }
    }
    if (progressShown) clearProgress();
    // The joins are also what makes `album` readable below: its thread assigns it without the
    // mutex, after the last file has been handed over.
    for (std::thread& t : pool) t.join();

    // The album is the files as given, one after the other through one
    // instance, as if they were played as one programme.
    if (options.album) report(album);

    // Comes after the last report, the album's included, because asking for the error flushes what
    // is left.
    if (const int error = out.error(); error != 0) {
        std::fprintf(messages, "orlavex-scan: standard output: write error: %s\n",
                     systemErrorText(error).c_str());
        status = kExitTrouble;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    return run(argc, argv);
}
