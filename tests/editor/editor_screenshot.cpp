// Takes a screenshot of the VST 2 editor under an Xvfb of its own: plays an
// audio file (looped) through the built plug-in in real time with Host
// Updates "Off", as a host would, then writes the editor's window as a PNG.
//
// Usage: orlavex-editor-screenshot AUDIO_FILE OUTPUT.png [SECONDS]
// (ORLAVEX_UI_SCALE sets the scale; ORLAVEX_PLUGIN the plug-in.)
#include <sndfile.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "vst_host.h"
#include "x11_test_display.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: orlavex-editor-screenshot AUDIO_FILE OUTPUT.png [SECONDS]\n");
        return 2;
    }
    const double seconds = argc > 3 ? std::atof(argv[3]) : 45.0;
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr || info.channels < 1) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    std::vector<float> left(info.frames), right(info.frames);
    for (sf_count_t i = 0; i < info.frames; ++i) {
        left[i] = frames[i * info.channels];
        right[i] = frames[i * info.channels + (info.channels > 1 ? 1 : 0)];
    }

    std::string why;
    if (!x11test::startServer(why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    testhost::Instance plugin;
    plugin.setSampleRate(static_cast<float>(info.samplerate));
    plugin.set(orlavex::ParamHostUpdates, 1.0f);  // "Off"
    ERect* rect = nullptr;
    if (plugin.dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr) {
        std::fprintf(stderr,
                     "the plug-in offers no editor (is orlavex-editor.module beside it?)\n");
        return 1;
    }
    const int width = rect->right - rect->left, height = rect->bottom - rect->top;
    x11test::Parent parent = x11test::openParent(width, height);
    if (plugin.dispatch(effEditOpen, 0, 0,
                        reinterpret_cast<void*>(static_cast<uintptr_t>(parent.window))) == 0) {
        std::fprintf(stderr, "effEditOpen failed\n");
        return 1;
    }
    // Real time, in 100 ms host blocks.
    const size_t block = static_cast<size_t>(info.samplerate / 10);
    size_t position = 0;
    auto next = std::chrono::steady_clock::now();
    for (double t = 0; t < seconds; t += 0.1) {
        std::vector<float> l(block), r(block);
        for (size_t i = 0; i < block; ++i, position = (position + 1) % left.size()) {
            l[i] = left[position];
            r[i] = right[position];
        }
        plugin.feed(l, r, 512);
        plugin.dispatch(effEditIdle);
        next += std::chrono::milliseconds(100);
        std::this_thread::sleep_until(next);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool ok = x11test::writePng(x11test::grab(parent, width, height), argv[2]);
    plugin.dispatch(effEditClose);
    x11test::closeParent(parent);
    if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
}
