// One redraw of the meter's face at the default size (scale 1) and at
// scale 2, into an image surface as the editor's back buffer: a full
// programme's snapshot with a full minute of history and ten minutes of the
// view's own trace, the heaviest frame the editor paints.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "display/meter_view.h"

namespace {

using namespace orlavex::display;

DisplaySnapshot programmeSnapshot() {
    DisplaySnapshot s{};
    s.momentary = -12.9f;
    s.shortTerm = -13.8f;
    s.integrated = -14.2f;
    s.range = 6.4f;
    s.truePeak = -1.3f;
    s.momentaryMax = -9.0f;
    s.shortTermMax = -11.0f;
    s.seconds = 192.0f;
    s.tpHeadroom = 0.3f;
    s.plr = 12.9f;
    s.psr = 8.1f;
    s.target = -14.0f;
    s.ceiling = -1.0f;
    s.tolerance = 1.0f;
    s.transport = 0;
    s.hostUpdates = 2;
    s.historyCount = kSnapshotHistoryPoints;
    for (int i = 0; i < kSnapshotHistoryPoints; ++i)
        s.history[i] = static_cast<float>(2.0 * std::sin(i * 0.3));
    std::strcpy(s.status, "Turned down 0.2 dB");
    std::strcpy(s.peakStatus, "Peaks OK, 0.3 dB headroom");
    return s;
}

void Redraw(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0)) / 100.0;
    const bool longSpan = state.range(1) != 0;
    const MeterLayout layout = layoutFor(scale);
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    cairo_t* cr = cairo_create(surface);
    const DisplaySnapshot s = programmeSnapshot();
    auto trace = std::make_unique<LoudnessTrace>();
    clearTrace(*trace);
    DisplaySnapshot moving = s;
    for (int i = 0; i < kTraceCapacity; ++i) {
        moving.momentary = static_cast<float>(-14.0 + 3.0 * std::sin(i * 0.05));
        moving.shortTerm = static_cast<float>(-14.0 + 1.5 * std::sin(i * 0.01));
        moving.seconds = static_cast<float>(i) * 0.1f;
        updateTrace(*trace, moving, i * kTraceStepSeconds);
    }
    ViewState view{longSpan};
    for (auto _ : state) {
        drawMeter(cr, layout, s, *trace, view);
        cairo_surface_flush(surface);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
// Scale in hundredths; graph over one minute (0) or ten (1).
BENCHMARK(Redraw)->Args({100, 0})->Args({100, 1})->Args({200, 0})->Unit(benchmark::kMicrosecond);

}  // namespace
