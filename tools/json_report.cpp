/*
 * Builds the report by joining strings in a fixed key order. jsonReport() writes the subject
 * first, then either the error alone or the readings followed by one object per verdict.
 * Fractional values pass through number(), which writes null where numberText() gives an empty
 * string, so a missing reading keeps its key; texts pass through jsonString().
 */
#include "json_report.h"

#include <cmath>
#include <cstdio>

#include "text_encoding.h"

namespace scan {

namespace {

// A missing or non-finite value is null, never a text in a number field.
std::string number(const std::optional<double>& value) {
    const std::string text = numberText(value);
    return text.empty() ? "null" : text;
}

std::string number(const std::optional<float>& value) {
    // Widening shows the float's rounding error, but three decimals hide it: -14.1f widens to
    // about -14.1000004 and is written as -14.1.
    return value ? number(std::optional<double>(*value)) : "null";
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

// "file":"a.wav" or, for an album, "album":["a.wav","b.wav"].
std::string subject(const ScanResult& result) {
    if (result.album.empty()) return "\"file\":" + jsonString(result.path);
    std::string out = "\"album\":[";
    for (std::size_t i = 0; i < result.album.size(); ++i) {
        out += (i > 0 ? "," : "") + jsonString(result.album[i]);
    }
    return out + "]";
}

}  // namespace

// Rounds to three decimals, then trims: -14.500 becomes -14.5, and 100.000 becomes "100." and then
// 100. The decimal point stops the loop, so zeros of the whole part stay.
std::string numberText(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", *value);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    // A small negative value such as -0.0004 rounds to "-0.000" and is trimmed to "-0"; the sign
    // is dropped so that zero has one spelling.
    if (text == "-0") text = "0";
    return text;
}

std::string jsonReport(const ScanResult& result) {
    // With an error set, the readings and verdicts are left out altogether, so a reader must look
    // for "error" before expecting the other keys.
    if (!result.error.empty()) {
        return "{" + subject(result) + ",\"error\":" + jsonString(result.error) + "}\n";
    }
    const Readings& r = result.readings;
    std::string out = "{" + subject(result);
    out += ",\"sample_rate\":" + std::to_string(r.sampleRate);
    out += ",\"channels\":" + std::to_string(r.channels);
    // A bare number would convert to either optional type and make the call ambiguous; naming the
    // type picks the overload, here and for the ceilings below.
    out += ",\"duration\":" + number(std::optional<double>(r.duration));
    out += ",\"integrated\":" + number(r.integrated);
    out += ",\"loudness_range\":" + number(r.range);
    out += ",\"true_peak\":" + number(r.truePeak);
    out += ",\"sample_peak\":" + number(r.samplePeak);
    out += ",\"plr\":" + number(r.plr);
    out += ",\"momentary_max\":" + number(r.momentaryMax);
    out += ",\"short_term_max\":" + number(r.shortTermMax);
    out += ",\"non_finite_samples\":" + std::to_string(r.nonFiniteSamples);
    out += ",\"verdicts\":[";
    for (std::size_t i = 0; i < result.verdicts.size(); ++i) {
        const Verdict& v = result.verdicts[i];
        if (i > 0) out += ",";
        out += "{\"platform\":" + jsonString(v.name);
        out += ",\"target\":" + number(std::optional<float>(v.target));
        out += ",\"ceiling\":" + number(std::optional<float>(v.ceiling));
        out += ",\"effective_ceiling\":" + number(std::optional<float>(v.effectiveCeiling));
        out += ",\"gain_to_target\":" + number(v.gainToTarget);
        out += ",\"tp_headroom\":" + number(v.tpHeadroom);
        // Two C strings cannot be joined with +, so the key is made a std::string first.
        out += std::string(",\"tp_over\":") + boolean(v.tpOver);
        out += ",\"status\":" + jsonString(v.status);
        out += ",\"tp_status\":" + jsonString(v.tpStatus);
        out += std::string(",\"on_target\":") + boolean(v.onTarget);
        out += std::string(",\"pass\":") + boolean(v.pass);
        out += ",\"reasons\":[";
        for (std::size_t k = 0; k < v.reasons.size(); ++k) {
            out += (k > 0 ? "," : "") + jsonString(v.reasons[k]);
        }
        out += "]}";
    }
    return out + "]}\n";
}

}  // namespace scan
