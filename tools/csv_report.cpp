/*
 * Builds the CSV text in memory and returns it as strings; writing it out is left to the caller.
 * The header and the rows are produced by separate functions that agree only through the two
 * column tables and the field order in csvRow, so a column added, removed or moved in one has to
 * change in the other. The same platforms, in the same order, must stand behind the slugs, the
 * platform count and each result's verdicts.
 */
#include "csv_report.h"

#include <algorithm>

#include "json_report.h"
#include "text_encoding.h"

namespace scan {

namespace {

constexpr const char* kReadingColumns[] = {
    "kind",     "file",          "error",          "sample_rate",       "channels",
    "duration", "integrated",    "loudness_range", "true_peak",         "sample_peak",
    "plr",      "momentary_max", "short_term_max", "non_finite_samples"};
constexpr const char* kVerdictColumns[] = {
    "platform", "target", "ceiling",   "effective_ceiling", "gain_to_target", "tp_headroom",
    "tp_over",  "status", "tp_status", "on_target",         "pass",           "reasons"};

// An absent reading becomes an empty field, which keeps it distinct from a measured 0.
std::string number(const std::optional<float>& value) {
    return value ? numberText(static_cast<double>(*value)) : "";
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

}  // namespace

std::string csvHeader(const std::vector<std::string>& platformSlugs) {
    std::string out;
    for (const char* column : kReadingColumns)
        out += (out.empty() ? "" : ",") + std::string(column);
    // Slugs go in unquoted, so a comma or quote in one would break the header.
    for (const std::string& slug : platformSlugs) {
        for (const char* column : kVerdictColumns) out += "," + slug + "_" + column;
    }
    return out + "\n";
}

std::string csvRow(const ScanResult& result, std::size_t platformCount) {
    const bool album = !result.album.empty();
    std::string files;
    for (const std::string& f : result.album) files += (files.empty() ? "" : " + ") + f;
    std::string out = album ? "album," + csvField(files) : "file," + csvField(result.path);
    out += "," + csvField(result.error);
    const std::size_t columns = std::size(kVerdictColumns) * platformCount;
    if (!result.error.empty()) {
        // Kind, file and error are already written; one comma per remaining column keeps the row
        // as wide as the header. For two platforms that is 14 - 3 + 24 = 35 commas, giving 38
        // fields.
        out += std::string(std::size(kReadingColumns) - 3 + columns, ',');
        return out + "\n";
    }
    const Readings& r = result.readings;
    out += "," + std::to_string(r.sampleRate) + "," + std::to_string(r.channels);
    out += "," + numberText(r.duration);
    // Same order as kReadingColumns from "integrated" to "short_term_max".
    for (const auto* value : {&r.integrated, &r.range, &r.truePeak, &r.samplePeak, &r.plr,
                              &r.momentaryMax, &r.shortTermMax}) {
        out += "," + number(*value);
    }
    out += "," + std::to_string(r.nonFiniteSamples);
    for (const Verdict& v : result.verdicts) {
        std::string reasons;
        for (const std::string& reason : v.reasons)
            reasons += (reasons.empty() ? "" : "; ") + reason;
        out += "," + csvField(v.name) + "," + number(v.target) + "," + number(v.ceiling) + "," +
               number(v.effectiveCeiling) + "," + number(v.gainToTarget) + "," +
               number(v.tpHeadroom) + "," + boolean(v.tpOver) + "," + csvField(v.status) + "," +
               csvField(v.tpStatus) + "," + boolean(v.onTarget) + "," + boolean(v.pass) + "," +
               csvField(reasons);
    }
    return out + "\n";
}

std::string seriesCsv(const ScanResult& result) {
    const Series& s = result.series;
    std::string out = "time,momentary,short_term,true_peak\n";
    // The shortest series sets the row count, so no index runs past an end.
    const std::size_t rows = std::min({s.momentary.size(), s.shortTerm.size(), s.truePeak.size()});
    for (std::size_t b = 0; b < rows; ++b) {
        // With 0.1 s blocks and a 0.25 s file, the third row gives 0.25, not 0.3.
        const double end =
            std::min(static_cast<double>(b + 1) * s.blockSeconds, result.readings.duration);
        out += numberText(end) + "," + number(s.momentary[b]) + "," + number(s.shortTerm[b]) + "," +
               number(s.truePeak[b]) + "\n";
    }
    return out;
}

}  // namespace scan
