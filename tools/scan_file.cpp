#include "scan_file.h"

#include <sndfile.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace scan {

namespace {

// Frames decoded per libsndfile call: large reads keep decoding cheap.
constexpr sf_count_t kReadFrames = 1 << 16;
// Duration of one gating block (ITU-R BS.1770-4: 100 ms hop of 400 ms blocks).
constexpr double kBlockSeconds = 0.1;

// A reading, or none where the plug-in shows "-inf".
std::optional<float> reading(float value) {
    if (!(value > kShownAsMinusInfAtOrBelow)) return std::nullopt;
    return value;
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

std::string openError(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "is a directory";
    return "";
}

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ' ' || text.back() == '\n')) {
        text.pop_back();
    }
    return text;
}

// One decoded chunk, split into the two channels the plug-in takes.
struct Chunk {
    std::vector<float> interleaved;
    std::vector<float> left;
    std::vector<float> right;
    std::size_t frames = 0;
};

// Decodes the next chunk; 0 frames at the end of the file (or on an error,
// which sf_error reports afterwards). A mono file becomes dual mono, or
// left-only with silence on the right.
std::size_t decodeChunk(SNDFILE* file, int channelCount, MonoMode mono, Chunk& chunk) {
    const std::size_t channels = static_cast<std::size_t>(channelCount);
    chunk.interleaved.resize(static_cast<std::size_t>(kReadFrames) * channels);
    chunk.left.resize(static_cast<std::size_t>(kReadFrames));
    chunk.right.resize(static_cast<std::size_t>(kReadFrames));
    const sf_count_t got = sf_readf_float(file, chunk.interleaved.data(), kReadFrames);
    chunk.frames = got > 0 ? static_cast<std::size_t>(got) : 0;
    const float* in = chunk.interleaved.data();
    if (channels == 2) {
        for (std::size_t i = 0; i < chunk.frames; ++i) {
            chunk.left[i] = in[2 * i];
            chunk.right[i] = in[2 * i + 1];
        }
    } else {
        std::memcpy(chunk.left.data(), in, chunk.frames * sizeof(float));
        if (mono == MonoMode::Dual) {
            std::memcpy(chunk.right.data(), in, chunk.frames * sizeof(float));
        } else {
            std::memset(chunk.right.data(), 0, chunk.frames * sizeof(float));
        }
    }
    return chunk.frames;
}

// Decodes one chunk ahead on a thread of its own that lives for the whole
// file, so the plug-in never waits for a thread to start: ahead() hands over
// the chunk decoded meanwhile and starts on the next one.
class AheadDecoder {
  public:
    AheadDecoder(SNDFILE* file, int channels, MonoMode mono)
        : file_(file), channels_(channels), mono_(mono), worker_([this] { run(); }) {}
    ~AheadDecoder() {
        stop_ = true;
        request_.release();
        worker_.join();
    }
    AheadDecoder(const AheadDecoder&) = delete;
    AheadDecoder& operator=(const AheadDecoder&) = delete;

    // Starts decoding into the spare chunk.
    void start() { request_.release(); }
    // Waits for the chunk started last and swaps it with `current`.
    void finish(Chunk& current) {
        done_.acquire();
        std::swap(current, spare_);
    }

  private:
    void run() {
        for (;;) {
            request_.acquire();
            if (stop_) return;
            decodeChunk(file_, channels_, mono_, spare_);
            done_.release();
        }
    }
    SNDFILE* file_;
    int channels_;
    MonoMode mono_;
    Chunk spare_;
    std::atomic<bool> stop_{false};
    // Room for a pending start and the stop request together.
    std::counting_semaphore<2> request_{0};
    std::binary_semaphore done_{0};
    std::thread worker_;
};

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

Verdict judge(HostedMeter& meter, int platform, const ScanRequest& request) {
    const bool custom = platform == kCustomPlatform;
    if (custom) {
        // Custom keeps the controls it finds: start from the chosen platform
        // (or Spotify) and apply the custom target and ceiling on top.
        const bool overridesOne =
            (request.target || request.ceiling) && request.platforms.size() == 1;
        meter.setProgram(overridesOne ? request.basePlatform : 0);
    }
    meter.setProgram(platform);
    if (custom && request.target) meter.setPlain(ParamTarget, *request.target);
    if (custom && request.ceiling) meter.setPlain(ParamCeiling, *request.ceiling);
    // A program change does not reset the measurement; one empty callback
    // publishes the outputs for the new platform.
    meter.emptyCallback();

    Verdict v;
    v.platform = platform;
    v.name = meter.programName(platform);
    v.target = controlValue(meter, ParamTarget);
    v.ceiling = controlValue(meter, ParamCeiling);
    // A measurement is judged from kValidFromSeconds on, the plug-in's
    // validity rule. Time is published in whole seconds; rounding undoes the
    // rounding of its normalized value.
    const bool valid = std::round(meter.plain(ParamTime)) >= kValidFromSeconds &&
                       reading(meter.plain(ParamIntegrated)).has_value();
    if (valid) v.gainToTarget = meter.plain(ParamGainToTarget);
    const std::optional<float> peak = reading(meter.plain(ParamTruePeak));
    v.effectiveCeiling = v.ceiling;
    if (peak) {
        const ParamSpec& r = paramSpec(ParamTpHeadroom);
        v.tpHeadroom = meter.plain(ParamTpHeadroom);
        if (*v.tpHeadroom > r.min && *v.tpHeadroom < r.max) {
            v.effectiveCeiling = *peak + *v.tpHeadroom;
        }
    }
    v.tpOver = meter.plain(ParamTpOver) > 0.5f;
    v.status = meter.display(ParamStatus);
    v.tpStatus = meter.display(ParamTpStatus);
    v.onTarget = valid && (v.status == "On target" || v.status == "Not normalized: plays as is");
    v.pass = v.onTarget && !v.tpOver;
    return v;
}

}  // namespace

ScanResult scanFile(const PluginLibrary& library, const std::string& path,
                    const ScanRequest& request, ScanProgress& progress) {
    ScanResult result;
    result.path = path;
    try {
        result.error = openError(path);
        if (!result.error.empty()) return result;
        SF_INFO info{};
        std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
        if (!file) {
            result.error = trimmed(sf_strerror(nullptr));
            return result;
        }
        if (info.channels < 1 || info.channels > 2) {
            result.error = std::to_string(info.channels) +
                           " channels; only mono and stereo files can be measured";
            return result;
        }
        // The plug-in ignores other rates, so the tool refuses them.
        const float rate = static_cast<float>(info.samplerate);
        if (!(rate > kSampleRateAbove && rate <= kSampleRateMax)) {
            result.error =
                "sample rate of " + std::to_string(info.samplerate) + " Hz is not supported";
            return result;
        }
        Readings& readings = result.readings;
        readings.sampleRate = info.samplerate;
        readings.channels = info.channels;
        progress.sampleRate = info.samplerate;
        progress.framesTotal = info.frames > 0 ? info.frames : 0;

        HostedMeter meter(library);
        meter.setSampleRate(static_cast<float>(info.samplerate));
        // With a plot, a second instance is reset at every block so that its
        // True Peak output is the true peak of that block alone.
        std::unique_ptr<HostedMeter> probe;
        if (request.series) {
            probe = std::make_unique<HostedMeter>(library);
            probe->setSampleRate(static_cast<float>(info.samplerate));
        }
        // The plug-in's block length: the rate times 100 ms, rounded.
        const std::int64_t blockLength =
            std::lround(static_cast<double>(info.samplerate) * kBlockSeconds);
        std::vector<float> blockPeaks;

        // Decoding runs one chunk ahead on another thread while the plug-in
        // measures the current chunk.
        Chunk current;
        current.frames = decodeChunk(file.get(), info.channels, request.mono, current);
        AheadDecoder ahead(file.get(), info.channels, request.mono);
        std::int64_t position = 0;
        while (current.frames > 0) {
            ahead.start();
            const std::size_t n = current.frames;
            float* left = current.left.data();
            float* right = current.right.data();
            if (!request.series) {
                meter.process(left, right, static_cast<std::int32_t>(n));
                position += static_cast<std::int64_t>(n);
            } else {
                // Callbacks end on block boundaries, so every 100 ms the
                // outputs show the loudness up to exactly that block.
                std::size_t done = 0;
                while (done < n) {
                    const std::int64_t intoBlock = position % blockLength;
                    const std::size_t chunk = static_cast<std::size_t>(std::min<std::int64_t>(
                        blockLength - intoBlock, static_cast<std::int64_t>(n - done)));
                    if (intoBlock == 0) probe->setPlain(ParamReset, 1.0f);
                    meter.process(left + done, right + done, static_cast<std::int32_t>(chunk));
                    probe->process(left + done, right + done, static_cast<std::int32_t>(chunk));
                    done += chunk;
                    position += static_cast<std::int64_t>(chunk);
                    if (position % blockLength == 0) {
                        result.series.momentary.push_back(reading(meter.plain(ParamMomentary)));
                        result.series.shortTerm.push_back(reading(meter.plain(ParamShortTerm)));
                        blockPeaks.push_back(probe->plain(ParamTruePeak));
                    }
                }
            }
            progress.framesDone = position;
            ahead.finish(current);
        }
        if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
            result.error = "decoding failed: " + trimmed(sf_strerror(file.get()));
            return result;
        }
        readings.frames = position;
        readings.duration = static_cast<double>(position) / info.samplerate;

        for (const int platform : request.platforms) {
            result.verdicts.push_back(judge(meter, platform, request));
        }
        // The readings do not depend on the platform; read them after the
        // publishing pass, which also covers the frames after the last block.
        readings.integrated = reading(meter.plain(ParamIntegrated));
        readings.truePeak = reading(meter.plain(ParamTruePeak));
        readings.momentaryMax = reading(meter.plain(ParamMomentaryMax));
        readings.shortTermMax = reading(meter.plain(ParamShortTermMax));
        if (readings.shortTermMax) readings.range = meter.plain(ParamRange);

        if (request.series && !result.verdicts.empty()) {
            const float ceiling = result.verdicts.front().effectiveCeiling;
            for (std::size_t b = 0; b < blockPeaks.size(); ++b) {
                if (blockPeaks[b] > kShownAsMinusInfAtOrBelow && blockPeaks[b] > ceiling) {
                    result.series.overs.push_back(static_cast<double>(b) * kBlockSeconds);
                }
            }
        }
    } catch (const std::exception& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace scan
