// An audio file (or standard input) opened for decoding with libsndfile,
// with the tool's own plain-language texts for everything that can be wrong
// with it. Every text belongs to its file: nothing is read from libsndfile's
// process-wide error state without holding the lock that guards it.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "container_length.h"

namespace scan {

// Name that stands for standard input on the command line.
inline constexpr const char* kStandardInputName = "-";

class PipeRelay;

class SoundFile {
  public:
    // Opens `path` ("-" for standard input). On failure error() says why.
    explicit SoundFile(const std::string& path);
    ~SoundFile();
    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    const std::string& error() const { return error_; }
    SNDFILE* handle() const { return file_; }
    const SF_INFO& info() const { return info_; }

    // Frames the header promises, when it says so and can be trusted; none
    // for a stream of unknown length.
    std::optional<std::int64_t> promisedFrames() const { return promisedFrames_; }

    // The reason the decoded `framesRead` frames are not the whole file, or
    // "" when they are: a truncated file, a stream that stops before its
    // end, a decoding error, a failed read. Called once decoding has
    // reached the end (for a pipe it waits for the stream's end).
    std::string endError(std::int64_t framesRead);

  private:
    void setPromise(const std::string& log);
    // The last bytes of the stream (up to kTailBytes); "" or why not.
    std::string readTail(std::string& tail);

    std::string error_;
    int fd_ = -1;
    bool ownsFd_ = false;  // ours to close, until libsndfile takes it
    int tailFd_ = -1;      // a regular file's own descriptor, for its last bytes
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::optional<std::int64_t> promisedFrames_;
    DeclaredLength declared_;
    bool pipe_ = false;
    std::optional<std::uint64_t> fileBytes_;  // a regular file's size
    std::unique_ptr<PipeRelay> relay_;
};

// Seconds as the error texts give them: one decimal.
std::string secondsText(double seconds);

// The system's text for an errno value (thread-safe).
std::string systemErrorText(int error);

}  // namespace scan
