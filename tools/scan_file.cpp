#include "scan_file.h"

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>

#include "chunk_decode.h"
#include "sound_file.h"

namespace scan {

namespace {

// Duration of one gating block (ITU-R BS.1770-4: 100 ms hop of 400 ms blocks).
constexpr double kBlockSeconds = 0.1;

constexpr const char* kMeasuringStatus = "Measuring...";
constexpr const char* kTooShortStatus = "Too short to judge (under 3 s)";
constexpr const char* kSilentStatus = "Silent: nothing measured";
constexpr const char* kTooQuietStatus = "Too quiet to measure (below -70 LUFS)";

// A reading, or none where the plug-in shows "-inf".
std::optional<float> present(float value) {
    if (!(value > kShownAsMinusInfAtOrBelow)) return std::nullopt;
    return value;
}

// A reading as the host user sees it. Inside the output's range the
// normalized value gives it exactly; at a bound of the range the value may
// lie beyond it (a master louder than +5 LUFS), and the display text, which
// shows the plug-in's unlimited value to a tenth, gives it instead.
float outputValue(HostedMeter& meter, std::int32_t index) {
    const float normalized = meter.normalized(index);
    const float plain = meter.plain(index);
    if (normalized > 0.0f && normalized < 1.0f) return plain;
    const std::string text = meter.display(index);
    char* end = nullptr;
    const float shown = std::strtof(text.c_str(), &end);
    if (text.rfind("-inf", 0) == 0) return paramSpec(index).min;  // "-inf LUFS"
    if (end == text.c_str() || !std::isfinite(shown)) return plain;
    return shown;
}

std::optional<float> reading(HostedMeter& meter, std::int32_t index) {
    return present(outputValue(meter, index));
}

// A control's plain value. getParameter returns what the host set, before
// the plug-in snapped it to its steps (-16.3 for a Target taken as -16.5);
// the display text shows the value in force, to the tenth that both steps
// need.
float controlValue(HostedMeter& meter, std::int32_t index) {
    const std::string text = meter.display(index);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // The number may be followed by its unit ("-14.0 LUFS").
    if (text.empty() || end == text.c_str() || (*end != '\0' && *end != ' ') ||
        !std::isfinite(value)) {
        return meter.plain(index);
    }
    return value;
}

std::string formatted(const char* format, double value) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// An amount over a ceiling in dB, to the digit that shows it: one decimal,
// two below 0.1 dB (a true peak of -0.99 against -1.0 is over by 0.01).
std::string overAmount(double over) {
    if (over < 0.005) return "less than 0.01 dB";
    return formatted(over < 0.1 ? "%.2f dB" : "%.1f dB", over);
}

// A position in the file as h:mm:ss.fff.
std::string timeStamp(std::int64_t frame, int rate) {
    const std::int64_t ms = (frame * 1000 + rate / 2) / rate;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%" PRId64 ":%02d:%02d.%03d", ms / 3600000,
                  static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60),
                  static_cast<int>(ms % 1000));
    return buffer;
}

// The plug-in's Status line names what the platform does with the
// programme; its first words tell which way it goes.
bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

constexpr const char* kOnTargetStatus = "On target";
constexpr const char* kNotNormalizedStatus = "Not normalized: plays as is";

Verdict judge(HostedMeter& meter, int platform, const ScanRequest& request,
              const Readings& readings) {
    // Custom keeps the controls it finds: it starts from Spotify's.
    if (platform == kCustomPlatform) meter.setProgram(0);
    meter.setProgram(platform);
    // Moving Target or TP Ceiling keeps the platform, its tolerance and its
    // normalisation, as in the plug-in.
    if (request.target) meter.setPlain(ParamTarget, *request.target);
    if (request.ceiling) meter.setPlain(ParamCeiling, *request.ceiling);
    // A program change does not reset the measurement; one empty callback
    // publishes the outputs for the new platform.
    meter.emptyCallback();

    Verdict v;
    v.platform = platform;
    v.name = meter.programName(platform);
    v.target = controlValue(meter, ParamTarget);
    v.ceiling = controlValue(meter, ParamCeiling);
    v.status = meter.display(ParamStatus);
    v.tpStatus = meter.display(ParamTpStatus);
    const bool judged = v.status != kMeasuringStatus;
    if (judged) v.gainToTarget = outputValue(meter, ParamGainToTarget);
    v.effectiveCeiling = v.ceiling;
    if (readings.truePeak) {
        const ParamSpec& r = paramSpec(ParamTpHeadroom);
        v.tpHeadroom = outputValue(meter, ParamTpHeadroom);
        if (*v.tpHeadroom > r.min && *v.tpHeadroom < r.max) {
            v.effectiveCeiling = *readings.truePeak + *v.tpHeadroom;
            // The ceilings are whole tenths of a dB.
            v.effectiveCeiling = std::round(v.effectiveCeiling * 10.0f) / 10.0f;
        }
    }
    v.tpOver = meter.plain(ParamTpOver) > 0.5f;

    // The scan is finished, so "Measuring..." would not be true: the file is
    // too short to judge, or nothing in it reached the gate (digital
    // silence, or a signal below it).
    if (!judged) {
        const bool tooShort = readings.integrated || readings.duration < kValidFromSeconds;
        const bool silent = !readings.samplePeak;
        v.status = tooShort ? kTooShortStatus : silent ? kSilentStatus : kTooQuietStatus;
        v.reasons.push_back(tooShort ? "too short (under 3 s)"
                            : silent ? "silent: nothing measured"
                                     : "too quiet: nothing reached the -70 LUFS gate");
    }
    if (readings.nonFiniteSamples > 0) {
        const std::int64_t n = readings.nonFiniteSamples;
        v.reasons.push_back(
            std::to_string(n) + (n == 1 ? " non-finite sample" : " non-finite samples") +
            " (first at " + timeStamp(readings.firstNonFiniteFrame, readings.sampleRate) + ")");
    }
    v.onTarget = judged && (v.status == kOnTargetStatus || v.status == kNotNormalizedStatus);
    bool delivered = v.onTarget;
    if (judged && !v.onTarget && readings.integrated) {
        const std::string offBy = formatted("%.1f LU", std::fabs(*readings.integrated - v.target));
        const bool quieter = startsWith(v.status, "Plays ");
        const bool turned =
            startsWith(v.status, "Turned down ") || startsWith(v.status, "Turned up ");
        if (request.strict || !turned) {
            // Strictly every target; else a platform that only measures
            // (LU above or below target), or one that turns down only and
            // leaves a quiet master quieter than its target ("Plays ...").
            v.reasons.push_back(
                quieter && !request.strict
                    ? "plays " + formatted("%.1f dB", std::fabs(*readings.integrated - v.target)) +
                          " quieter than the target (not turned up)"
                    : "off target by " + offBy);
        } else {
            // Turned down or up to the target: delivered as intended, if
            // the peaks stay under the ceiling after the platform's gain.
            delivered = true;
            if (startsWith(v.status, "Turned up ") && readings.truePeak && v.gainToTarget &&
                readings.nonFiniteSamples == 0) {
                const double after = *readings.truePeak + *v.gainToTarget;
                if (after > v.ceiling) {
                    delivered = false;
                    v.reasons.push_back(formatted("turned up %.1f dB", *v.gainToTarget) +
                                        ", its true peak would be over the ceiling by " +
                                        overAmount(after - v.ceiling));
                }
            }
        }
    }
    if (v.tpOver && readings.nonFiniteSamples == 0) {
        const float over = readings.truePeak ? *readings.truePeak - v.effectiveCeiling : 0.0f;
        v.reasons.push_back(
            v.effectiveCeiling < v.ceiling
                ? formatted("over the loud-master ceiling of %.1f dBTP by ", v.effectiveCeiling) +
                      overAmount(over)
                : "over the ceiling by " + overAmount(over));
    }
    v.pass = delivered && !v.tpOver && readings.nonFiniteSamples == 0;
    if (!v.pass && v.reasons.empty()) v.reasons.push_back(v.status);
    return v;
}

float decibels(float linear) {
    return static_cast<float>(20.0 * std::log10(static_cast<double>(linear)));
}

// One programme measured through one instance: its files are fed in order,
// chunk by chunk. Every failure is kept as the result's error; after one the
// programme takes nothing more.
class ProgrammeScan {
  public:
    // `namesFiles`: errors name the file that is wrong (an album's).
    ProgrammeScan(const PluginLibrary& library, const ScanRequest& request, ScanProgress& progress,
                  bool namesFiles)
        : library_(library), request_(request), progress_(progress), namesFiles_(namesFiles) {}

    bool failed() const { return !result_.error.empty(); }

    void fail(const std::string& path, const std::string& why) {
        if (failed()) return;
        result_.error = namesFiles_ ? path + ": " + why : why;
    }
    // A failure of no one file (an exception).
    void failWith(const std::string& why) {
        if (!failed()) result_.error = why;
    }

    // Checks the next file against the programme (channels, rate, the first
    // file's rate); false, with the error kept, when it cannot be part of it.
    bool beginFile(const std::string& path, const SoundFile& sound) {
        if (failed()) return false;
        if (result_.path.empty()) result_.path = path;
        if (!sound.error().empty()) {
            fail(path, sound.error());
            return false;
        }
        const SF_INFO& info = sound.info();
        Readings& readings = result_.readings;
        if (info.channels > 2) {
            fail(path, std::to_string(info.channels) +
                           " channels; only mono and stereo files can be measured");
            return false;
        }
        // The plug-in ignores other rates, so the tool refuses them.
        const float rate = static_cast<float>(info.samplerate);
        if (!(rate > kSampleRateAbove && rate <= kSampleRateMax)) {
            fail(path,
                 "sample rate of " + std::to_string(info.samplerate) + " Hz is not supported");
            return false;
        }
        if (!meter_) {
            readings.sampleRate = info.samplerate;
            readings.channels = info.channels;
            progress_.sampleRate = info.samplerate;
            meter_ = std::make_unique<HostedMeter>(library_);
            meter_->setSampleRate(static_cast<float>(info.samplerate));
            if (request_.series && !meter_->hasBlockTruePeak()) {
                fail(path,
                     "this orlavex.so has no Block TP output, which --series "
                     "and --plot read (use the plug-in built with the tool)");
                return false;
            }
            // The plug-in's block length: the rate times 100 ms, rounded.
            blockLength_ = std::lround(static_cast<double>(info.samplerate) * kBlockSeconds);
        } else if (info.samplerate != readings.sampleRate) {
            fail(path, std::to_string(info.samplerate) + " Hz, but the album's first file has " +
                           std::to_string(readings.sampleRate) + " Hz");
            return false;
        }
        readings.channels = std::max(readings.channels, info.channels);
        if (const std::optional<std::int64_t> frames = sound.promisedFrames()) {
            progress_.framesTotal += *frames;
        }
        return true;
    }

    // Measures one decoded chunk (its buffers are only read: the plug-in
    // works in place and passes the audio through untouched).
    void feed(const Chunk& chunk) {
        Readings& readings = result_.readings;
        const std::size_t n = chunk.frames;
        float* left = const_cast<float*>(chunk.left.data());
        float* right = const_cast<float*>(chunk.right.data());
        samplePeak_ = std::max(samplePeak_, chunk.peak);
        if (chunk.nonFinite > 0) {
            if (readings.nonFiniteSamples == 0) {
                readings.firstNonFiniteFrame =
                    position_ + static_cast<std::int64_t>(chunk.firstNonFiniteFrame);
            }
            readings.nonFiniteSamples += static_cast<std::int64_t>(chunk.nonFinite);
        }
        if (!request_.series) {
            meter_->process(left, right, static_cast<std::int32_t>(n));
            position_ += static_cast<std::int64_t>(n);
        } else {
            // Callbacks end on block boundaries, so every 100 ms the outputs
            // show the loudness up to exactly that block, and Block TP the
            // true peak of that block in the one measurement.
            std::size_t done = 0;
            while (done < n) {
                const std::int64_t intoBlock = position_ % blockLength_;
                const std::size_t part = static_cast<std::size_t>(std::min<std::int64_t>(
                    blockLength_ - intoBlock, static_cast<std::int64_t>(n - done)));
                meter_->process(left + done, right + done, static_cast<std::int32_t>(part));
                done += part;
                position_ += static_cast<std::int64_t>(part);
                if (position_ % blockLength_ == 0) {
                    Series& s = result_.series;
                    s.momentary.push_back(reading(*meter_, ParamMomentary));
                    s.shortTerm.push_back(reading(*meter_, ParamShortTerm));
                    s.truePeak.push_back(reading(*meter_, ParamBlockTruePeak));
                }
            }
        }
        progress_.framesDone = position_;
    }

    // The readings and verdicts once every file is fed (or the error).
    ScanResult finish() {
        if (failed()) return std::move(result_);
        if (!meter_) {
            fail("", "nothing to scan");
            return std::move(result_);
        }
        try {
            measureEnd();
        } catch (const std::exception& e) {
            result_.error = e.what();
        }
        return std::move(result_);
    }

  private:
    void measureEnd() {
        Readings& readings = result_.readings;
        HostedMeter& meter = *meter_;
        readings.frames = position_;
        readings.duration = static_cast<double>(position_) / readings.sampleRate;

        // The last frames: the plug-in counts the true peak they hold and
        // publishes once more; the loudness keeps its last complete block.
        meter.endOfStream();
        readings.integrated = reading(meter, ParamIntegrated);
        readings.truePeak = reading(meter, ParamTruePeak);
        if (request_.series) {
            Series& s = result_.series;
            if (position_ % blockLength_ != 0) {
                s.momentary.push_back(reading(meter, ParamMomentary));
                s.shortTerm.push_back(reading(meter, ParamShortTerm));
                s.truePeak.push_back(reading(meter, ParamBlockTruePeak));
            }
            // The flush reads the last frames' interpolation against the
            // silence that follows them: what it adds to the true peak lies
            // after the last frame, in the last block. Every other peak is in
            // its own block, so the series' largest peak is the file's.
            std::optional<float> largest;
            for (const std::optional<float>& p : s.truePeak) {
                if (p && (!largest || *p > *largest)) largest = p;
            }
            if (!s.truePeak.empty() && readings.truePeak &&
                (!largest || *readings.truePeak > *largest)) {
                s.truePeak.back() = readings.truePeak;
            }
        }
        readings.momentaryMax = reading(meter, ParamMomentaryMax);
        readings.shortTermMax = reading(meter, ParamShortTermMax);
        if (readings.shortTermMax) readings.range = outputValue(meter, ParamRange);
        // The tool's own reading, with no floor: -80 dBFS noise reads -80.
        if (samplePeak_ > 0.0f) readings.samplePeak = decibels(samplePeak_);
        // PLR as the plug-in publishes it, none where it shows "--".
        const float plr = meter.plain(ParamPlr);
        if (plr > kRatioShownAsDashesAtOrBelow) readings.plr = plr;
        for (const int platform : request_.platforms) {
            result_.verdicts.push_back(judge(meter, platform, request_, readings));
        }
    }

    const PluginLibrary& library_;
    const ScanRequest& request_;
    ScanProgress& progress_;
    const bool namesFiles_;
    ScanResult result_;
    std::unique_ptr<HostedMeter> meter_;
    std::int64_t blockLength_ = 0;
    std::int64_t position_ = 0;
    float samplePeak_ = 0.0f;
};

// Feeds a file's chunks to a second programme on a thread of its own that
// lives for the whole scan, side by side with the caller's own feeding of
// the same chunks: an album measures while its files do. Both take the
// chunks from the file's decoder, each at its own pace; they meet once per
// file.
class SideFeeder {
  public:
    SideFeeder() : worker_([this] { run(); }) {}
    ~SideFeeder() {
        stop_.store(true, std::memory_order_relaxed);
        posted_.fetch_add(1, std::memory_order_release);
        posted_.notify_one();
        worker_.join();
    }
    SideFeeder(const SideFeeder&) = delete;
    SideFeeder& operator=(const SideFeeder&) = delete;

    // Starts feeding `programme` the chunks `decoder` gives its second
    // taker, to the end of the file; both must stay until wait().
    void start(ProgrammeScan& programme, AheadDecoder& decoder) {
        programme_ = &programme;
        decoder_ = &decoder;
        posted_.fetch_add(1, std::memory_order_release);
        posted_.notify_one();
    }
    // Waits for the file started last. An exception of the feeding thread
    // is thrown here.
    void wait() {
        const std::uint32_t target = posted_.load(std::memory_order_relaxed);
        std::uint32_t now = fed_.load(std::memory_order_acquire);
        while (now != target) now = waitForChange(fed_, now);
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

  private:
    static constexpr int kTaker = 1;
    void run() {
        std::uint32_t seen = 0;
        for (;;) {
            seen = waitForChange(posted_, seen);
            if (stop_.load(std::memory_order_relaxed)) return;
            try {
                for (;;) {
                    const Chunk& chunk = decoder_->next(kTaker);
                    if (chunk.frames == 0) break;
                    programme_->feed(chunk);
                    decoder_->release(kTaker);
                }
            } catch (...) {
                error_ = std::current_exception();
                decoder_->leave(kTaker);
            }
            fed_.store(seen, std::memory_order_release);
            fed_.notify_one();
        }
    }
    ProgrammeScan* programme_ = nullptr;
    AheadDecoder* decoder_ = nullptr;
    std::exception_ptr error_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> posted_{0};  // files handed over
    std::atomic<std::uint32_t> fed_{0};     // the last file fed, by its number
    std::thread worker_;
};

// Decodes one file and feeds it to `programme` and, unless null or failed,
// to `side` through `feeder`.
void feedFile(const std::string& path, const ScanRequest& request, ProgrammeScan& programme,
              ProgrammeScan* side, SideFeeder* feeder) {
    SoundFile sound(path);
    const bool mine = programme.beginFile(path, sound);
    const bool sides = side != nullptr && side->beginFile(path, sound);
    if (!mine && !sides) return;
    // Decoding runs chunks ahead on another thread while the plug-in
    // measures the current chunk (and the side's instance, on its own
    // thread, measures the same chunks as they come).
    AheadDecoder ahead(sound.handle(), sound.info(), request.mono, sides ? 2 : 1);
    if (sides) feeder->start(*side, ahead);
    // The side thread takes chunks until wait(): it is waited for even when
    // this thread's feeding throws, which leaves the rest of the file to it.
    std::exception_ptr error;
    try {
        if (mine) {
            for (;;) {
                const Chunk& current = ahead.next();
                if (current.frames == 0) break;
                programme.feed(current);
                ahead.release();
            }
        } else {
            ahead.leave(0);
        }
    } catch (...) {
        error = std::current_exception();
        ahead.leave(0);
    }
    if (sides) feeder->wait();
    if (error) std::rethrow_exception(error);
    ahead.join();
    const std::string endError = sound.endError(ahead.framesDecoded());
    if (endError.empty()) return;
    if (mine) programme.fail(path, endError);
    if (sides) side->fail(path, endError);
}

}  // namespace

ScanResult scanProgramme(const PluginLibrary& library, const std::vector<std::string>& paths,
                         const ScanRequest& request, ScanProgress& progress) {
    ProgrammeScan programme(library, request, progress, paths.size() > 1);
    try {
        for (const std::string& path : paths) {
            feedFile(path, request, programme, nullptr, nullptr);
            if (programme.failed()) break;
        }
    } catch (const std::exception& e) {
        programme.failWith(e.what());
    }
    ScanResult result = programme.finish();
    if (result.path.empty() && !paths.empty()) result.path = paths.front();
    if (paths.size() > 1) result.album = paths;
    return result;
}

ScanResult scanFilesAndAlbum(const PluginLibrary& library, const std::vector<AlbumFile>& files,
                             const ScanRequest& request,
                             const std::function<void(std::size_t, ScanResult)>& fileDone) {
    ScanRequest albumRequest = request;
    albumRequest.series = false;
    ScanProgress albumProgress;
    ProgrammeScan album(library, albumRequest, albumProgress, files.size() > 1);
    SideFeeder feeder;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const AlbumFile& file = files[i];
        *file.started = true;
        ProgrammeScan single(library, request, *file.progress, false);
        try {
            if (!file.inputError.empty()) {
                single.fail(file.path, file.inputError);
                // The album fails on it as a scan of the path would.
                SoundFile sound(file.path);
                album.beginFile(file.path, sound);
                album.fail(file.path, file.inputError);
            } else {
                feedFile(file.path, request, single, album.failed() ? nullptr : &album, &feeder);
            }
        } catch (const std::exception& e) {
            single.failWith(e.what());
            album.failWith(e.what());
        }
        ScanResult result = single.finish();
        result.path = file.path;
        fileDone(i, std::move(result));
    }
    ScanResult result = album.finish();
    if (result.path.empty() && !files.empty()) result.path = files.front().path;
    for (const AlbumFile& file : files) result.album.push_back(file.path);
    return result;
}

}  // namespace scan
