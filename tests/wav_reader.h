// Reads the PCM WAV files of the EBU loudness test set (16/24/32-bit integer
// or 32-bit float, any channel count) into float channels.
#pragma once

#include <string>
#include <vector>

namespace testhost {

struct WavData {
    double sampleRate = 0;
    std::vector<std::vector<float>> channels;
};

// Throws std::runtime_error when the file cannot be read.
WavData readWav(const std::string& path);

// True when the EBU loudness test set is where the build expects it (or
// where $ORLAVEX_EBU_TEST_SET points); tests on its files skip otherwise.
// A build configured with ORLAVEX_REQUIRE_EBU_SET records a failure of the
// calling test as well, so that the skip fails it.
bool ebuTestSetAvailable();

// Path of a file of the EBU test set.
std::string ebuFile(const std::string& name);

// One row of the test set's table of expected readings (cases.tsv).
struct ExpectedReading {
    std::string file;
    std::string reading;  // integrated, momentary_end, true_peak, ...
    double expected;
    double below;  // allowed distance below the expected value
    double above;  // allowed distance above it
};

// Every row of cases.tsv; throws std::runtime_error when it cannot be read.
std::vector<ExpectedReading> readExpectedReadings();

}  // namespace testhost
