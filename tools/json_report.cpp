#include "json_report.h"

#include <cmath>
#include <cstdio>

namespace scan {

namespace {

// Three decimals are finer than any reading's resolution; a missing or
// non-finite value is null, never a text in a number field.
std::string number(const std::optional<double>& value) {
    if (!value || !std::isfinite(*value)) return "null";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", *value);
    std::string text = buffer;
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    if (text == "-0") text = "0";
    return text;
}

std::string number(const std::optional<float>& value) {
    return value ? number(std::optional<double>(*value)) : "null";
}

const char* boolean(bool value) {
    return value ? "true" : "false";
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonReport(const ScanResult& result) {
    const Readings& r = result.readings;
    std::string out = "{\"file\":" + jsonString(result.path);
    out += ",\"sample_rate\":" + std::to_string(r.sampleRate);
    out += ",\"channels\":" + std::to_string(r.channels);
    out += ",\"duration\":" + number(std::optional<double>(r.duration));
    out += ",\"integrated\":" + number(r.integrated);
    out += ",\"loudness_range\":" + number(r.range);
    out += ",\"true_peak\":" + number(r.truePeak);
    out += ",\"momentary_max\":" + number(r.momentaryMax);
    out += ",\"short_term_max\":" + number(r.shortTermMax);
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
        out += std::string(",\"tp_over\":") + boolean(v.tpOver);
        out += ",\"status\":" + jsonString(v.status);
        out += ",\"tp_status\":" + jsonString(v.tpStatus);
        out += std::string(",\"on_target\":") + boolean(v.onTarget);
        out += std::string(",\"pass\":") + boolean(v.pass) + "}";
    }
    return out + "]}\n";
}

}  // namespace scan
