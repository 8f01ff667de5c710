// The status-line hand-over on its own. The writer and readers are
// interleaved deterministically through the hooks that run after every
// byte, so an overtaken reader is tested without threads.
#include "report/status_handover.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace orlavex;

namespace {

struct Line {
    StatusTextBuffers buffers{};
    std::atomic<int32_t> front{0};

    void write(const char* text) { swapInStatusLine(buffers, front, text); }
    std::string read() {
        char out[kStatusTextSize];
        EXPECT_TRUE(readStatusLine(buffers, front, out));
        return out;
    }
    bool versionsEven() const {
        return (buffers.version[0].load() & 1u) == 0 && (buffers.version[1].load() & 1u) == 0;
    }
};

// Two changes arrive while a reader copies the front line: the first goes
// to the other slot, the second rewrites the very slot being copied. The
// reader must notice, copy again and show the newest line whole.
TEST(StatusHandover, ReaderOvertakenByTwoChangesShowsAWholeLine) {
    auto line = std::make_unique<Line>();
    line->write("Turned down 14.0 dB");
    bool overtaken = false;
    char out[kStatusTextSize];
    const bool read = handover::readLine(line->buffers, line->front, out, [&](int32_t, int32_t i) {
        if (overtaken || i != 3) return;
        overtaken = true;
        line->write("Paused");
        line->write("Measuring...");
    });
    ASSERT_TRUE(overtaken);
    EXPECT_TRUE(read);
    EXPECT_STREQ(out, "Measuring...");
}

// While the writer rewrites the back slot a reader sees the front line
// whole; after any number of changes both versions are even.
TEST(StatusHandover, ReaderDuringAWriteSeesTheLineBeforeAndVersionsEndEven) {
    auto line = std::make_unique<Line>();
    line->write("Measuring...");
    line->write("Paused");
    std::string seenWhileHeld;
    handover::writeLine(line->buffers, line->front, "Turned down 14.0 dB", [&](int32_t, int32_t i) {
        if (i == 5) seenWhileHeld = line->read();
    });
    EXPECT_EQ(seenWhileHeld, "Paused");
    EXPECT_EQ(line->read(), "Turned down 14.0 dB");
    for (const char* next : {"On target", "Turned up 3.0 dB", "Measuring..."}) {
        line->write(next);
        EXPECT_EQ(line->read(), next);
    }
    EXPECT_TRUE(line->versionsEven());
}

// Lines longer than 39 characters are cut; the comparison sees the cut line.
TEST(StatusHandover, LongLinesAreCutAndCompared) {
    auto line = std::make_unique<Line>();
    const std::string longLine(60, 'x');
    line->write(longLine.c_str());
    EXPECT_EQ(line->read(), std::string(39, 'x'));
    EXPECT_TRUE(frontStatusEquals(line->buffers, line->front, std::string(39, 'x').c_str()));
    EXPECT_FALSE(frontStatusEquals(line->buffers, line->front, "On target"));
}

}  // namespace
