// What a scan of one file (or of several files as one programme) finds: the
// plug-in's readings, the platforms' verdicts and, for the plot and the
// series, the loudness every 100 ms.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scan {

struct Readings {
    std::optional<float> integrated;    // LUFS
    std::optional<float> range;         // LU
    std::optional<float> truePeak;      // dBTP
    std::optional<float> momentaryMax;  // LUFS
    std::optional<float> shortTermMax;  // LUFS
    std::optional<float> samplePeak;    // dBFS, largest finite decoded sample of either channel
    std::optional<float> plr;           // LU, the plug-in's PLR: true peak minus integrated
    double duration = 0.0;              // seconds of audio in the file
    int sampleRate = 0;
    int channels = 0;
    std::int64_t frames = 0;
    // Samples that are not numbers or infinite (either channel), and the
    // frame of the first: the meter cannot measure them.
    std::int64_t nonFiniteSamples = 0;
    std::int64_t firstNonFiniteFrame = 0;
};

struct Verdict {
    int platform = 0;
    std::string name;
    float target = 0.0f;   // LUFS
    float ceiling = 0.0f;  // dBTP, the TP Ceiling control
    // The ceiling in force (stricter for a loud master on some platforms).
    float effectiveCeiling = 0.0f;
    std::optional<float> gainToTarget;  // dB; none before 3 s were measured
    std::optional<float> tpHeadroom;    // dB; none without a true peak
    bool tpOver = false;
    // The plug-in's Status line, or what the finished scan makes true in
    // place of its "Measuring...": too short, or silent.
    std::string status;
    std::string tpStatus;  // the plug-in's TP Status line
    bool onTarget = false;
    // Delivered as intended (or, strictly, on target) and not over the
    // ceiling, every sample measured.
    bool pass = false;
    std::vector<std::string> reasons;  // why it does not pass, in plain words
};

// Loudness every 100 ms, for the plot and the series file.
struct Series {
    double blockSeconds = 0.1;
    std::vector<std::optional<float>> momentary;
    std::vector<std::optional<float>> shortTerm;
    // True peak of each 100 ms block (dBTP); the last entry may be a
    // shorter block at the end of the file.
    std::vector<std::optional<float>> truePeak;
};

struct ScanResult {
    std::string path;                // the file, or the album's first file
    std::vector<std::string> album;  // for an album: its files in order
    std::string error;               // non-empty: the file could not be scanned
    Readings readings;
    std::vector<Verdict> verdicts;
    Series series;
};

}  // namespace scan
