// What a scan of one file finds: the plug-in's readings, the platforms'
// verdicts and, for the plot, the loudness every 100 ms.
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
    double duration = 0.0;              // seconds of audio in the file
    int sampleRate = 0;
    int channels = 0;
    std::int64_t frames = 0;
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
    std::string status;    // the plug-in's Status line
    std::string tpStatus;  // the plug-in's TP Status line
    bool onTarget = false;
    bool pass = false;  // on target and not over the ceiling
};

// Loudness every 100 ms, for the plot.
struct Series {
    double blockSeconds = 0.1;
    std::vector<std::optional<float>> momentary;
    std::vector<std::optional<float>> shortTerm;
    // Starting times (seconds) of the 100 ms blocks whose true peak is over
    // the plotted platform's ceiling.
    std::vector<double> overs;
};

struct ScanResult {
    std::string path;
    std::string error;  // non-empty: the file could not be scanned
    Readings readings;
    std::vector<Verdict> verdicts;
    Series series;
};

}  // namespace scan
