// The VST 2 editor in a test host under Xvfb: the host's window, the
// effEdit* calls, known signals fed through processReplacing, and what the
// window's pixels must show.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "../../display/meter_view.h"
#include "../../display/palette.h"
#include "vst_host.h"
#include "x11_test_display.h"

namespace {

using namespace orlavex;
using namespace orlavex::display;
using testhost::Instance;

constexpr double kRate = 48000.0;
constexpr double kSettle = 0.3;  // seconds: a few frames at 30 a second

// A 1 kHz sine in both channels of peak amplitude 10^(dB/20) reads dB LUFS
// (the K-weighting's gain at 1 kHz and the -0.691 of BS.1770 cancel; the
// EBU test set's first case) and dB dBTP.
double amplitudeOf(double db) {
    return std::pow(10.0, db / 20.0);
}

// An instance at the signals' rate, showing the meter with Host Updates
// "Off" (the editor shows it all the same).
struct Plugin : Instance {
    Plugin() {
        setSampleRate(static_cast<float>(kRate));
        set(ParamHostUpdates, 1.0f);
    }
};

void feedSine(Instance& p, double db, double seconds) {
    const auto s = testhost::sine(1000.0, amplitudeOf(db), kRate, seconds);
    p.feed(s, s);
}

void settle() {
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettle));
}

class VstEditor : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string why;
        if (!x11test::startServer(why)) {
            if (!x11test::xvfbInstalled())
                skipAll = why;
            else
                failAll = why;
        }
        setenv("ORLAVEX_UI_SCALE", "1", 1);
    }
    void SetUp() override {
        if (!skipAll.empty()) GTEST_SKIP() << skipAll;
        ASSERT_TRUE(failAll.empty()) << failAll;
    }
    static inline std::string skipAll, failAll;
};

struct OpenEditor {
    explicit OpenEditor(Instance& p) : plugin(p) {
        ERect* rect = nullptr;
        p.dispatch(effEditGetRect, 0, 0, &rect);
        width = rect != nullptr ? rect->right - rect->left : 0;
        height = rect != nullptr ? rect->bottom - rect->top : 0;
        parent = x11test::openParent(width > 0 ? width : 10, height > 0 ? height : 10);
        opened = p.dispatch(effEditOpen, 0, 0,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(parent.window)));
    }
    ~OpenEditor() {
        if (opened != 0) plugin.dispatch(effEditClose);
        x11test::closeParent(parent);
    }
    x11test::Image grab() const { return x11test::grab(parent, width, height); }
    Instance& plugin;
    x11test::Parent parent;
    int width = 0, height = 0;
    VstIntPtr opened = 0;
};

int overPixels(const x11test::Image& image, const MeterLayout& L) {
    const Rect& o = L.overBox;
    return x11test::countColour(image, static_cast<int>(o.x), static_cast<int>(o.y),
                                static_cast<int>(o.w), static_cast<int>(o.h), kColourOver, 12);
}

TEST_F(VstEditor, OffersItsEditorAtTheDefaultSize) {
    Plugin p;
    EXPECT_NE(p.effect()->flags & effFlagsHasEditor, 0);
    OpenEditor e(p);
    EXPECT_EQ(e.width, kDefaultWidth);
    EXPECT_EQ(e.height, kDefaultHeight);
    EXPECT_EQ(e.opened, 1);
    EXPECT_NE(x11test::firstChild(e.parent), 0u);
}

TEST_F(VstEditor, WithoutADisplayThereIsNoEditorAndThePluginWorks) {
    const std::string display = std::getenv("DISPLAY");
    unsetenv("DISPLAY");
    {
        Plugin p;
        EXPECT_EQ(p.effect()->flags & effFlagsHasEditor, 0);
        ERect* rect = nullptr;
        EXPECT_EQ(p.dispatch(effEditGetRect, 0, 0, &rect), 0);
        EXPECT_EQ(p.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{1})), 0);
        feedSine(p, -23.0, 4.0);
        EXPECT_NEAR(p.plain(ParamShortTerm), -23.0, 0.1);
    }
    setenv("DISPLAY", display.c_str(), 1);
}

TEST_F(VstEditor, GraphLineStandsAtTheShortTermLoudness) {
    Plugin p;
    OpenEditor e(p);
    ASSERT_EQ(e.opened, 1);
    feedSine(p, -23.0, 20.0);
    settle();
    const x11test::Image image = e.grab();
    const MeterLayout L = layoutFor(1.0);
    // Target -14 LUFS (Spotify): the axis spans -26 .. -2 LUFS.
    const GraphScale g{-2.0, -26.0};
    // Five seconds ago, from the history.
    const int x = static_cast<int>(L.plot.x + L.plot.w * (1.0 - 5.0 / 60.0));
    const int y = static_cast<int>(graphY(L, g, -23.0));
    EXPECT_GT(x11test::countColour(image, x - 2, y - 3, 5, 7, kColourProgramme), 5)
        << "no short-term line at -23 LUFS";
    const int wrong = static_cast<int>(graphY(L, g, -20.0));
    EXPECT_EQ(x11test::countColour(image, x - 2, wrong - 3, 5, 7, kColourProgramme), 0);
}

TEST_F(VstEditor, OverIndicatorAppearsExactlyWhenTheTruePeakPassesTheCeiling) {
    Plugin p;
    OpenEditor e(p);
    ASSERT_EQ(e.opened, 1);
    const MeterLayout L = layoutFor(1.0);
    // Custom: the TP Ceiling control, -1 dBTP, with no loud-master rule
    // (a loud programme on Spotify would be judged against -2). A 1 kHz
    // sine's true peak is its amplitude.
    p.set(ParamPlatform, 1.0f);
    ASSERT_EQ(p.dispatch(effGetProgram), kCustomPlatform);
    feedSine(p, -1.1, 2.0);
    settle();
    EXPECT_EQ(overPixels(e.grab(), L), 0) << "true peak -1.1 dBTP shown as over -1";
    feedSine(p, -0.9, 2.0);
    settle();
    EXPECT_GT(overPixels(e.grab(), L), 200) << "true peak -0.9 dBTP not shown as over -1";
}

TEST_F(VstEditor, IntegratedNumberChangesWithTheLoudness) {
    Plugin p;
    OpenEditor e(p);
    ASSERT_EQ(e.opened, 1);
    const MeterLayout L = layoutFor(1.0);
    const Rect& box = L.integratedBox;
    auto region = [&] {
        const x11test::Image image = e.grab();
        std::vector<uint32_t> r;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.h); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.w); ++x)
                r.push_back(image.at(x, y));
        return r;
    };
    settle();
    const auto none = region();
    feedSine(p, -23.0, 5.0);
    settle();
    const auto at23 = region();
    EXPECT_NE(at23, none);
    feedSine(p, -23.0, 1.0);  // the same loudness: the same number
    settle();
    EXPECT_EQ(region(), at23);
    feedSine(p, -10.0, 10.0);
    settle();
    EXPECT_NE(region(), at23);
}

TEST_F(VstEditor, AClickIsAHostEditDeliveredOnIdle) {
    Plugin p;
    OpenEditor e(p);
    ASSERT_EQ(e.opened, 1);
    const MeterLayout L = layoutFor(1.0);
    const xcb_window_t child = x11test::firstChild(e.parent);
    p.clearCalls();
    x11test::click(e.parent, child, static_cast<int>(L.pauseButton.x + 10),
                   static_cast<int>(L.pauseButton.y + 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.dispatch(effEditIdle);
    EXPECT_EQ(p.plain(ParamPause), 1.0f);
    bool begun = false, automated = false, ended = false;
    for (const auto& c : p.calls()) {
        if (c.index != ParamPause) continue;
        begun |= c.opcode == audioMasterBeginEdit;
        automated |= c.opcode == audioMasterAutomate && begun;
        ended |= c.opcode == audioMasterEndEdit && automated;
    }
    EXPECT_TRUE(begun && automated && ended);
    // The next platform, from the arrow.
    x11test::click(e.parent, child, static_cast<int>(L.platformNext.x + 5),
                   static_cast<int>(L.platformNext.y + 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    p.dispatch(effEditIdle);
    EXPECT_EQ(p.dispatch(effGetProgram), 1);
}

TEST_F(VstEditor, OpensAndClosesAHundredTimesWhileAudioRuns) {
    Plugin p;
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        const auto s = testhost::sine(1000.0, 0.1, kRate, 0.1);
        while (!stop.load()) p.feed(s, s);
    });
    ERect* rect = nullptr;
    p.dispatch(effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    x11test::Parent parent = x11test::openParent(rect->right, rect->bottom);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(p.dispatch(effEditOpen, 0, 0,
                             reinterpret_cast<void*>(static_cast<uintptr_t>(parent.window))),
                  1);
        if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(40));
        p.dispatch(effEditIdle);
        p.dispatch(effEditClose);
    }
    // An open editor at effClose: the instance closes it.
    p.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(parent.window)));
    stop.store(true);
    audio.join();
    x11test::closeParent(parent);
}

// Disabled in the discovered list: run by the test "VstEditorWithoutModule"
// (--gtest_also_run_disabled_tests) on a copy of orlavex.so in a
// folder without the editor module (ORLAVEX_PLUGIN names it).
TEST(VstEditorWithoutModule, DISABLED_NoEditorAndThePluginWorks) {
    if (std::getenv("ORLAVEX_EDITOR_MODULE_ABSENT") == nullptr)
        GTEST_SKIP() << "run through the test VstEditorWithoutModule";
    std::string why;
    ASSERT_TRUE(x11test::startServer(why) || !x11test::xvfbInstalled()) << why;
    Plugin p;
    EXPECT_EQ(p.effect()->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    EXPECT_EQ(p.dispatch(effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(p.dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t{1})), 0);
    EXPECT_EQ(p.dispatch(effEditIdle), 0);
    EXPECT_EQ(p.dispatch(effEditClose), 0);
    feedSine(p, -23.0, 4.0);
    EXPECT_NEAR(p.plain(ParamShortTerm), -23.0, 0.1);
}

}  // namespace
