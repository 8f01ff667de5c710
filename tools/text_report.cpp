/*
 * Writes the readings as aligned lines, then a block for each verdict in the given order. Missing
 * readings appear as -inf or -- in the same column width as numbers, so the report keeps its shape
 * for silent files.
 */
#include "text_report.h"

#include <cmath>
#include <cstdio>

namespace scan {

namespace {

// `value` with a one-decimal `format`; a value that rounds to zero there is
// written as +0, so that no line reads "-0.0" (a sine's PLR of -0.007 LU).
std::string formatted(const char* format, double value) {
    char buffer[64];
    // 0.05 is where one decimal stops rounding to zero: -0.04 prints as zero, -0.06 as -0.1.
    std::snprintf(buffer, sizeof buffer, format, std::fabs(value) < 0.05 ? 0.0 : value);
    return buffer;
}

// A reading with its unit, or "-inf" when nothing was measured.
std::string level(const std::optional<float>& value, const char* unit) {
    // Padded to six characters and a space, the width of the number format below.
    if (!value) return std::string("  -inf ") + unit;
    return formatted("%+6.1f ", *value) + unit;
}

std::string duration(double seconds) {
    // Rounding to tenths before splitting lets the carry reach the minutes: 59.96 s gives 600
    // tenths and reads 0:01:00.0. Adding 0.5 rounds correctly only for durations that are not
    // negative.
    const long tenths = static_cast<long>(seconds * 10.0 + 0.5);
    const long whole = tenths / 10;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld:%02ld.%ld", whole / 3600, (whole / 60) % 60,
                  whole % 60, tenths % 10);
    return buffer;
}

}  // namespace

std::string textReport(const ScanResult& result, bool markFailures) {
    const Readings& r = result.readings;
    std::string out;
    if (result.album.empty()) {
        out = result.path + "\n";
    } else {
        out = "Album of " + std::to_string(result.album.size()) + " files, in this order:\n";
        for (const std::string& file : result.album) out += "  " + file + "\n";
    }
    auto line = [&out](const char* name, const std::string& value) {
        // Longer lines would be cut at 127 characters, so this is for short values; paths and
        // verdict texts are appended directly.
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "  %-22s %s\n", name, value.c_str());
        out += buffer;
    };
    line("Integrated loudness", level(r.integrated, "LUFS"));
    line("Loudness range", r.range ? formatted("%6.1f LU", *r.range) : "    -- LU");
    line("True peak", level(r.truePeak, "dBTP"));
    line("Sample peak", level(r.samplePeak, "dBFS"));
    if (r.nonFiniteSamples > 0) {
        line("Non-finite samples", std::to_string(r.nonFiniteSamples) + " (not measured)");
    }
    line("PLR", r.plr ? formatted("%6.1f LU", *r.plr) : "    -- LU");
    line("Max momentary", level(r.momentaryMax, "LUFS"));
    line("Max short-term", level(r.shortTermMax, "LUFS"));
    line("Duration", duration(r.duration) + " (" + std::to_string(r.sampleRate) + " Hz, " +
                         (r.channels == 1 ? "mono)" : "stereo)"));
    for (const Verdict& v : result.verdicts) {
        std::string reasons;
        for (const std::string& reason : v.reasons)
            reasons += (reasons.empty() ? " " : ", ") + reason;
        // Prints the verdict's ceiling, whereas the chart marks overs against effectiveCeiling.
        // The reasons appear only behind the [FAIL] mark.
        out += "  " + v.name + formatted(" (target %.1f LUFS, ", v.target) +
               formatted("ceiling %.1f dBTP)", v.ceiling) +
               (markFailures && !v.pass ? " [FAIL]" + reasons : "") + "\n";
        out += "    " + v.status + "\n";
        out += "    " + v.tpStatus + "\n";
        out += "    Gain to target " +
               (v.gainToTarget ? formatted("%+.1f dB", *v.gainToTarget) : std::string("--")) + "\n";
    }
    return out;
}

}  // namespace scan
