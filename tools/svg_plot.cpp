/*
 * Builds one SVG document as a string, appending elements in painting order because later ones
 * cover earlier ones: grid and frame, red over bands, loudness curves, level lines, then the
 * legend. svgPlot first derives the time and loudness ranges from the scan, and its lambdas x and
 * y turn seconds and LUFS into coordinates within them. The helpers before it choose grid steps
 * and format numbers. One decision, shared by both curves, selects between drawing the points
 * directly and reducing them to one Column per pixel. Without a verdict, the target line, the over
 * bands and the verdict's legend lines are left out.
 */
#include "svg_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "orlavex_params.h"
#include "text_encoding.h"

namespace scan {

namespace {

// All positions are SVG user units, equal to pixels at the nominal size. The plot area is 780 - 72
// = 708 wide and 460 - 48 = 412 high, and y grows downwards, so kBottom is the larger number.
constexpr double kWidth = 1040.0;
constexpr double kHeight = 520.0;
constexpr double kLeft = 72.0;
constexpr double kRight = 780.0;  // the legend sits to the right of the plot
constexpr double kTop = 48.0;
constexpr double kBottom = 460.0;
constexpr double kSpanLu = 45.0;                     // the deepest view below the top
constexpr double kFloorLufs = orlavex::kMeterFloor;  // the meters' "nothing measured"
// Loudness ticks: every 2 LU while that gives at most this many, else 3 LU.
constexpr int kMostFineTicks = 12;
constexpr double kFineTickLu = 2.0;
constexpr double kCoarseTickLu = 3.0;
constexpr double kMinute = 60.0;
constexpr double kHour = 3600.0;

constexpr const char* kMomentaryColour = "#3d7fd9";
constexpr const char* kShortTermColour = "#0b2f6b";
constexpr const char* kTargetColour = "#2e7d32";
constexpr const char* kIntegratedColour = "#ef6c00";
constexpr const char* kOverColour = "#e53935";

// The format must hold exactly one conversion for a double. snprintf cuts anything beyond 63
// characters instead of overrunning the buffer. SVG numbers need a decimal point, which holds as
// long as the numeric C locale uses one.
std::string fmt(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks.
double niceStep(double span, double count) {
    // The span must be above zero for the logarithm. A span of 47 with count 10 gives raw 4.7 and
    // power 1, so 1 and 2 are too small and 5 is returned; a span of 90 gives raw 9 and falls
    // through to 10.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    return 10.0 * power;
}

enum class TimeAxis { Seconds, MinutesSeconds, HoursMinutes };

std::string timeLabel(double seconds, TimeAxis axis) {
    const long s = std::lround(seconds);
    char buffer[32];
    switch (axis) {
        // Only this axis can have steps below one second, so it prints the unrounded value; the
        // other two work from whole seconds.
        case TimeAxis::Seconds:
            return fmt("%g", seconds);
        case TimeAxis::MinutesSeconds:
            std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 60, s % 60);
            return buffer;
        case TimeAxis::HoursMinutes:
            // Seconds are dropped here, not rounded into the minutes: 3725 s reads 1:02. The steps
            // for this axis are whole minutes, so its grid labels lose nothing.
            std::snprintf(buffer, sizeof buffer, "%ld:%02ld", s / 3600, (s / 60) % 60);
            return buffer;
    }
    return "";
}

// Time between vertical grid lines: about ten per plot, in steps that read
// well on the axis in use.
double timeStepFor(double duration, TimeAxis axis) {
    if (axis == TimeAxis::Seconds) return niceStep(duration, 10.0);
    const double wanted = duration / 10.0;
    const double minuteSteps[] = {10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600};
    const double hourSteps[] = {300, 600, 900, 1200, 1800, 3600, 7200, 10800, 21600, 43200};
    // Both tables must keep the same length, because the reference binds to one array type. Each
    // must also stay in ascending order, since the first step that is large enough wins: 200 s
    // wants 20 and gets 30, three hours want 1080 and get 1200.
    const auto& steps = axis == TimeAxis::MinutesSeconds ? minuteSteps : hourSteps;
    for (const double s : steps) {
        if (s >= wanted) return s;
    }
    // Reached on the hour axis when even 12-hour steps are too short, that is above 120 hours; the
    // step is then rounded up to whole hours.
    return kHour * std::ceil(wanted / kHour);
}

// One plot column's share of a curve: its lowest, highest and mean value.
struct Column {
    double low = 0.0;
    double high = 0.0;
    double sum = 0.0;
    // Zero marks a column without any measured value; low, high and sum carry no meaning then and
    // must not be drawn.
    int count = 0;
};

}  // namespace

std::string svgPlot(const ScanResult& result) {
    const Series& series = result.series;
    const double blockSeconds = series.blockSeconds;
    // At least one block long, so that x never divides by zero for an empty scan as long as the
    // block length is positive.
    const double duration = std::max(result.readings.duration, blockSeconds);
    // Points into result, or is null when there are no verdicts; each later use has to check it.
    const Verdict* verdict = result.verdicts.empty() ? nullptr : &result.verdicts.front();
    const std::optional<float>& integrated = result.readings.integrated;

    // Loudness axis: from a little above the loudest value down at most 45 LU.
    double highest = verdict ? verdict->target : -23.0;
    // Both extremes start at the target, or at -23 without a verdict, so the axis has a range even
    // when nothing was measured. It also keeps the target in view unless the loudest value lies so
    // far above it that the span limit cuts it off.
    double lowest = highest;
    bool anything = false;
    for (const auto* values : {&series.momentary, &series.shortTerm}) {
        for (const std::optional<float>& v : *values) {
            if (!v) continue;
            anything = true;
            highest = std::max(highest, static_cast<double>(*v));
            lowest = std::min(lowest, static_cast<double>(*v));
        }
    }
    if (integrated) lowest = std::min(lowest, static_cast<double>(*integrated));
    double yMax = std::ceil(highest + 2.0);
    // The largest of the three wins: 2 LU of room below the quietest value, the span limit, and
    // the meter floor. A few very quiet blocks therefore can't squeeze the rest of the curve flat.
    double yMin = std::max({std::floor(lowest - 2.0), yMax - kSpanLu, kFloorLufs});
    // The limit of 12 ticks means 2 LU steps up to a range of 24 LU. A range from -53 to -8 would
    // need 22.5 of them and so gets 3 LU steps.
    const double tick = (yMax - yMin) / kFineTickLu <= kMostFineTicks ? kFineTickLu : kCoarseTickLu;
    // Both ends move outwards to multiples of the tick, so grid lines fall on the frame and labels
    // are round. With 3 LU steps, -8 becomes -6 and -53 becomes -54. The tick must be chosen
    // before this, and y must see the final limits.
    yMax = std::ceil(yMax / tick) * tick;
    yMin = std::floor(yMin / tick) * tick;
    auto x = [&](double seconds) { return kLeft + (kRight - kLeft) * seconds / duration; };
    auto y = [&](double lufs) {
        // Values outside the axis are drawn on its edge rather than over the labels or the title.
        const double clamped = std::clamp(lufs, yMin, yMax);
        return kBottom - (kBottom - kTop) * (clamped - yMin) / (yMax - yMin);
    };

    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt("%g", kWidth) +
           "\" height=\"" + fmt("%g", kHeight) + "\" viewBox=\"0 0 " + fmt("%g", kWidth) + " " +
           fmt("%g", kHeight) + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    const std::string title = result.album.empty()
                                  ? result.path
                                  : "Album of " + std::to_string(result.album.size()) + " files";
    // The title can be a file path with markup characters or invalid bytes, so it has to pass
    // through xmlText; one raw & would make the whole document unreadable to an XML parser.
    svg += "<text x=\"" + fmt("%g", kLeft) + "\" y=\"28\" font-size=\"16\" font-weight=\"bold\">" +
           xmlText(title) + "</text>\n";

    // Grid and axes.
    const TimeAxis axis = duration >= kHour           ? TimeAxis::HoursMinutes
                          : duration >= 2.0 * kMinute ? TimeAxis::MinutesSeconds
                                                      : TimeAxis::Seconds;
    const double timeStep = timeStepFor(duration, axis);
    svg += "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
    // Adding fractional steps repeatedly gathers rounding error. The small allowance in these grid
    // and label loops keeps the last line when the sum lands just above the end.
    for (double v = yMin; v <= yMax + 1e-9; v += tick) {
        svg += "<line x1=\"" + fmt("%.1f", kLeft) + "\" x2=\"" + fmt("%.1f", kRight) + "\" y1=\"" +
               fmt("%.1f", y(v)) + "\" y2=\"" + fmt("%.1f", y(v)) + "\"/>\n";
    }
    for (double t = 0; t <= duration + 1e-9; t += timeStep) {
        svg += "<line x1=\"" + fmt("%.1f", x(t)) + "\" x2=\"" + fmt("%.1f", x(t)) + "\" y1=\"" +
               fmt("%.1f", kTop) + "\" y2=\"" + fmt("%.1f", kBottom) + "\"/>\n";
    }
    svg += "</g>\n<g fill=\"#333333\">\n";
    // The label loops must use the same start, step and limit as the grid loops, or labels and
    // lines drift apart. The added 4 lowers the text baseline so that the digits sit centred on
    // their line.
    for (double v = yMin; v <= yMax + 1e-9; v += tick) {
        svg += "<text x=\"" + fmt("%.1f", kLeft - 8) + "\" y=\"" + fmt("%.1f", y(v) + 4) +
               "\" text-anchor=\"end\">" + fmt("%g", v) + "</text>\n";
    }
    for (double t = 0; t <= duration + 1e-9; t += timeStep) {
        svg += "<text x=\"" + fmt("%.1f", x(t)) + "\" y=\"" + fmt("%.1f", kBottom + 20) +
               "\" text-anchor=\"middle\">" + timeLabel(t, axis) + "</text>\n";
    }
    const char* axisName = axis == TimeAxis::HoursMinutes     ? "Time (h:min)"
                           : axis == TimeAxis::MinutesSeconds ? "Time (min:s)"
                                                              : "Time (s)";
    svg += "<text x=\"" + fmt("%.1f", (kLeft + kRight) / 2) + "\" y=\"" +
           fmt("%.1f", kBottom + 45) + "\" text-anchor=\"middle\">" + axisName + "</text>\n";
    // The translation comes first, so the text turns about its own anchor at the middle of the
    // axis and not about the corner of the image.
    svg += "<text transform=\"translate(20 " + fmt("%.1f", (kTop + kBottom) / 2) +
           ") rotate(-90)\" text-anchor=\"middle\">Loudness (LUFS)</text>\n</g>\n";
    svg += "<rect x=\"" + fmt("%.1f", kLeft) + "\" y=\"" + fmt("%.1f", kTop) + "\" width=\"" +
           fmt("%.1f", kRight - kLeft) + "\" height=\"" + fmt("%.1f", kBottom - kTop) +
           "\" fill=\"none\" stroke=\"#555555\"/>\n";

    // True-peak overs: runs of 100 ms blocks over the ceiling as red bands.
    if (verdict) {
        const std::vector<std::optional<float>>& peaks = series.truePeak;
        // The index must be below peaks.size(). A block without a peak is not over, and neither is
        // one exactly at the ceiling.
        auto over = [&](std::size_t b) {
            return peaks[b] && *peaks[b] > verdict->effectiveCeiling;
        };
        for (std::size_t i = 0; i < peaks.size();) {
            if (!over(i)) {
                ++i;
                continue;
            }
            // i and j are the first and last block of the run, both included, so the band ends at
            // the start of block j + 1, capped at the duration.
            std::size_t j = i;
            while (j + 1 < peaks.size() && over(j + 1)) ++j;
            const double x0 = x(static_cast<double>(i) * blockSeconds);
            // At least 2 pixels wide, so a short over in a long file stays visible: in one hour a
            // 100 ms block covers only about 0.02 of the 708 pixels.
            const double x1 = std::max(
                x(std::min(static_cast<double>(j + 1) * blockSeconds, duration)), x0 + 2.0);
            svg += "<rect x=\"" + fmt("%.1f", x0) + "\" y=\"" + fmt("%.1f", kTop) + "\" width=\"" +
                   fmt("%.1f", x1 - x0) + "\" height=\"" + fmt("%.1f", kBottom - kTop) +
                   "\" fill=\"" + kOverColour + "\" fill-opacity=\"0.15\"/>\n";
            svg += "<rect x=\"" + fmt("%.1f", x0) + "\" y=\"" + fmt("%.1f", kTop) + "\" width=\"" +
                   fmt("%.1f", x1 - x0) + "\" height=\"8\" fill=\"" + kOverColour + "\"/>\n";
            i = j + 1;
        }
    }

    // The loudness curves; gaps where nothing was measured. With more
    // points than the plot has pixels, each pixel column shows the range of
    // its points as an envelope (momentary) or their mean (short-term).
    const double plotWidth = kRight - kLeft;
    // The longer series decides for both curves, so they switch together. With 100 ms blocks the
    // switch comes above 708 points, at about 71 seconds.
    const std::size_t points = std::max(series.momentary.size(), series.shortTerm.size());
    const bool envelope = static_cast<double>(points) > plotWidth;
    auto columnsOf = [&](const std::vector<std::optional<float>>& values) {
        std::vector<Column> columns(static_cast<std::size_t>(plotWidth));
        for (std::size_t b = 0; b < values.size(); ++b) {
            if (!values[b]) continue;
            // A value is placed at the end of its block, here and in the direct drawing below, so
            // both modes agree in time. The cap holds a last, partly filled block inside the plot.
            const double t = std::min(static_cast<double>(b + 1) * blockSeconds, duration);
            // A point at the very end computes to 708, one past the last column, and is moved back
            // to 707.
            const std::size_t c =
                std::min(columns.size() - 1, static_cast<std::size_t>(plotWidth * t / duration));
            Column& col = columns[c];
            const double v = *values[b];
            // The first value replaces the initial 0.0 instead of being compared with it;
            // otherwise high would stay at 0 for ordinary negative loudness.
            col.low = col.count == 0 ? v : std::min(col.low, v);
            col.high = col.count == 0 ? v : std::max(col.high, v);
            col.sum += v;
            ++col.count;
        }
        return columns;
    };
    auto line = [&](const std::vector<std::optional<float>>& values, const char* colour,
                    double width) {
        std::string d;
        bool open = false;
        if (!envelope) {
            for (std::size_t b = 0; b < values.size(); ++b) {
                if (!values[b]) {
                    open = false;
                    continue;
                }
                const double t = std::min(static_cast<double>(b + 1) * blockSeconds, duration);
                // M starts a new piece after a gap and L continues the current one, so unmeasured
                // stretches are not bridged by a straight line.
                d += (open ? "L" : "M") + fmt("%.1f", x(t)) + "," + fmt("%.1f", y(*values[b]));
                open = true;
            }
        } else {
            const std::vector<Column> columns = columnsOf(values);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                if (columns[c].count == 0) {
                    open = false;
                    continue;
                }
                // The mean is taken over the LUFS values themselves, not over energy, and is drawn
                // at the middle of the pixel column.
                d += (open ? "L" : "M") + fmt("%.1f", kLeft + static_cast<double>(c) + 0.5) + "," +
                     fmt("%.1f", y(columns[c].sum / columns[c].count));
                open = true;
            }
        }
        // No measured values means no path element at all. The explicit std::string keeps both
        // returns of the lambda at one type.
        if (d.empty()) return std::string();
        return "<path d=\"" + d + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
               fmt("%g", width) + "\" stroke-linejoin=\"round\"/>\n";
    };
    if (envelope) {
        // One closed shape per run of columns with values: highs left to
        // right, then lows back.
        const std::vector<Column> columns = columnsOf(series.momentary);
        for (std::size_t c = 0; c < columns.size();) {
            if (columns[c].count == 0) {
                ++c;
                continue;
            }
            // Becomes the first column after the run, so the shape covers c up to but not
            // including end.
            std::size_t end = c;
            while (end < columns.size() && columns[end].count > 0) ++end;
            std::string d;
            for (std::size_t k = c; k < end; ++k) {
                // Highs sit on the left edge of each column and move up half a pixel, while the
                // lows below sit on the right edge and move down half a pixel. Columns with a
                // single value thus keep some height.
                d += (k == c ? "M" : "L") + fmt("%.1f", kLeft + static_cast<double>(k)) + "," +
                     fmt("%.1f", y(columns[k].high) - 0.5);
            }
            // The index is unsigned, so it is tested before the decrement takes effect; this
            // visits end - 1 down to c and stops correctly when c is 0.
            for (std::size_t k = end; k-- > c;) {
                d += "L" + fmt("%.1f", kLeft + static_cast<double>(k) + 1.0) + "," +
                     fmt("%.1f", y(columns[k].low) + 0.5);
            }
            svg += "<path class=\"envelope\" d=\"" + d + "Z\" fill=\"" + kMomentaryColour +
                   "\" fill-opacity=\"0.45\" stroke=\"" + kMomentaryColour +
                   "\" stroke-width=\"0.6\"/>\n";
            c = end;
        }
    } else {
        // Drawn before the short-term curve, which is thicker and darker and has to stay readable
        // on top.
        svg += line(series.momentary, kMomentaryColour, 1.4);
    }
    svg += line(series.shortTerm, kShortTermColour, 2.4);

    // Target and integrated loudness.
    if (verdict) {
        svg += "<line x1=\"" + fmt("%.1f", kLeft) + "\" x2=\"" + fmt("%.1f", kRight) + "\" y1=\"" +
               fmt("%.1f", y(verdict->target)) + "\" y2=\"" + fmt("%.1f", y(verdict->target)) +
               "\" stroke=\"" + kTargetColour +
               "\" stroke-width=\"2\" stroke-dasharray=\"8 5\"/>\n";
    }
    if (integrated) {
        svg += "<line x1=\"" + fmt("%.1f", kLeft) + "\" x2=\"" + fmt("%.1f", kRight) + "\" y1=\"" +
               fmt("%.1f", y(*integrated)) + "\" y2=\"" + fmt("%.1f", y(*integrated)) +
               "\" stroke=\"" + kIntegratedColour + "\" stroke-width=\"2\"/>\n";
    }
    if (!anything) {
        svg += "<text x=\"" + fmt("%.1f", (kLeft + kRight) / 2) + "\" y=\"" +
               fmt("%.1f", (kTop + kBottom) / 2) +
               "\" text-anchor=\"middle\" font-size=\"18\" fill=\"#555555\">Nothing measured: "
               "silent, or shorter than 400 ms</text>\n";
    }

    // Legend.
    const double lx = kRight + 20;
    // Shared by reference with both legend lambdas. A swatch takes its height from the current
    // value, so it must be built in the call to entry, before entry moves down by 24 for the next
    // row.
    double ly = kTop + 10;
    auto entry = [&](const std::string& swatch, const std::string& text) {
        svg += swatch;
        svg += "<text x=\"" + fmt("%.1f", lx + 34) + "\" y=\"" + fmt("%.1f", ly + 4) + "\">" +
               xmlText(text) + "</text>\n";
        ly += 24;
    };
    auto lineSwatch = [&](const char* colour, double width, const char* dash) {
        return "<line x1=\"" + fmt("%.1f", lx) + "\" x2=\"" + fmt("%.1f", lx + 26) + "\" y1=\"" +
               fmt("%.1f", ly) + "\" y2=\"" + fmt("%.1f", ly) + "\" stroke=\"" + colour +
               "\" stroke-width=\"" + fmt("%g", width) + "\"" +
               (dash[0] != '\0' ? std::string(" stroke-dasharray=\"") + dash + "\"" : "") + "/>\n";
    };
    entry(envelope ? "<rect x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly - 6) +
                         "\" width=\"26\" height=\"12\" fill=\"" + kMomentaryColour +
                         "\" fill-opacity=\"0.45\"/>\n"
                   : lineSwatch(kMomentaryColour, 2, ""),
          envelope ? "Momentary (range)" : "Momentary");
    entry(lineSwatch(kShortTermColour, 2.5, ""), "Short-term");
    if (verdict) {
        entry(lineSwatch(kTargetColour, 2, "8 5"), fmt("Target %.1f LUFS", verdict->target));
    }
    // Listed even without a reading, where the plot has no such line, so that the legend says -inf
    // outright.
    entry(lineSwatch(kIntegratedColour, 2, ""),
          integrated ? fmt("Integrated %.1f LUFS", *integrated) : "Integrated -inf");
    if (verdict) {
        entry("<rect x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly - 6) +
                  "\" width=\"26\" height=\"12\" fill=\"" + kOverColour +
                  "\" fill-opacity=\"0.6\"/>\n",
              fmt("True peak over %.1f dBTP", verdict->effectiveCeiling));
        ly += 8;
        svg += "<text x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly) +
               "\" fill=\"#555555\">" + xmlText(verdict->name) + "</text>\n";
        ly += 20;
        svg += "<text x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly) +
               "\" fill=\"#555555\" font-size=\"12\">" + xmlText(verdict->status) + "</text>\n";
        ly += 20;
        svg += "<text x=\"" + fmt("%.1f", lx) + "\" y=\"" + fmt("%.1f", ly) +
               "\" fill=\"#555555\" font-size=\"12\">" + xmlText(verdict->tpStatus) + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace scan
