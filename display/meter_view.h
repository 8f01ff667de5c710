// The meter's face, drawn with cairo from a DisplaySnapshot and the view's
// own trace: the layout (one scale factor, no bitmaps), the drawing and what
// a click at a point asks of the controls. Format-free: no host, no window
// system here.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "display_snapshot.h"
#include "loudness_trace.h"

namespace orlavex::display {

// The face at scale 1 (96 dpi).
inline constexpr int32_t kDefaultWidth = 760;
inline constexpr int32_t kDefaultHeight = 440;
inline constexpr double kMinScale = 0.75;
inline constexpr double kMaxScale = 4.0;

struct Rect {
    double x, y, w, h;
    bool contains(double px, double py) const {
        return px >= x && px < x + w && py >= y && py < y + h;
    }
};

// Every region in window pixels at one scale.
struct MeterLayout {
    double scale;
    int32_t width, height;
    Rect platformPrev, platformName, platformNext;
    Rect integratedBox;  // the big number and its unit
    Rect shortTermRow, momentaryRow, rangeRow;
    Rect graphArea;  // the whole graph panel (a click toggles its span)
    Rect plot;       // the plotting area inside it
    Rect peakValue, peakBar, overBox, ratioBox;
    Rect statusLine, peakStatusLine;
    Rect resetButton, pauseButton, transportButton, hostUpdatesButton, timeBox;
};

// [any] The layout at `scale` (limited to kMinScale..kMaxScale).
MeterLayout layoutFor(double scale);

// What the view remembers between frames beyond the snapshot.
struct ViewState {
    bool longSpan;  // graph over ten minutes instead of one
};

// The loudness span of the graph's y axis, LUFS.
struct GraphScale {
    double top, bottom;
};

// [any] The target +/- 12 LU, grown in 6 LU steps to hold what is shown.
GraphScale graphScaleFor(const DisplaySnapshot& s, const LoudnessTrace& trace, const ViewState& v);
// [any] The y coordinate of `lufs` in the plot.
double graphY(const MeterLayout& layout, const GraphScale& g, double lufs);

// The face's regions, as bits: a frame repaints only those whose inputs
// changed.
enum Region : uint32_t {
    RegionControls = 1u << 0,  // platform, target, ceiling
    RegionReadings = 1u << 1,  // integrated, short-term, momentary, range
    RegionGraph = 1u << 2,
    RegionPeak = 1u << 3,  // true peak, over, PLR, PSR
    RegionStatus = 1u << 4,
    RegionActions = 1u << 5,  // buttons and the measured time
    RegionAll = (1u << 6) - 1,
};

// [any] The window rectangle of one region (a single bit).
Rect regionRect(const MeterLayout& layout, Region region);

// [any] The regions whose inputs differ between two snapshots (the trace
// and the view state count for the graph; the caller adds them).
uint32_t changedRegions(const DisplaySnapshot& before, const DisplaySnapshot& after);

// [view thread] Paints the regions in `regions` (bits of Region), leaving
// every other pixel as it was.
void drawMeter(cairo_t* cr, const MeterLayout& layout, const DisplaySnapshot& s,
               const LoudnessTrace& trace, const ViewState& v, uint32_t regions = RegionAll);

// Pointer input: button 1 is a click, 4 and 5 the wheel up and down.
// [view thread] What the input at (x, y) asks of the controls; a click on
// the graph toggles its span in `v` (ControlKind::None is returned then).
ControlAction actionAt(const MeterLayout& layout, const DisplaySnapshot& s, ViewState& v, double x,
                       double y, int button);

// [any] Text helpers, locale-free: one decimal with a minus sign and, with
// `plus`, a plus sign from +0.05 on ("-14.2", "+0.3"); and a measured time
// as m:ss, or h:mm:ss from an hour on.
void formatTenths(char (&out)[16], double value, bool plus);
void formatClock(char (&out)[16], double seconds);

}  // namespace orlavex::display
