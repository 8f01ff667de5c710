// The scan's decoding side on its own: how fast orlavex-scan's decoding
// delivers a file's chunks, without the plug-in.
//
//   scan_decode_bench FILE [--libsndfile] [--inline] [--ns-per-frame N] [--runs R]
//   scan_decode_bench FILE --plugin orlavex.so [--runs R]
//
// By default the chunks come through the decoding thread, as in a scan, and
// are taken as fast as they come (each is read once, as the plug-in reads
// it). --ns-per-frame N stands in for a measuring side of N ns per frame
// (a busy wait per chunk), to see whether the decoding would then hold it
// up: the wall time should stay N ns per frame. --inline decodes on the
// calling thread alone (the decoding's own cost per frame); --libsndfile
// takes libsndfile's float decoding even where the tool reads the raw data.
// --plugin measures the file through the plug-in twice: decoded beforehand
// into memory (the measuring alone), and through the decoding thread as a
// scan does; the difference is what the decoding side adds to a scan's wall
// time. Prints the best of R runs (default 5).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "chunk_decode.h"
#include "plugin_host.h"
#include "sound_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads every cache line of a chunk, as the plug-in reads them all, and
// keeps the compiler from dropping the decoding.
float touch(const scan::Chunk& chunk) {
    constexpr std::size_t kFloatsPerLine = 16;
    float sum = 0.0f;
    for (std::size_t i = 0; i < chunk.frames; i += kFloatsPerLine) {
        sum += chunk.left[i] + chunk.right[i];
    }
    return sum;
}

void spinFor(double nanoseconds) {
    const auto until = Clock::now() + std::chrono::nanoseconds(static_cast<long long>(nanoseconds));
    while (Clock::now() < until) {
    }
}

struct Run {
    double seconds = 0.0;
    std::int64_t frames = 0;
    const char* layout = "";
};

const char* layoutName(scan::SampleLayout layout) {
    switch (layout) {
        case scan::SampleLayout::Int16:
            return "16-bit PCM, read raw";
        case scan::SampleLayout::Int24:
            return "24-bit PCM, read raw";
        case scan::SampleLayout::Int32:
            return "32-bit PCM, read raw";
        case scan::SampleLayout::Float32:
            return "32-bit float, read raw";
        case scan::SampleLayout::Decoded:
            break;
    }
    return "libsndfile's float decoding";
}

Run once(const std::string& path, bool allowRaw, bool inlineDecode, double nsPerFrame,
         float& sink) {
    scan::SoundFile sound(path);
    if (!sound.error().empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sound.error().c_str());
        std::exit(1);
    }
    Run run;
    const auto start = Clock::now();
    if (inlineDecode) {
        scan::ChunkReader reader(sound.handle(), sound.info(), scan::MonoMode::Dual, allowRaw);
        run.layout = layoutName(reader.layout());
        scan::Chunk chunk;
        for (;;) {
            reader.read(chunk);
            if (chunk.frames == 0) break;
            sink += chunk.peak;
            run.frames += static_cast<std::int64_t>(chunk.frames);
        }
    } else {
        // The layout asked of the file before the decoding thread has it.
        run.layout = layoutName(
            scan::ChunkReader(sound.handle(), sound.info(), scan::MonoMode::Dual, allowRaw)
                .layout());
        scan::AheadDecoder ahead(sound.handle(), sound.info(), scan::MonoMode::Dual, 1, allowRaw);
        for (;;) {
            const scan::Chunk& chunk = ahead.next();
            if (chunk.frames == 0) break;
            if (nsPerFrame > 0.0) spinFor(nsPerFrame * static_cast<double>(chunk.frames));
            sink += touch(chunk);
            run.frames += static_cast<std::int64_t>(chunk.frames);
            ahead.release();
        }
        ahead.join();
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

// The plug-in's time for the whole file, decoded beforehand or as it goes.
double measured(const std::string& path, const scan::PluginLibrary& library, bool decodedBefore) {
    scan::SoundFile sound(path);
    scan::HostedMeter meter(library);
    meter.setSampleRate(static_cast<float>(sound.info().samplerate));
    std::vector<scan::Chunk> chunks;
    if (decodedBefore) {
        scan::ChunkReader reader(sound.handle(), sound.info(), scan::MonoMode::Dual);
        for (;;) {
            chunks.emplace_back();
            reader.read(chunks.back());
            if (chunks.back().frames == 0) break;
        }
    }
    const auto start = Clock::now();
    if (decodedBefore) {
        for (scan::Chunk& chunk : chunks) {
            meter.process(chunk.left.data(), chunk.right.data(),
                          static_cast<std::int32_t>(chunk.frames));
        }
    } else {
        scan::AheadDecoder ahead(sound.handle(), sound.info(), scan::MonoMode::Dual);
        for (;;) {
            const scan::Chunk& chunk = ahead.next();
            if (chunk.frames == 0) break;
            meter.process(const_cast<float*>(chunk.left.data()),
                          const_cast<float*>(chunk.right.data()),
                          static_cast<std::int32_t>(chunk.frames));
            ahead.release();
        }
    }
    meter.endOfStream();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int measureWithPlugin(const std::string& path, const std::string& plugin, int runs) {
    const scan::PluginLibrary library(plugin);
    scan::SoundFile sound(path);
    if (!sound.error().empty()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), sound.error().c_str());
        return 1;
    }
    const double frames = static_cast<double>(*sound.promisedFrames());
    double alone = 1e9, scanned = 1e9;
    for (int r = 0; r < runs; ++r) {
        // In turn, so that a change of the machine's load touches both.
        alone = std::min(alone, measured(path, library, true));
        scanned = std::min(scanned, measured(path, library, false));
    }
    std::printf("%s through %s, best of %d:\n", path.c_str(), plugin.c_str(), runs);
    std::printf("  decoded beforehand (the measuring alone): %.4f s, %.2f ns per frame\n", alone,
                alone / frames * 1e9);
    std::printf(
        "  through the decoding thread (a scan):     %.4f s, %.2f ns per frame (%+.1f %%)\n",
        scanned, scanned / frames * 1e9, (scanned / alone - 1.0) * 100.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    bool allowRaw = true;
    bool inlineDecode = false;
    double nsPerFrame = 0.0;
    int runs = 5;
    std::string plugin;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--libsndfile") {
            allowRaw = false;
        } else if (arg == "--inline") {
            inlineDecode = true;
        } else if (arg == "--ns-per-frame" && i + 1 < argc) {
            nsPerFrame = std::atof(argv[++i]);
        } else if (arg == "--plugin" && i + 1 < argc) {
            plugin = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (path.empty() && arg.rfind("--", 0) != 0) {
            path = arg;
        } else {
            std::fprintf(stderr,
                         "usage: scan_decode_bench FILE [--libsndfile] [--inline] "
                         "[--ns-per-frame N] [--plugin orlavex.so] [--runs R]\n");
            return 2;
        }
    }
    if (path.empty()) {
        std::fprintf(stderr, "scan_decode_bench: no file\n");
        return 2;
    }
    if (!plugin.empty()) return measureWithPlugin(path, plugin, runs);
    float sink = 0.0f;
    Run best;
    for (int r = 0; r < runs; ++r) {
        const Run run = once(path, allowRaw, inlineDecode, nsPerFrame, sink);
        if (r == 0 || run.seconds < best.seconds) best = run;
    }
    const double frames = static_cast<double>(best.frames);
    std::printf("%s: %s, %s\n", path.c_str(), best.layout,
                inlineDecode ? "decoded on one thread" : "through the decoding thread");
    if (nsPerFrame > 0.0) std::printf("stand-in measuring side: %.2f ns per frame\n", nsPerFrame);
    std::printf("best of %d: %.4f s for %.0f frames, %.1f M frames/s, %.2f ns per frame%s\n", runs,
                best.seconds, frames, frames / best.seconds / 1e6, best.seconds / frames * 1e9,
                sink == 12345.678f ? " " : "");
    return 0;
}
