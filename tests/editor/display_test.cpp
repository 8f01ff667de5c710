// The drawing code without a window: which regions a change repaints, and
// that a frame leaves the regions it does not repaint as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../../display/meter_view.h"

namespace {

using namespace orlavex::display;

// Baseline for both tests. Value-initialisation zeroes what is not set here, tpOver and paused
// included, and each value has to differ from what a case below assigns, or that case would change
// nothing.
DisplaySnapshot measuring() {
    DisplaySnapshot s{};
    s.momentary = -14.0f;
    s.shortTerm = -14.5f;
    s.integrated = -15.0f;
    s.range = 4.0f;
    s.truePeak = -3.0f;
    s.target = -14.0f;
    s.ceiling = -1.0f;
    s.tolerance = 1.0f;
    s.seconds = 10.0f;
    s.historyCount = kSnapshotHistoryPoints;
    for (float& h : s.history) h = -1.0f;
    std::strcpy(s.status, "Turned up 1.0 dB");
    std::strcpy(s.peakStatus, "Peaks OK, 2.0 dB headroom");
    return s;
}

// Each row alters the baseline through one function and compares the whole mask for equality, so a
// region repainted needlessly fails just as a missed one does.
TEST(DisplayRegions, EachChangeRepaintsTheRegionsThatShowIt) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(DisplaySnapshot&);
        uint32_t regions;
    };
    const Case cases[] = {
        {"integrated", [](DisplaySnapshot& s) { s.integrated = -12.0f; }, RegionReadings},
        {"momentary", [](DisplaySnapshot& s) { s.momentary = -12.0f; }, RegionReadings},
        {"history", [](DisplaySnapshot& s) { s.history[59] = 2.0f; }, RegionGraph},
        {"true peak", [](DisplaySnapshot& s) { s.truePeak = -2.0f; }, RegionPeak},
        {"over", [](DisplaySnapshot& s) { s.tpOver = 1; }, RegionPeak | RegionStatus},
        {"status", [](DisplaySnapshot& s) { s.status[0] = 'X'; }, RegionStatus},
        {"time", [](DisplaySnapshot& s) { s.seconds = 11.0f; }, RegionActions},
        {"pause", [](DisplaySnapshot& s) { s.paused = 1; }, RegionActions},
        {"ceiling", [](DisplaySnapshot& s) { s.ceiling = -2.0f; }, RegionControls | RegionPeak},
        {"target", [](DisplaySnapshot& s) { s.target = -16.0f; },
         RegionControls | RegionReadings | RegionGraph},
        {"nothing", [](DisplaySnapshot&) {}, 0},
    };
    for (const Case& c : cases) {
        // Rebuilt for each row, so that changes do not add up from one case to the next.
        const DisplaySnapshot before = measuring();
        DisplaySnapshot after = before;
        c.change(after);
        EXPECT_EQ(changedRegions(before, after), c.regions) << c.what;
    }
}

// Copies the region out, so the result stays comparable after later drawing. There is no bounds
// check: the rectangle must lie within the surface, whose pixels must be 32 bits wide.
std::vector<uint32_t> pixelsIn(cairo_surface_t* surface, const Rect& r) {
    // Cairo may still hold drawing back; it must be flushed before the memory is read directly.
    cairo_surface_flush(surface);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
    // Bytes to pixels. Rows may be padded, so they are stepped by stride, not by width.
    const int stride = cairo_image_surface_get_stride(surface) / 4;
    std::vector<uint32_t> out;
    // Edges are truncated: y 10.5 with height 20 covers rows 10 to 29.
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
        for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
            out.push_back(data[y * stride + x]);
    return out;
}

TEST(DisplayRegions, AFrameLeavesTheOtherRegionsAlone) {
    const MeterLayout L = layoutFor(1.0);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, L.width, L.height);
    cairo_t* cr = cairo_create(surface);
    auto trace = std::make_unique<LoudnessTrace>();
    clearTrace(*trace);
    const ViewState view{false};
    const DisplaySnapshot a = measuring();
    drawMeter(cr, L, a, *trace, view);
    const auto readings = pixelsIn(surface, regionRect(L, RegionReadings));
    const auto peak = pixelsIn(surface, regionRect(L, RegionPeak));

    DisplaySnapshot b = a;
    // A readings change that the peak-only frame must not show; with equal data the comparison
    // would prove nothing.
    b.integrated = -9.0f;
    b.truePeak = 1.0f;
    b.tpOver = 1;
    drawMeter(cr, L, b, *trace, view, RegionPeak);
    EXPECT_EQ(pixelsIn(surface, regionRect(L, RegionReadings)), readings);
    EXPECT_NE(pixelsIn(surface, regionRect(L, RegionPeak)), peak);
    // The same frame in full differs in both.
    drawMeter(cr, L, b, *trace, view);
    // Shows that the new integrated value does alter these pixels, so the equality above came from
    // the region mask.
    EXPECT_NE(pixelsIn(surface, regionRect(L, RegionReadings)), readings);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
