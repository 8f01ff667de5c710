/*
 * Paints the meter with cairo from a snapshot and a trace, and turns button presses into control
 * requests. One layout, a fixed design multiplied by a scale, serves the painters, the region
 * rectangles and the hit tests, so what is drawn and what reacts stay in step. drawMeter clips to
 * the requested regions and runs one painter for each. changedRegions finds those regions by
 * comparing two snapshots; it sees neither the trace nor the view's span, so a change in those has
 * to add RegionGraph separately. The font faces are the state kept between calls.
 */
#include "meter_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "palette.h"

namespace orlavex::display {

namespace {

// Graph span and true-peak bar.
constexpr double kGraphHalfSpanLu = 12.0;  // target +/- 12 LU
// The scale grows in whole steps, so it does not creep with each small change of a reading.
constexpr double kGraphGrowStepLu = 6.0;
constexpr double kGraphLowestLufs = -60.0;
constexpr double kShortSpanSeconds = 60.0;
constexpr double kLongSpanSeconds = 600.0;
constexpr double kPeakBarLow = -20.0;  // dBTP
constexpr double kPeakBarHigh = 3.0;
constexpr double kPeakBarLabels[] = {-20, -15, -10, -6, -3, 0, 3};
// The short-term and momentary bars: from 18 LU under the target to 9 over.
constexpr double kLevelBarBelowLu = 18.0;
constexpr double kLevelBarAboveLu = 9.0;

constexpr const char* kSans = "DejaVu Sans";
constexpr const char* kMono = "DejaVu Sans Mono";

// Guards the index into kPlatformNames, since the snapshot's platform number is used as it comes.
bool isPlatform(int32_t p) {
    return p >= 0 && p < kPlatformCount;
}

// Also false for NaN, because a comparison with NaN is false. The true peak goes through the same
// test as the loudness readings.
bool measured(float lufs) {
    return lufs > kShownAsMinusInfAtOrBelow;
}

// Takes 0xRRGGBB and spreads each byte over cairo's 0 to 1 range: 0xff becomes 1.0.
void colour(cairo_t* cr, uint32_t rgb, double alpha = 1.0) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                          (rgb & 0xff) / 255.0, alpha);
}

void fill(cairo_t* cr, const Rect& r, uint32_t rgb, double alpha = 1.0) {
    colour(cr, rgb, alpha);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
}

// The values index the faces array, so a new face needs a larger array and its own case in
// setFace.
enum class Face { Sans, SansBold, Mono, MonoBold };
enum class Align { Left, Right, Centre };

// The four faces, made once per process and kept (cairo's toy faces are
// shared and safe to use from any thread).
std::atomic<cairo_font_face_t*> faces[4];

// Makes a face on first use without a lock. Several threads may each create one, but a single
// pointer is stored, and its reference is held for the life of the process. The context takes its
// own reference when the face is set.
void setFace(cairo_t* cr, Face face, double size) {
    const int i = static_cast<int>(face);
    cairo_font_face_t* f = faces[i].load(std::memory_order_acquire);
    if (f == nullptr) {
        const bool mono = face == Face::Mono || face == Face::MonoBold;
        const bool bold = face == Face::SansBold || face == Face::MonoBold;
        cairo_font_face_t* made =
            cairo_toy_font_face_create(mono ? kMono : kSans, CAIRO_FONT_SLANT_NORMAL,
                                       bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        // When the exchange fails it loads the stored pointer into f, so this thread goes on with
        // the other thread's face after dropping its own.
        if (faces[i].compare_exchange_strong(f, made, std::memory_order_acq_rel)) {
            f = made;
        } else {
            cairo_font_face_destroy(made);  // another thread made it first
        }
    }
    cairo_set_font_face(cr, f);
    cairo_set_font_size(cr, size);
}

// The advance width of `text` at `size`.
double textWidth(cairo_t* cr, const char* text, Face face, double size) {
    // The face and size stay set on the context afterwards; drawText relies on this when it shows
    // the text it has just measured.
    setFace(cr, face, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    return e.x_advance;
}

// Draws `text` with its baseline at y, within `maxWidth` from its anchor: a
// text too wide is set smaller until it fits, never cut. Returns the width
// drawn.
double drawText(cairo_t* cr, const char* text, double x, double y, Face face, double size,
                uint32_t rgb, Align align, double maxWidth) {
    double w = textWidth(cr, text, face, size);
    // Width follows size nearly in proportion: 200 wide at size 20 with room for 100 is set at
    // size 10. It is measured again because alignment and the returned width must match the text
    // as drawn. The test for w > 0 leaves empty text alone.
    if (w > maxWidth && w > 0) {
        size *= maxWidth / w;
        w = textWidth(cr, text, face, size);
    }
    double left = x;
    if (align == Align::Right) left = x - w;
    if (align == Align::Centre) left = x - w / 2;
    colour(cr, rgb);
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text);
    return w;
}

void button(cairo_t* cr, const Rect& r, const char* label, double scale, bool on) {
    colour(cr, on ? kColourButtonOn : kColourButton);
    const double radius = 4 * scale;
    // Starts the outline without a current point; otherwise the first arc would be joined by a
    // line to wherever the path last ended. The four arcs run clockwise from the top right corner,
    // and cairo adds the straight edges between them.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.x + r.w - radius, r.y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.x + r.w - radius, r.y + r.h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.x + radius, r.y + r.h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.x + radius, r.y + radius, radius, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
    cairo_fill(cr);
    drawText(cr, label, r.x + r.w / 2, r.y + r.h / 2 + 5 * scale, Face::Sans, 14 * scale,
             kColourText, Align::Centre, r.w - 8 * scale);
}

void triangle(cairo_t* cr, const Rect& r, bool left, double scale) {
    colour(cr, kColourButton);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    colour(cr, kColourText);
    // At scale 1 d is 5, so a left arrow has its upright edge 3 to the right of the centre and its
    // tip 4 to the left. The right arrow mirrors this.
    const double cx = r.x + r.w / 2, cy = r.y + r.h / 2, d = 5 * scale;
    cairo_move_to(cr, left ? cx + d * 0.6 : cx - d * 0.6, cy - d);
    cairo_line_to(cr, left ? cx - d * 0.8 : cx + d * 0.8, cy);
    cairo_line_to(cr, left ? cx + d * 0.6 : cx - d * 0.6, cy + d);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// Copies `a` then `b` into `out` (bounded).
template <int N>
void join(char (&out)[N], const char* a, const char* b = "", const char* c = "") {
    // n runs on across the three parts and stops at N - 1, which leaves room for the NUL; text
    // that does not fit is dropped. The first part may be `out` itself, as each character is then
    // written back to its own place before the next part is appended. A later part may not, since
    // it would be overwritten while being read.
    int n = 0;
    for (const char* part : {a, b, c})
        for (; *part != '\0' && n < N - 1; ++part) out[n++] = *part;
    out[n] = '\0';
}

// The colour of a loudness against the target and its tolerance.
uint32_t meaningOf(const DisplaySnapshot& s, float lufs) {
    // Both edges count as within: a target of -23 with a tolerance of 1 accepts -24.0 and -22.0.
    return std::fabs(lufs - s.target) <= s.tolerance ? kColourWithin : kColourOutside;
}

// A horizontal level bar with the tolerance band and the target marked.
void levelBar(cairo_t* cr, const Rect& r, const DisplaySnapshot& s, float lufs, double scale) {
    fill(cr, r, kColourGrid);
    // The scale moves with the target, which therefore sits two thirds of the way along (18 of 27
    // LU). For a target of -23 the bar runs from -41 to -14, and a reading of -32 fills a third of
    // it.
    const double low = s.target - kLevelBarBelowLu, high = s.target + kLevelBarAboveLu;
    auto xOf = [&](double v) {
        const double t = (v - low) / (high - low);
        return r.x + r.w * (t < 0 ? 0 : (t > 1 ? 1 : t));
    };
    const double b0 = xOf(s.target - s.tolerance), b1 = xOf(s.target + s.tolerance);
    fill(cr, Rect{b0, r.y, b1 - b0, r.h}, kColourWithin, 0.25);
    // Painting order matters here: the level covers the translucent band, and the target mark goes
    // on last so that a long bar cannot hide it.
    if (measured(lufs)) fill(cr, Rect{r.x, r.y, xOf(lufs) - r.x, r.h}, meaningOf(s, lufs));
    fill(cr, Rect{xOf(s.target) - scale, r.y - 2 * scale, 2 * scale, r.h + 4 * scale},
         kColourTargetLine);
}

void readingRow(cairo_t* cr, const Rect& r, const char* label, float lufs, const DisplaySnapshot& s,
                double scale) {
    const double base = r.y + 18 * scale;
    drawText(cr, label, r.x, base, Face::Sans, 15 * scale, kColourDimText, Align::Left, r.w * 0.45);
    char value[16];
    if (measured(lufs)) {
        formatTenths(value, lufs, false);
    } else {
        join(value, "--");
    }
    // The unit is measured first because the value is right-aligned against its left edge. Passing
    // the same width as the limit keeps the unit at its full size.
    const double unitW = textWidth(cr, " LUFS", Face::Sans, 14 * scale);
    drawText(cr, " LUFS", r.x + r.w, base, Face::Sans, 14 * scale, kColourDimText, Align::Right,
             unitW);
    drawText(cr, value, r.x + r.w - unitW, base, Face::MonoBold, 20 * scale, kColourText,
             Align::Right, r.w * 0.4);
    levelBar(cr, Rect{r.x, r.y + 25 * scale, r.w, 6 * scale}, s, lufs, scale);
}

void drawControlsRow(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s) {
    const double k = L.scale;
    const double base = L.platformName.y + L.platformName.h / 2 + 5 * k;
    drawText(cr, "Platform", 10 * k, base, Face::Sans, 14 * k, kColourDimText, Align::Left, 70 * k);
    triangle(cr, L.platformPrev, true, k);
    triangle(cr, L.platformNext, false, k);
    fill(cr, L.platformName, kColourButton);
    // A platform number out of range shows the first name; actionAt falls back to the same index,
    // so a step starts from the name on display.
    const int32_t p = isPlatform(s.platform) ? s.platform : 0;
    drawText(cr, kPlatformNames[p], L.platformName.x + 8 * k, base, Face::SansBold, 15 * k,
             kColourText, Align::Left, L.platformName.w - 16 * k);

    char number[16], text[64];
    // The ceiling is drawn before the target, although it stands to the right, because its drawn
    // width decides how much room the target text gets.
    const double right = L.width - 10 * k;
    formatTenths(number, s.ceiling, false);
    join(text, "Ceiling ", number, " dBTP");
    const double cw =
        drawText(cr, text, right, base, Face::Sans, 15 * k, kColourText, Align::Right, 170 * k);
    char tol[16];
    formatTenths(tol, s.tolerance, false);
    char target[64];
    formatTenths(number, s.target, false);
    join(target, "Target ", number, " LUFS");
    join(text, target, "  \xc2\xb1", tol);
    // Appends in place, which join allows for its first part. The line is built in stages because
    // join takes three parts at most.
    join(text, text, " LU");
    const double left = L.platformNext.x + L.platformNext.w + 16 * k;
    drawText(cr, text, left, base, Face::Sans, 15 * k, kColourText, Align::Left,
             right - cw - 16 * k - left);
}

void drawLeftPanel(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s) {
    const double k = L.scale;
    const Rect& box = L.integratedBox;
    drawText(cr, "INTEGRATED", box.x, box.y - 6 * k, Face::SansBold, 13 * k, kColourDimText,
             Align::Left, box.w);
    const double base = box.y + 46 * k;
    if (measured(s.integrated)) {
        char value[16];
        formatTenths(value, s.integrated, false);
        const double unitW = textWidth(cr, " LUFS", Face::Sans, 20 * k);
        // The number is limited to what the unit leaves over, and its returned width puts the unit
        // directly behind it, whether or not the number had to shrink.
        const double w = drawText(cr, value, box.x, base, Face::MonoBold, 48 * k, kColourProgramme,
                                  Align::Left, box.w - unitW);
        drawText(cr, " LUFS", box.x + w, base, Face::Sans, 20 * k, kColourText, Align::Left, unitW);
    } else {
        drawText(cr, "--", box.x, base, Face::MonoBold, 48 * k, kColourProgramme, Align::Left,
                 box.w);
        drawText(cr, "Measuring...", box.x, box.y + box.h + 12 * k, Face::Sans, 14 * k,
                 kColourDimText, Align::Left, box.w);
    }
    readingRow(cr, L.shortTermRow, "Short-term", s.shortTerm, s, k);
    readingRow(cr, L.momentaryRow, "Momentary", s.momentary, s, k);

    const Rect& r = L.rangeRow;
    const double rb = r.y + 18 * k;
    drawText(cr, "Range", r.x, rb, Face::Sans, 15 * k, kColourDimText, Align::Left, r.w * 0.45);
    char value[16];
    formatTenths(value, s.range, false);
    const double unitW = textWidth(cr, " LU", Face::Sans, 14 * k);
    drawText(cr, " LU", r.x + r.w, rb, Face::Sans, 14 * k, kColourDimText, Align::Right, unitW);
    drawText(cr, value, r.x + r.w - unitW, rb, Face::MonoBold, 20 * k, kColourText, Align::Right,
             r.w * 0.4);
}

// The span in seconds sets the time scale, the tick spacing and, through traceShown, how many
// samples are drawn.
double spanOf(const ViewState& v) {
    return v.longSpan ? kLongSpanSeconds : kShortSpanSeconds;
}

// Number of trace samples the graph shows, and of history points before them.
int32_t traceShown(const LoudnessTrace& t, const ViewState& v) {
    // Gives 600 samples for the short span and 6000 for the long one, which is the whole capacity
    // of the trace. The result never exceeds trace.count, so traceSample returns no null for ages
    // below it.
    const int32_t n = static_cast<int32_t>(spanOf(v) / kTraceStepSeconds);
    return t.count < n ? t.count : n;
}

void drawGraph(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s,
               const LoudnessTrace& trace, const ViewState& v) {
    const double k = L.scale;
    const Rect& P = L.plot;
    fill(cr, L.graphArea, kColourPanel);
    const GraphScale g = graphScaleFor(s, trace, v);
    const double span = spanOf(v);
    // Age is in seconds before now, with now at the right edge: on the short span an age of 15
    // lies three quarters of the way across.
    auto xAt = [&](double age) { return P.x + P.w * (1.0 - age / span); };

    // Tolerance band and grid.
    const double bandTop = graphY(L, g, s.target + s.tolerance);
    const double bandBottom = graphY(L, g, s.target - s.tolerance);
    fill(cr, Rect{P.x, bandTop, P.w, bandBottom - bandTop}, kColourWithin, 0.16);
    // A scale of 24 or 30 LU gets a line every 3 LU, a taller one every 6. Lines fall on multiples
    // of the step, not on the target: from a bottom of -35 the first is at -33.
    const double step = g.top - g.bottom > 30 ? 6.0 : 3.0;
    cairo_set_line_width(cr, 1.0 * k);
    for (double lufs = std::ceil(g.bottom / step) * step; lufs <= g.top + 1e-9; lufs += step) {
        const double y = graphY(L, g, lufs);
        colour(cr, kColourGrid);
        // Half-pixel positions centre a line of width 1 on a pixel row, where it would otherwise
        // blur over two.
        cairo_move_to(cr, P.x, std::floor(y) + 0.5);
        cairo_line_to(cr, P.x + P.w, std::floor(y) + 0.5);
        cairo_stroke(cr);
        char label[16];
        formatTenths(label, lufs, false);
        label[std::strlen(label) - 2] = '\0';  // whole LU: drop ".0"
        drawText(cr, label, P.x - 6 * k, y + 4 * k, Face::Mono, 12 * k, kColourDimText,
                 Align::Right, P.x - L.graphArea.x - 8 * k);
    }
    drawText(cr, "LUFS", P.x - 6 * k, P.y - 6 * k, Face::Sans, 11 * k, kColourDimText, Align::Right,
             P.x - L.graphArea.x - 4 * k);
    // Time axis.
    const double tick = v.longSpan ? 120.0 : 15.0;
    // The small margin on the limit lets the last tick at the far end through despite rounding.
    // The short span has ticks at 0, 15, 30, 45 and 60 seconds.
    for (double age = 0; age <= span + 1e-9; age += tick) {
        const double x = xAt(age);
        colour(cr, kColourGrid);
        cairo_move_to(cr, std::floor(x) + 0.5, P.y);
        cairo_line_to(cr, std::floor(x) + 0.5, P.y + P.h);
        cairo_stroke(cr);
        char label[16] = "now";
        if (age > 0) {
            char clock[16];
            formatClock(clock, age);
            join(label, "-", clock);
        }
        // The two end labels are aligned inwards, so that they do not hang over the sides of the
        // plot.
        const Align a = age == 0 ? Align::Right : (age >= span ? Align::Left : Align::Centre);
        drawText(cr, label, x, P.y + P.h + 15 * k, Face::Mono, 12 * k, kColourDimText, a, 70 * k);
    }
    drawText(cr, v.longSpan ? "Last 10 min (click: 1 min)" : "Last minute (click: 10 min)",
             P.x + P.w, P.y - 6 * k, Face::Sans, 11 * k, kColourDimText, Align::Right, P.w / 2);

    // graphY does not limit its result, and graphScaleFor stops growing at some point, so the
    // curves are clipped to the plot. The axis labels lie outside it and had to be drawn before
    // this.
    cairo_save(cr);
    cairo_rectangle(cr, P.x, P.y, P.w, P.h);
    cairo_clip(cr);
    // Target line.
    colour(cr, kColourTargetLine);
    cairo_set_line_width(cr, 1.5 * k);
    const double ty = graphY(L, g, s.target);
    cairo_move_to(cr, P.x, ty);
    cairo_line_to(cr, P.x + P.w, ty);
    cairo_stroke(cr);

    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    const int32_t shown = traceShown(trace, v);
    // Seconds covered by the trace. History points older than this fill in to the left of it.
    const double traceAge = shown * kTraceStepSeconds;
    // About one point per two pixels: more would not show, and cost.
    const int32_t stride = std::max<int32_t>(1, static_cast<int32_t>(2 * shown / P.w));
    // Momentary, thin, from the trace.
    colour(cr, kColourMomentary);
    cairo_set_line_width(cr, 1.0 * k);
    bool pen = false;
    // Runs from oldest to newest, so the path goes left to right. At scale 1 the plot is 450 wide,
    // which makes the stride 2 for 600 samples and 26 for 6000.
    for (int32_t age = shown - 1; age >= 0; age -= stride) {
        const TraceSample* t = traceSample(trace, age);
        // An unmeasured sample lifts the pen, and the next measured one starts a new piece of
        // line. The curve then shows a gap instead of a slope drawn through silence.
        if (!measured(t->momentary)) {
            pen = false;
            continue;
        }
        const double x = xAt(age * kTraceStepSeconds), y = graphY(L, g, t->momentary);
        if (pen) {
            cairo_line_to(cr, x, y);
        } else {
            cairo_move_to(cr, x, y);
        }
        pen = true;
    }
    cairo_stroke(cr);
    // Short-term, thick: the history before the trace, then the trace.
    colour(cr, kColourProgramme);
    cairo_set_line_width(cr, 3.0 * k);
    pen = false;
    // History and trace go through the same pen into one path, so the line continues across the
    // join between them unless a reading is missing there.
    auto point = [&](double age, float lufs) {
        if (!measured(lufs)) {
            pen = false;
            return;
        }
        const double x = xAt(age), y = graphY(L, g, lufs);
        if (pen) {
            cairo_line_to(cr, x, y);
        } else {
            cairo_move_to(cr, x, y);
        }
        pen = true;
    };
    for (int32_t i = 0; i < s.historyCount && i < kSnapshotHistoryPoints; ++i) {
        // Points are a second apart with the newest last: of 60 points, the first has age 59 and
        // the last age 0.
        const double age = s.historyCount - 1 - i;
        // Where both records cover a moment the finer trace wins. With 123 samples shown, traceAge
        // is 12.3, so history is drawn for ages 59 to 13 and stops at 12.
        if (age < traceAge && shown > 0) break;
        // History is stored relative to the target, so the target is added back to get LUFS. An
        // unmeasured second is passed on as kMeterFloor.
        const float rel = s.history[i];
        point(age, rel > kShownAsDashesAtOrBelow ? s.target + rel : kMeterFloor);
    }
    for (int32_t age = shown - 1; age >= 0; age -= stride)
        point(age * kTraceStepSeconds, traceSample(trace, age)->shortTerm);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawPeakRow(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s) {
    const double k = L.scale;
    const Rect& pv = L.peakValue;
    drawText(cr, "TRUE PEAK", pv.x, pv.y + 12 * k, Face::SansBold, 13 * k, kColourDimText,
             Align::Left, pv.w);
    char value[16];
    if (measured(s.truePeak)) {
        formatTenths(value, s.truePeak, false);
    } else {
        join(value, "--");
    }
    const double unitW = textWidth(cr, " dBTP", Face::Sans, 15 * k);
    const double w = drawText(cr, value, pv.x, pv.y + pv.h - 4 * k, Face::MonoBold, 24 * k,
                              kColourText, Align::Left, pv.w - unitW);
    drawText(cr, " dBTP", pv.x + w, pv.y + pv.h - 4 * k, Face::Sans, 15 * k, kColourText,
             Align::Left, unitW);

    // Bar from -20 to +3 dBTP with the ceiling marked.
    const Rect& b = L.peakBar;
    fill(cr, b, kColourGrid);
    auto xOf = [&](double db) {
        // Maps -20 to +3 dBTP onto the bar and holds values beyond it at the ends: -3 lies at
        // 17/23, about 74 percent along.
        const double t = (db - kPeakBarLow) / (kPeakBarHigh - kPeakBarLow);
        return b.x + b.w * (t < 0 ? 0 : (t > 1 ? 1 : t));
    };
    const double cx = xOf(s.ceiling);
    if (measured(s.truePeak)) {
        const double px = xOf(s.truePeak);
        // The part up to the ceiling and the part above it get their own colours. With a ceiling
        // of -1 and a peak of +1 the second colour covers the last 2 dB of the fill.
        fill(cr, Rect{b.x, b.y, (px < cx ? px : cx) - b.x, b.h}, kColourWithin);
        if (px > cx) fill(cr, Rect{cx, b.y, px - cx, b.h}, kColourOver);
    }
    fill(cr, Rect{cx - k, b.y - 3 * k, 2 * k, b.h + 6 * k}, kColourTargetLine);
    for (const double db : kPeakBarLabels) {
        char label[16];
        formatTenths(label, db, true);
        // These labels are whole numbers, so the last two characters are ".0". With the sign asked
        // for, 3 reads "+3" while 0 stays "0".
        label[std::strlen(label) - 2] = '\0';
        drawText(cr, label, xOf(db), b.y + b.h + 13 * k, Face::Mono, 11 * k, kColourDimText,
                 Align::Centre, 30 * k);
    }

    // The over indicator: a word and the amount, never colour alone.
    const Rect& o = L.overBox;
    // The verdict comes from the snapshot and is not worked out again from peak and ceiling, so
    // this box and the colour of the peak status line agree.
    if (s.tpOver != 0) {
        fill(cr, o, kColourOver);
        char amount[16], text[32];
        // Headroom is negated to show the excess: -0.7 dB of headroom reads "OVER +0.7 dB".
        formatTenths(amount, -s.tpHeadroom, true);
        join(text, "OVER ", amount, " dB");
        drawText(cr, text, o.x + o.w / 2, o.y + o.h / 2 + 6 * k, Face::SansBold, 16 * k, 0xffffff,
                 Align::Centre, o.w - 8 * k);
    } else {
        fill(cr, o, kColourPanel);
        drawText(cr, measured(s.truePeak) ? "PEAKS OK" : "NO PEAK", o.x + o.w / 2,
                 o.y + o.h / 2 + 6 * k, Face::SansBold, 16 * k,
                 measured(s.truePeak) ? kColourWithin : kColourDimText, Align::Centre, o.w - 8 * k);
    }

    const Rect& r = L.ratioBox;
    // The two rows differ in value, label and baseline. They are tested against the ratio
    // threshold, not the loudness one, because ratios have a floor of their own.
    for (int i = 0; i < 2; ++i) {
        const float ratio = i == 0 ? s.plr : s.psr;
        const double base = r.y + (i == 0 ? 18 : 42) * k;
        drawText(cr, i == 0 ? "PLR" : "PSR", r.x, base, Face::Sans, 15 * k, kColourDimText,
                 Align::Left, 40 * k);
        char number[16];
        if (ratio > kRatioShownAsDashesAtOrBelow) {
            formatTenths(number, ratio, false);
        } else {
            join(number, "--");
        }
        const double uw = textWidth(cr, " LU", Face::Sans, 14 * k);
        drawText(cr, " LU", r.x + r.w, base, Face::Sans, 14 * k, kColourDimText, Align::Right, uw);
        drawText(cr, number, r.x + r.w - uw, base, Face::MonoBold, 18 * k, kColourText,
                 Align::Right, r.w - uw - 44 * k);
    }
}

void drawStatusRow(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s) {
    const double k = L.scale;
    // The copy has the same size as the field and is ended by join, so cairo gets a terminated
    // string even if all 40 characters of the field are in use.
    char line[kSnapshotTextSize];
    join(line, s.status);
    drawText(cr, line, L.statusLine.x, L.statusLine.y + 20 * k, Face::SansBold, 17 * k, kColourText,
             Align::Left, L.statusLine.w);
    join(line, s.peakStatus);
    const Rect& p = L.peakStatusLine;
    drawText(cr, line, p.x + p.w, p.y + 20 * k, Face::SansBold, 17 * k,
             s.tpOver != 0 ? kColourOver : kColourText, Align::Right, p.w);
}

void drawActionsRow(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s) {
    const double k = L.scale;
    button(cr, L.resetButton, "Reset", k, false);
    button(cr, L.pauseButton, s.paused != 0 ? "Paused" : "Pause", k, s.paused != 0);
    const double base = L.resetButton.y + L.resetButton.h / 2 + 5 * k;
    // A control that is not offered gets neither label nor button, and its place stays empty.
    // actionAt makes the same test, so that empty place does not react to clicks.
    if (s.transport != kNotOffered) {
        const Rect& t = L.transportButton;
        drawText(cr, "Transport", t.x - 6 * k, base, Face::Sans, 14 * k, kColourDimText,
                 Align::Right, 80 * k);
        const int32_t m = s.transport >= 0 && s.transport < kTransportModeCount ? s.transport : 0;
        button(cr, t, kTransportModeNames[m], k, m != 0);
    }
    if (s.hostUpdates != kNotOffered) {
        const Rect& h = L.hostUpdatesButton;
        drawText(cr, "Host Updates", h.x - 6 * k, base, Face::Sans, 14 * k, kColourDimText,
                 Align::Right, 96 * k);
        // An unexpected value shows the first mode's name, which avoids reading past the end of
        // the name table.
        const int32_t m =
            s.hostUpdates >= 0 && s.hostUpdates < kHostUpdatesModes ? s.hostUpdates : 0;
        button(cr, h, kHostUpdatesNames[m], k, false);
    }
    char clock[16];
    formatClock(clock, s.seconds);
    const Rect& tb = L.timeBox;
    // The clock is drawn first because its width decides where the word before it ends.
    const double w = drawText(cr, clock, tb.x + tb.w, base, Face::MonoBold, 18 * k, kColourText,
                              Align::Right, tb.w * 0.6);
    drawText(cr, "Time ", tb.x + tb.w - w, base, Face::Sans, 14 * k, kColourDimText, Align::Right,
             tb.w * 0.4);
}

}  // namespace

MeterLayout layoutFor(double scale) {
    // The limited scale is stored in the layout, and the painters take it from there. Using the
    // requested scale instead would make text and boxes disagree at the limits.
    const double k = scale < kMinScale ? kMinScale : (scale > kMaxScale ? kMaxScale : scale);
    MeterLayout L{};
    L.scale = k;
    L.width = static_cast<int32_t>(std::lround(kDefaultWidth * k));
    L.height = static_cast<int32_t>(std::lround(kDefaultHeight * k));
    auto R = [k](double x, double y, double w, double h) {
        return Rect{x * k, y * k, w * k, h * k};
    };
    // Controls row.
    L.platformPrev = R(82, 8, 26, 28);
    // Coordinates are in design units at scale 1. Each box has to lie inside the region that
    // regionRect gives for its row, because a partial redraw clips to that region.
    L.platformName = R(110, 8, 196, 28);
    L.platformNext = R(308, 8, 26, 28);
    // Left panel.
    L.integratedBox = R(12, 70, 228, 58);
    L.shortTermRow = R(12, 150, 228, 34);
    L.momentaryRow = R(12, 192, 228, 34);
    L.rangeRow = R(12, 236, 228, 26);
    // Graph.
    L.graphArea = R(252, 46, 498, 240);
    // The plot leaves 40 units on the left of the graph area for loudness labels, 20 above for the
    // captions and 30 below for the time labels.
    L.plot = R(292, 66, 450, 190);
    // True-peak row.
    L.peakValue = R(12, 296, 170, 44);
    L.peakBar = R(196, 306, 262, 16);
    L.overBox = R(474, 298, 126, 38);
    L.ratioBox = R(616, 292, 134, 50);
    // Status lines.
    L.statusLine = R(12, 350, 364, 30);
    L.peakStatusLine = R(384, 350, 366, 30);
    // Actions row.
    L.resetButton = R(12, 396, 68, 32);
    L.pauseButton = R(88, 396, 78, 32);
    L.transportButton = R(246, 396, 118, 32);
    L.hostUpdatesButton = R(468, 396, 124, 32);
    L.timeBox = R(600, 396, 150, 32);
    return L;
}

GraphScale graphScaleFor(const DisplaySnapshot& s, const LoudnessTrace& trace, const ViewState& v) {
    double low = s.target - kGraphHalfSpanLu, high = s.target + kGraphHalfSpanLu;
    // Widens the range until the reading fits or the limit is reached. For a target of -23 the
    // range starts at -35 to -11, and a reading of -40.2 lowers the bottom to -41. The limits are
    // tested before each step, so the range can end beyond them: the bottom goes from -59 to -65.
    auto take = [&](float lufs) {
        if (!measured(lufs)) return;
        while (lufs < low && low > kGraphLowestLufs) low -= kGraphGrowStepLu;
        while (lufs > high && high < 0.0) high += kGraphGrowStepLu;
    };
    for (int32_t i = 0; i < s.historyCount && i < kSnapshotHistoryPoints; ++i)
        if (s.history[i] > kShownAsDashesAtOrBelow) take(s.target + s.history[i]);
    const int32_t shown = traceShown(trace, v);
    // Looks at every shown sample, including those the stride skips when drawing, so the scale
    // does not depend on which points happen to be drawn.
    for (int32_t age = 0; age < shown; ++age) {
        const TraceSample* t = traceSample(trace, age);
        take(t->shortTerm);
        take(t->momentary);
    }
    return GraphScale{high, low};
}

double graphY(const MeterLayout& L, const GraphScale& g, double lufs) {
    // With the plot at y 66 and 190 high, and a range of -35 to -11, a loudness of -23 lands at
    // 161. The range starts 24 LU wide and can only grow, so the divisor is not zero.
    return L.plot.y + L.plot.h * (g.top - lufs) / (g.top - g.bottom);
}

// The regions tile the window without overlap, which lets one be repainted without touching its
// neighbours. The last one runs to the rounded window height, so no strip is left at the bottom.
Rect regionRect(const MeterLayout& L, Region region) {
    const double k = L.scale, w = L.width;
    switch (region) {
        case RegionControls:
            return Rect{0, 0, w, 44 * k};
        case RegionReadings:
            return Rect{0, 44 * k, 250 * k, 246 * k};
        case RegionGraph:
            return Rect{250 * k, 44 * k, w - 250 * k, 246 * k};
        case RegionPeak:
            return Rect{0, 290 * k, w, 56 * k};
        case RegionStatus:
            return Rect{0, 346 * k, w, 44 * k};
        case RegionActions:
            return Rect{0, 390 * k, w, static_cast<double>(L.height) - 390 * k};
        case RegionAll:
            break;
    }
    return Rect{0, 0, w, static_cast<double>(L.height)};
}

uint32_t changedRegions(const DisplaySnapshot& a, const DisplaySnapshot& b) {
    uint32_t r = 0;
    // Target and tolerance affect the text, the bars and the graph alike, so a change marks three
    // regions. A field newly drawn by a painter must be added to the test for its region, or the
    // display goes stale; the two maxima and gainToTarget are absent because no painter reads
    // them.
    const bool judged =
        a.target != b.target || a.tolerance != b.tolerance || a.platform != b.platform;
    if (judged || a.ceiling != b.ceiling) r |= RegionControls;
    if (judged || a.integrated != b.integrated || a.shortTerm != b.shortTerm ||
        a.momentary != b.momentary || a.range != b.range)
        r |= RegionReadings;
    if (judged || a.historyCount != b.historyCount ||
        std::memcmp(a.history, b.history, sizeof a.history) != 0)
        r |= RegionGraph;
    // The ceiling is tested here as well as for the controls row, since it is written there and
    // marked on the peak bar.
    if (a.truePeak != b.truePeak || a.ceiling != b.ceiling || a.tpOver != b.tpOver ||
        a.tpHeadroom != b.tpHeadroom || a.plr != b.plr || a.psr != b.psr)
        r |= RegionPeak;
    // tpOver belongs here too because it sets the colour of the peak status line, even when the
    // text stays the same.
    if (a.tpOver != b.tpOver || std::memcmp(a.status, b.status, sizeof a.status) != 0 ||
        std::memcmp(a.peakStatus, b.peakStatus, sizeof a.peakStatus) != 0)
        r |= RegionStatus;
    if (a.paused != b.paused || a.transport != b.transport || a.hostUpdates != b.hostUpdates ||
        a.seconds != b.seconds)
        r |= RegionActions;
    return r;
}

void drawMeter(cairo_t* cr, const MeterLayout& L, const DisplaySnapshot& s,
               const LoudnessTrace& trace, const ViewState& v, uint32_t regions) {
    // Unknown bits are dropped, and a request with nothing left returns before the context is
    // touched.
    regions &= RegionAll;
    if (regions == 0) return;
    cairo_save(cr);
    // Collects the requested rectangles into one path, so the clip is their union. This relies on
    // each region being a single bit below RegionAll.
    for (uint32_t bit = 1; bit < RegionAll; bit <<= 1) {
        if ((regions & bit) == 0) continue;
        const Rect r = regionRect(L, static_cast<Region>(bit));
        cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    }
    cairo_clip(cr);
    // SOURCE replaces the old pixels, alpha included, so nothing of the last frame shows through.
    // OVER has to be back before the painters run, as they lay the tolerance bands on with partial
    // alpha.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    colour(cr, kColourBackground);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if ((regions & RegionControls) != 0) {
        fill(cr, regionRect(L, RegionControls), kColourPanel);
        drawControlsRow(cr, L, s);
    }
    if ((regions & RegionReadings) != 0) drawLeftPanel(cr, L, s);
    if ((regions & RegionGraph) != 0) drawGraph(cr, L, s, trace, v);
    if ((regions & RegionPeak) != 0) drawPeakRow(cr, L, s);
    if ((regions & RegionStatus) != 0) drawStatusRow(cr, L, s);
    if ((regions & RegionActions) != 0) {
        const double k = L.scale;
        fill(cr, Rect{0, 390 * k, static_cast<double>(L.width), 50 * k}, kColourPanel);
        drawActionsRow(cr, L, s);
    }
    cairo_restore(cr);
}

// Works out the new value from the snapshot on display and changes nothing in it. A click on the
// graph is the exception to the pattern: it flips v.longSpan and still returns None, so the caller
// has to compare the view state to know that a redraw is due.
ControlAction actionAt(const MeterLayout& L, const DisplaySnapshot& s, ViewState& v, double x,
                       double y, int button) {
    const bool click = button == 1;
    const bool wheelUp = button == 4, wheelDown = button == 5;
    const int32_t p = isPlatform(s.platform) ? s.platform : 0;
    const bool onPlatform = L.platformPrev.contains(x, y) || L.platformName.contains(x, y) ||
                            L.platformNext.contains(x, y);
    if (onPlatform) {
        int32_t step = 0;
        // A click on the name counts as a step forward, like the right arrow. The wheel works over
        // the name and both arrows.
        if (click) step = L.platformPrev.contains(x, y) ? -1 : 1;
        if (wheelUp) step = -1;
        if (wheelDown) step = 1;
        if (step == 0) return {ControlKind::None, 0};
        // Adding the count before the remainder makes a step back from index 0 land on the last
        // platform instead of on -1.
        return {ControlKind::Platform, (p + step + kPlatformCount) % kPlatformCount};
    }
    if (!click) return {ControlKind::None, 0};
    if (L.resetButton.contains(x, y)) return {ControlKind::Reset, 0};
    if (L.pauseButton.contains(x, y)) return {ControlKind::Pause, s.paused != 0 ? 0 : 1};
    // Each click moves to the next mode and wraps after the last. The button's place is ignored
    // when the edition has no such control.
    if (s.transport != kNotOffered && L.transportButton.contains(x, y))
        return {ControlKind::Transport, (s.transport + 1) % kTransportModeCount};
    if (s.hostUpdates != kNotOffered && L.hostUpdatesButton.contains(x, y))
        return {ControlKind::HostUpdates, (s.hostUpdates + 1) % kHostUpdatesModes};
    if (L.graphArea.contains(x, y)) v.longSpan = !v.longSpan;
    return {ControlKind::None, 0};
}

void formatTenths(char (&out)[16], double value, bool plus) {
    // NaN and infinities print as 0.0, and the limits below keep the rounding within a long and
    // the text within 16 characters: the longest is "-99999.0".
    if (!std::isfinite(value)) value = 0;
    if (value > 99999) value = 99999;
    if (value < -99999) value = -99999;
    // Rounds before the sign is chosen, so -0.04 prints "0.0" without a minus, and -23.46 becomes
    // -235 tenths and prints "-23.5".
    long tenths = std::lround(value * 10.0);
    char* o = out;
    if (tenths < 0) {
        *o++ = '-';
        tenths = -tenths;
    } else if (plus && tenths > 0) {
        *o++ = '+';
    }
    char digits[12];
    int n = 0;
    long whole = tenths / 10;
    // Digits come out lowest first and are copied back in reverse. The body runs at least once, so
    // 0.4 keeps its leading zero.
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    while (n > 0) *o++ = digits[--n];
    *o++ = '.';
    *o++ = static_cast<char>('0' + tenths % 10);
    *o = '\0';
}

void formatClock(char (&out)[16], double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // 359999 seconds is 99:59:59, the largest time that fits two digits of hours.
    if (seconds > 359999) seconds = 359999;
    // Fractions are cut off, not rounded: 65.9 shows 1:05.
    const long t = static_cast<long>(seconds);
    const long h = t / 3600, m = (t / 60) % 60, sec = t % 60;
    char* o = out;
    // From an hour on, minutes take two digits, so 3725 seconds reads 1:02:05. Below that a
    // leading zero is left out, and 605 seconds reads 10:05.
    if (h > 0) {
        if (h >= 10) *o++ = static_cast<char>('0' + h / 10);
        *o++ = static_cast<char>('0' + h % 10);
        *o++ = ':';
        *o++ = static_cast<char>('0' + m / 10);
    } else if (m >= 10) {
        *o++ = static_cast<char>('0' + m / 10);
    }
    *o++ = static_cast<char>('0' + m % 10);
    *o++ = ':';
    *o++ = static_cast<char>('0' + sec / 10);
    *o++ = static_cast<char>('0' + sec % 10);
    *o = '\0';
}

}  // namespace orlavex::display
