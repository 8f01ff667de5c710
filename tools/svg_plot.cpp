#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orlavex_params.h"

namespace scan {

namespace {

constexpr double kWidth = 1040.0;
constexpr double kHeight = 520.0;
constexpr double kLeft = 72.0;
constexpr double kRight = 780.0;  // the legend sits to the right of the plot
constexpr double kTop = 48.0;
constexpr double kBottom = 460.0;
constexpr double kLoudnessGrid = 6.0;                // LU between horizontal grid lines
constexpr double kSpanLu = 60.0;                     // the deepest view below the top
constexpr double kFloorLufs = orlavex::kMeterFloor;  // the meters' "nothing measured"

std::string fmt(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
    return out;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceStep(double span, double count) {
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

std::string timeLabel(double seconds, bool clock) {
    if (!clock) return fmt("%g", seconds);
    const long s = std::lround(seconds);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
    return buffer;
}

}  // namespace

std::string svgPlot(const ScanResult& result) {
    const Series& series = result.series;
    const double blockSeconds = series.blockSeconds;
    const double duration = std::max(result.readings.duration, blockSeconds);
    const Verdict* verdict = result.verdicts.empty() ? nullptr : &result.verdicts.front();
    const std::optional<float>& integrated = result.readings.integrated;

    // Loudness axis: from a little above the loudest value down at most 60 LU.
    double highest = verdict ? verdict->target : -23.0;
    double lowest = highest;
    for (const auto* values : {&series.momentary, &series.shortTerm}) {
        for (const std::optional<float>& v : *values) {
            if (!v) continue;
            highest = std::max(highest, static_cast<double>(*v));
            lowest = std::min(lowest, static_cast<double>(*v));
        }
    }
    if (integrated) lowest = std::min(lowest, static_cast<double>(*integrated));
    const double yMax = std::ceil((highest + 2.0) / kLoudnessGrid) * kLoudnessGrid;
    const double yMin = std::max(
        {std::floor((lowest - 2.0) / kLoudnessGrid) * kLoudnessGrid, yMax - kSpanLu, kFloorLufs});
    auto x = [&](double seconds) { return kLeft + (kRight - kLeft) * seconds / duration; };
    auto y = [&](double lufs) {
        const double clamped = std::clamp(lufs, yMin, yMax);
        return kBottom - (kBottom - kTop) * (clamped - yMin) / (yMax - yMin);
    };

    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt("%g", kWidth) +
           "\" height=\"" + fmt("%g", kHeight) + "\" viewBox=\"0 0 " + fmt("%g", kWidth) + " " +
           fmt("%g", kHeight) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + fmt("%g", kLeft) + "\" y=\"28\" font-size=\"16\" font-weight=\"bold\">" +
           escaped(result.path) + "</text>\n";

    // Grid and axes.
    svg += "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
    for (double v = yMin; v <= yMax + 1e-9; v += kLoudnessGrid) {
        svg += "<line x1=\"" + fmt("%.1f", kLeft) + "\" x2=\"" + fmt("%.1f", kRight) + "\" y1=\"" +
               fmt("%.1f", y(v)) + "\" y2=\"" + fmt("%.1f", y(v)) + "\"/>\n";
    }
    const double step = niceStep(duration, 10.0);
    const bool clock = duration >= 120.0;
    // On the clock axis, steps that read well as minutes and seconds.
    double timeStep = step;
    if (clock) {
        for (const double s : {10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0}) {
            timeStep = s;
            if (s >= duration / 10.0) break;
        }
        if (timeStep < duration / 10.0) timeStep = 3600.0 * std::ceil(duration / 36000.0);
    }
    for (double t = 0; t <= duration + 1e-9; t += timeStep) {
        svg += "<line x1=\"" + fmt("%.1f", x(t)) + "\" x2=\"" + fmt("%.1f", x(t)) + "\" y1=\"" +
               fmt("%.1f", kTop) + "\" y2=\"" + fmt("%.1f", kBottom) + "\"/>\n";
    }
    svg += "</g>\n<g fill=\"#333333\">\n";
    for (double v = yMin; v <= yMax + 1e-9; v += kLoudnessGrid) {
        svg += "<text x=\"" + fmt("%.1f", kLeft - 8) + "\" y=\"" + fmt("%.1f", y(v) + 4) +
               "\" text-anchor=\"end\">" + fmt("%g", v) + "</text>\n";
    }
    for (double t = 0; t <= duration + 1e-9; t += timeStep) {
        svg += "<text x=\"" + fmt("%.1f", x(t)) + "\" y=\"" + fmt("%.1f", kBottom + 20) +
               "\" text-anchor=\"middle\">" + timeLabel(t, clock) + "</text>\n";
    }
    svg += "<text x=\"" + fmt("%.1f", (kLeft + kRight) / 2) + "\" y=\"" +
           fmt("%.1f", kBottom + 45) + "\" text-anchor=\"middle\">" +
           (clock ? "Time (min:s)" : "Time (s)") + "</text>\n";
    svg += "<text transform=\"translate(20 " + fmt("%.1f", (kTop + kBottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">Loudness (LUFS)</text>\n</g>\n";
    svg += "<rect x=\"" + fmt("%.1f", kLeft) + "\" y=\"" + fmt("%.1f", kTop) + "\" width=\"" +
           fmt("%.1f", kRight - kLeft) + "\" height=\"" + fmt("%.1f", kBottom - kTop) +
           "\" fill=\"none\" stroke=\"#555555\"/>\n";

    // True-peak overs: runs of over blocks as red bands.
    for (std::size_t i = 0; i < series.overs.size();) {
        std::size_t j = i;
        while (j + 1 < series.overs.size() &&
               series.overs[j + 1] - series.overs[j] < blockSeconds * 1.5) {
            ++j;
        }
        const double x0 = x(series.overs[i]);
        const double x1 = std::max(x(series.overs[j] + blockSeconds), x0 + 2.0);
        svg += "<rect x=\"" + fmt("%.1f", x0) + "\" y=\"" + fmt("%.1f", kTop) + "\" width=\"" +
               fmt("%.1f", x1 - x0) + "\" height=\"" + fmt("%.1f", kBottom - kTop) +
               "\" fill=\"#e53935\" fill-opacity=\"0.15\"/>\n";
        svg += "<rect x=\"" + fmt("%.1f", x0) + "\" y=\"" + fmt("%.1f", kTop) + "\" width=\"" +
               fmt("%.1f", x1 - x0) + "\" height=\"8\" fill=\"#e53935\"/>\n";
        i = j + 1;
    }

    // The two loudness curves; gaps where nothing was measured yet.
    auto curve = [&](const std::vector<std::optional<float>>& values, const char* colour,
                     double width) {
        std::string d;
        bool open = false;
        for (std::size_t b = 0; b < values.size(); ++b) {
            if (!values[b]) {
                open = false;
                continue;
            }
            const double t = static_cast<double>(b + 1) * blockSeconds;
            d += (open ? "L" : "M") + fmt("%.1f", x(t)) + "," + fmt("%.1f", y(*values[b]));
            open = true;
        }
        return "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
               fmt("%g", width) + "\" stroke-linejoin=\"round\"/>\n";
    };
    svg += curve(series.momentary, "#90caf9", 1.2);
    svg += curve(series.shortTerm, "#1565c0", 2.2);

    // Target and integrated loudness.
    if (verdict) {
        svg += "<line x1=\"" + fmt("%.1f", kLeft) + "\" x2=\"" + fmt("%.1f", kRight) + "\" y1=\"" +
               fmt("%.1f", y(verdict->target)) + "\" y2=\"" + fmt("%.1f", y(verdict->target)) +
               "\" stroke=\"#2e7d32\" stroke-width=\"2\" stroke-dasharray=\"8 5\"/>\n";
    }
    if (integrated) {
        svg += "<line x1=\"" + fmt("%.1f", kLeft) + "\" x2=\"" + fmt("%.1f", kRight) + "\" y1=\"" +
               fmt("%.1f", y(*integrated)) + "\" y2=\"" + fmt("%.1f", y(*integrated)) +
               "\" stroke=\"#ef6c00\" stroke-width=\"2\"/>\n";
    }

    // Legend.
    const double lx = kRight + 20;
    double ly = kTop + 10;
    auto entry = [&](const std::string& swatch, const std::string& text) {
        svg += swatch;
        svg += "<text x=\"" + fmt("%.1f", lx + 34) + "\" y=\"" + fmt("%.1f", ly + 4) + "\">" +
               escaped(text) + "</text>\n";
        ly += 24;
    };
    auto lineSwatch = [&](const char* colour, double width, const char* dash) {
        return "<line x1=\"" + fmt("%.1f", lx) + "\" x2=\"" + fmt("%.1f", lx + 26) + "\" y1=\"" +
               fmt("%.1f", ly) + "\" y2=\"" + fmt("%.1f", ly) + "\" stroke=\"" + colour +
               "\" stroke-width=\"" + fmt("%g", width) + "\"" +
               (dash[0] != '\0' ? std::string(" stroke-dasharray=\"") + dash + "\"" : "") + "/>\n";
    };
    entry(lineSwatch("#90caf9", 2, ""), "Momentary");
    entry(lineSwatch("#1565c0", 2.5, ""), "Short-term");
    if (verdict) {
        entry(lineSwatch("#2e7d32", 2, "8 5"), fmt("Target %.1f LUFS", verdict->target));
    }
    entry(lineSwatch("#ef6c00", 2, ""),
          integrated ? fmt("Integrated %.1f LUFS", *integrated) : "Integrated -inf");
    if (verdict) {
        entry("<rect x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly - 6) +
                  "\" width=\"26\" height=\"12\" fill=\"#e53935\" fill-opacity=\"0.6\"/>\n",
              fmt("True peak over %.1f dBTP", verdict->effectiveCeiling));
        ly += 8;
        svg += "<text x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly) +
               "\" fill=\"#555555\">" + escaped(verdict->name) + "</text>\n";
        ly += 20;
        svg += "<text x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly) +
               "\" fill=\"#555555\">" + escaped(verdict->status) + "</text>\n";
        ly += 20;
        svg += "<text x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly) +
               "\" fill=\"#555555\" font-size=\"12\">" + escaped(verdict->tpStatus) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace scan
