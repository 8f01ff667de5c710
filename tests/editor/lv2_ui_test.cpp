// The LV2 UI in a small direct host under Xvfb: the UI found through the
// bundle's Turtle (lilv), its binary loaded with dlopen, the DSP run through
// lilv and its outputs handed to the UI with port_event, as hosts do.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/ui/ui.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../display/meter_view.h"
#include "../../display/palette.h"
#include "../../lv2/port_table.h"
#include "lv2_host.h"
#include "test_signals.h"
#include "x11_test_display.h"

namespace {

using namespace orlavex;
using namespace orlavex::display;
using namespace orlavex::lv2;

// The DSP instances and the sines fed to them share this rate, so a sine made at 1000 Hz is 1000
// Hz to the meter too.
constexpr double kRate = 48000.0;

// Converts a peak level in dB to a linear amplitude, for example -23 dB to about 0.071.
double amplitudeOf(double db) {
    return std::pow(10.0, db / 20.0);
}

// The UI's binary, as lilv finds it from the plug-in's description.
std::string uiBinaryPath(std::string& uiClass) {
    const LilvPlugin* plugin = lv2host::plugin();
    LilvUIs* uis = lilv_plugin_get_uis(plugin);
    std::string path;
    LILV_FOREACH(uis, i, uis) {
        const LilvUI* ui = lilv_uis_get(uis, i);
        // If no UI matches, both the path and uiClass stay empty, which SetUpTestSuite reports as
        // a missing X11 UI.
        if (std::string(lilv_node_as_uri(lilv_ui_get_uri(ui))) != kUiUri) continue;
        const LilvNodes* classes = lilv_ui_get_classes(ui);
        // With several classes the last one listed stays in uiClass.
        LILV_FOREACH(nodes, c, classes) uiClass = lilv_node_as_uri(lilv_nodes_get(classes, c));
        // The parsed path is a string that lilv allocates, so it is copied into `path` and then
        // released with lilv_free.
        char* file = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        path = file;
        lilv_free(file);
    }
    lilv_uis_free(uis);
    return path;
}

// Stands in for the host's controller: instantiate gets a pointer to this object and the static
// callback casts it back, recording the writes in the order they arrive.
struct Writes {
    std::vector<std::pair<uint32_t, float>> values;
    static void write(LV2UI_Controller c, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer) {
        // Format 0 is LV2's plain float protocol for control ports; other writes are ignored, so
        // they never show up in `values`.
        if (format != 0 || size != sizeof(float)) return;
        float v;
        std::memcpy(&v, buffer, sizeof v);
        static_cast<Writes*>(c)->values.emplace_back(port, v);
    }
};

// The suite setup runs once and leaves its outcome in static strings, which SetUp turns into a
// skip or a failure for each test. A missing Xvfb skips the tests, while an Xvfb that is installed
// but does not start fails them.
class Lv2Ui : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!x11test::startServer(why)) {
            if (!x11test::xvfbInstalled())
                skipAll = why;
            else
                failAll = why;
            return;
        }
        // The tests look for pixels at the places layoutFor(1.0) gives, so the scale is fixed
        // before a UI is created.
        setenv("ORLAVEX_UI_SCALE", "1", 1);
        std::string uiClass;
        const std::string path = uiBinaryPath(uiClass);
        if (path.empty() || uiClass != LV2_UI__X11UI) {
            failAll = "the bundle declares no X11 UI";
            return;
        }
        // RTLD_NOW resolves the functions at once, so an undefined one makes dlopen fail here and
        // not in the middle of a test. The library stays loaded because the tests call through
        // `descriptor`.
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        const auto entry =
            lib != nullptr
                ? reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(lib, "lv2ui_descriptor"))
                : nullptr;
        // Index 0 asks for the binary's first UI descriptor; a failed dlopen or dlsym ends in the
        // same null check below.
        descriptor = entry != nullptr ? entry(0) : nullptr;
        if (descriptor == nullptr) failAll = "cannot load the UI from " + path;
    }
    void SetUp() override {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
        // use `descriptor` without checking it.
        if (!skipAll.empty()) GTEST_SKIP() << skipAll;
        ASSERT_TRUE(failAll.empty()) << failAll;
    }
    static inline std::string skipAll, failAll;
    static inline const LV2UI_Descriptor* descriptor = nullptr;
};

// A UI in a parent window, with the host's side of its features.
struct OpenUi {
    // The parent window must exist before instantiate, which receives its id. The UI is handed
    // pointers to `writes`, `resize` and this object, so an OpenUi has to stay at one address
    // while its UI is open.
    explicit OpenUi(const LV2UI_Descriptor* d) : descriptor(d) {
        parent = x11test::openParent(kDefaultWidth, kDefaultHeight);
        resize = LV2UI_Resize{this, &OpenUi::onResize};
        // The data pointer of this feature is the window id itself, not the address of a variable.
        LV2_Feature parentFeature{LV2_UI__parent,
                                  reinterpret_cast<void*>(static_cast<uintptr_t>(parent.window))};
        LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        const LV2_Feature* features[] = {&parentFeature, &resizeFeature, nullptr};
        LV2UI_Widget widget = nullptr;
        // A null handle means that the UI refused to open; tests assert on it before they use the
        // other methods.
        handle = d->instantiate(d, kPluginUri, "", &Writes::write, &writes, &widget, features);
        // For an X11 UI the widget is a window id carried in a pointer.
        widgetId = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(widget));
        idleInterface =
            static_cast<const LV2UI_Idle_Interface*>(d->extension_data(LV2_UI__idleInterface));
    }
    ~OpenUi() {
        // The UI goes first: destroying the parent window also destroys its children, and the UI
        // would then be cleaning up a window that is gone.
        if (handle != nullptr) descriptor->cleanup(handle);
        x11test::closeParent(parent);
    }
    // Only this callback sets width and height, so they stay 0 until the UI asks for a size.
    static int onResize(LV2UI_Feature_Handle h, int w, int hgt) {
        static_cast<OpenUi*>(h)->width = w;
        static_cast<OpenUi*>(h)->height = hgt;
        return 0;
    }
    void event(uint32_t port, float v) { descriptor->port_event(handle, port, sizeof v, 0, &v); }
    // Every control port of the DSP, as a host hands them to its UI.
    void eventsFrom(const lv2host::Instance& dsp) {
        // Control inputs are sent as well, so the UI learns of settings made directly on the DSP,
        // such as the platform. Ports of other kinds are passed over.
        for (uint32_t i = 0; i < kPortCount; ++i) {
            const PortInfo& p = portInfo(i);
            if (p.kind == PortKind::ControlIn || p.kind == PortKind::ControlOut)
                event(i, dsp.get(p.symbol));
        }
    }
    void idle() { idleInterface->idle(handle); }
    x11test::Image grab() const { return x11test::grab(parent, kDefaultWidth, kDefaultHeight); }

    const LV2UI_Descriptor* descriptor;
    x11test::Parent parent;
    LV2UI_Resize resize{};
    Writes writes;
    LV2UI_Handle handle = nullptr;
    uint32_t widgetId = 0;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    int width = 0, height = 0;
};

// Feeds `seconds` of a 1 kHz sine in 100 ms runs, handing the outputs to
// the UI after each, at about `pace` times real time.
void play(lv2host::Instance& dsp, OpenUi& ui, double db, double seconds, double pace = 5.0) {
    // A run of 0.1 s holds 100 whole cycles of 1 kHz, so the same buffer can be repeated without a
    // jump at the joins.
    const auto s = testsignals::sine(1000.0, amplitudeOf(db), kRate, 0.1);
    for (double t = 0; t < seconds; t += 0.1) {
        dsp.feed(s, s);
        ui.eventsFrom(dsp);
        ui.idle();
        // At the default pace a run lasts 20 ms, so 6 s of signal take a little over 1.2 s of real
        // time.
        std::this_thread::sleep_for(std::chrono::duration<double>(0.1 / pace));
    }
    // Gives the UI time to draw the last values before the caller grabs the window.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

int overPixels(const x11test::Image& image) {
    const Rect& o = layoutFor(1.0).overBox;
    return x11test::countColour(image, static_cast<int>(o.x), static_cast<int>(o.y),
                                static_cast<int>(o.w), static_cast<int>(o.h), kColourOver, 12);
}

TEST_F(Lv2Ui, OpensInTheHostsWindowAtTheDefaultSize) {
    OpenUi ui(descriptor);
    ASSERT_NE(ui.handle, nullptr);
    EXPECT_NE(ui.widgetId, 0u);
    // The id returned as the widget must be that of a window really created inside the host's one.
    EXPECT_EQ(x11test::firstChild(ui.parent), ui.widgetId);
    EXPECT_EQ(ui.width, kDefaultWidth);
    EXPECT_EQ(ui.height, kDefaultHeight);
    ASSERT_NE(ui.idleInterface, nullptr);
}

TEST_F(Lv2Ui, ShowsWhatTheOutputsSay) {
    lv2host::Instance dsp(kRate);
    ASSERT_TRUE(dsp.ok());
    dsp.set("platform", static_cast<float>(kCustomPlatform));  // ceiling -1, no loud-master rule
    OpenUi ui(descriptor);
    ASSERT_NE(ui.handle, nullptr);
    const MeterLayout L = layoutFor(1.0);
    const Rect& box = L.integratedBox;
    // Copies the box's pixels row by row, so two readings can be compared without recognising the
    // digits.
    auto region = [&](const x11test::Image& image) {
        std::vector<uint32_t> r;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x)
                r.push_back(image.at(x, y));
        return r;
    };
    // Integrated loudness is built from 400 ms blocks, so 0.2 s of signal gives a picture of the
    // box without a reading.
    play(dsp, ui, -23.0, 0.2);
    const auto none = region(ui.grab());

    // The graph line at -23 LUFS (target -14: the axis spans -26 .. -2),
    // from the UI's own trace.
    play(dsp, ui, -23.0, 6.0);
    x11test::Image image = ui.grab();
    const GraphScale g{-2.0, -26.0};
    // The plot covers 60 s with the present at its right edge, and this column lies 0.3 s back.
    // The UI has been open for little more than a second of real time, so a column much further
    // left would have no trace yet.
    const int x = static_cast<int>(L.plot.x + L.plot.w * (1.0 - 0.3 / 60.0));
    const int y = static_cast<int>(graphY(L, g, -23.0));
    // The probe is 5 by 7 pixels centred on the expected point, which leaves room for rounding and
    // for the line's soft edges.
    EXPECT_GT(x11test::countColour(image, x - 2, y - 3, 5, 7, kColourProgramme), 5);
    // The same probe at -20 LUFS must find nothing, or the first check could be passing on a
    // filled area.
    EXPECT_EQ(x11test::countColour(image, x - 2, static_cast<int>(graphY(L, g, -20.0)) - 3, 5, 7,
                                   kColourProgramme),
              0);
    const auto at23 = region(image);
    EXPECT_NE(at23, none);
    EXPECT_EQ(overPixels(image), 0);

    // The ceiling of -1 dBTP is an amplitude of about 0.891; this sine peaks at 0.881 and the
    // later one at 0.902. The lower one is played first, so nothing above the ceiling has been
    // heard when zero pixels are expected.
    play(dsp, ui, -1.1, 1.0);
    EXPECT_EQ(overPixels(ui.grab()), 0) << "true peak -1.1 dBTP shown as over -1";
    EXPECT_NE(region(ui.grab()), at23);
    play(dsp, ui, -0.9, 1.0);
    EXPECT_GT(overPixels(ui.grab()), 200) << "true peak -0.9 dBTP not shown as over -1";
}

TEST_F(Lv2Ui, ZerosBeforeTheFirstRunAreNoReadings) {
    // Qtractor hands a UI its output buffers before the plug-in ever ran:
    // all zeros, which must not read as 0.0 LUFS and a true peak of 0 dBTP.
    OpenUi ui(descriptor);
    ASSERT_NE(ui.handle, nullptr);
    // The first frame must be complete, or the comparison below would see the UI's own start-up
    // drawing as a change.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const x11test::Image before = ui.grab();
    for (uint32_t i = 0; i < kPortCount; ++i)
        if (portInfo(i).kind == PortKind::ControlOut) ui.event(i, 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ui.grab().pixels, before.pixels);
}

TEST_F(Lv2Ui, ClicksWriteTheControlsFromIdle) {
    OpenUi ui(descriptor);
    ASSERT_NE(ui.handle, nullptr);
    const MeterLayout L = layoutFor(1.0);
    x11test::click(ui.parent, ui.widgetId, static_cast<int>(L.pauseButton.x + 10),
                   static_cast<int>(L.pauseButton.y + 10));
    x11test::click(ui.parent, ui.widgetId, static_cast<int>(L.platformNext.x + 5),
                   static_cast<int>(L.platformNext.y + 5));
    // Leaves the UI time to receive both clicks, so that an empty list means the writes are being
    // held back and not that the clicks are still on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(ui.writes.values.empty()) << "written outside the host's idle call";
    ui.idle();
    const std::vector<std::pair<uint32_t, float>> expected = {{PortPause, 1.0f},
                                                              {PortPlatform, 1.0f}};
    // One idle call must deliver both writes, in the order of the clicks.
    EXPECT_EQ(ui.writes.values, expected);
    // Reset: on, then off a little later, so that a run sees it.
    ui.writes.values.clear();
    x11test::click(ui.parent, ui.widgetId, static_cast<int>(L.resetButton.x + 10),
                   static_cast<int>(L.resetButton.y + 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ui.idle();
    // The first idle call delivers the 1; after this pause the second must deliver the 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ui.idle();
    const std::vector<std::pair<uint32_t, float>> reset = {{PortReset, 1.0f}, {PortReset, 0.0f}};
    EXPECT_EQ(ui.writes.values, reset);
}

TEST_F(Lv2Ui, OpensAndClosesAHundredTimesWhileTheDspRuns) {
    lv2host::Instance dsp(kRate);
    ASSERT_TRUE(dsp.ok());
    // The audio thread runs the DSP and copies its outputs for the UI
    // thread, as a host's ring buffer would.
    std::atomic<float> outputs[kPortCount];
    // The UI loop may read these before the first run has finished, so they need a defined value.
    for (auto& o : outputs) o.store(0.0f);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        const auto s = testsignals::sine(1000.0, 0.1, kRate, 0.05);
        while (!stop.load()) {
            // Once the thread has started, only it touches `dsp`; the UI side reads the atomics.
            dsp.feed(s, s);
            for (uint32_t i = 0; i < kPortCount; ++i)
                if (portInfo(i).kind == PortKind::ControlOut)
                    outputs[i].store(dsp.get(portInfo(i).symbol));
        }
    });
    for (int i = 0; i < 100; ++i) {
        OpenUi ui(descriptor);
        ASSERT_NE(ui.handle, nullptr);
        for (uint32_t p = 0; p < kPortCount; ++p)
            if (portInfo(p).kind == PortKind::ControlOut) ui.event(p, outputs[p].load());
        // Every tenth UI lives for at least 40 ms and has time to draw, while the others are
        // closed almost at once, so cleanup is tried at both stages.
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        ui.idle();
    }
    stop.store(true);
    // The thread uses `dsp`, `outputs` and `stop` by reference, so it must end before they go out
    // of scope.
    audio.join();
}

}  // namespace
