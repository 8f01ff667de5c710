#include "sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace scan {

namespace {

// libsndfile keeps the error of a failed open in one process-wide variable,
// which any other thread's failed open overwrites: opens and the read of
// that variable are serialised.
std::mutex openLock;

// A data chunk size of all ones marks a stream written before its length
// was known (WAV, AIFF): no promise to check.
constexpr std::uint64_t kUnknownDataSize = 0xffffffffu;
// Room for libsndfile's header log.
constexpr int kLogSize = 16384;

std::string openFailure(int code) {
    switch (code) {
        case SF_ERR_UNRECOGNISED_FORMAT:
            return "not an audio file libsndfile can read (unknown format)";
        case SF_ERR_SYSTEM:
            return "cannot be read (system error while reading the header)";
        case SF_ERR_MALFORMED_FILE:
            return "damaged: its header is malformed";
        case SF_ERR_UNSUPPORTED_ENCODING:
            return "its audio encoding is not supported";
        default:
            return "damaged or unsupported: its header cannot be read";
    }
}

// In libsndfile's header log, a size that the file's length contradicts is
// logged as "NAME : DECLARED (should be AVAILABLE)". For the audio data
// chunk ("data" of WAV, "SSND" of AIFF) that is a truncated file.
bool dataChunkShortfall(const std::string& log, std::uint64_t& declared, std::uint64_t& available) {
    for (const char* chunk : {"data : ", "SSND : "}) {
        std::size_t at = 0;
        while ((at = log.find(chunk, at)) != std::string::npos) {
            const bool lineStart = at == 0 || log[at - 1] == '\n' || log[at - 1] == ' ';
            const char* p = log.c_str() + at + std::strlen(chunk);
            char* end = nullptr;
            const unsigned long long first = std::strtoull(p, &end, 10);
            unsigned long long second = 0;
            if (lineStart && end != p && std::sscanf(end, " (should be %llu)", &second) == 1) {
                declared = first;
                available = second;
                return true;
            }
            ++at;
        }
    }
    return false;
}

// The frame count an AIFF COMM chunk gives, when the log reports that the
// sound data does not hold it.
std::optional<std::int64_t> commFrames(const std::string& log) {
    const std::size_t at = log.find("Frame count read from 'COMM' chunk (");
    if (at == std::string::npos) return std::nullopt;
    long long frames = 0;
    if (std::sscanf(log.c_str() + at, "Frame count read from 'COMM' chunk (%lld)", &frames) != 1 ||
        frames < 0) {
        return std::nullopt;
    }
    return frames;
}

}  // namespace

std::string secondsText(double seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f s", seconds);
    return buffer;
}

std::string systemErrorText(int error) {
    char buffer[256];
    // GNU strerror_r: returns the text, in the buffer or a static table.
    return strerror_r(error, buffer, sizeof buffer);
}

SoundFile::SoundFile(const std::string& path) {
    if (path == kStandardInputName) {
        fd_ = STDIN_FILENO;
    } else {
        fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) {
            error_ = systemErrorText(errno);
            return;
        }
        ownsFd_ = true;
    }
    struct stat st {};
    if (fstat(fd_, &st) != 0) {
        error_ = systemErrorText(errno);
        return;
    }
    if (S_ISDIR(st.st_mode)) {
        error_ = "is a folder (-r scans folders)";
        return;
    }
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
        error_ = "empty file";
        return;
    }
    {
        // The descriptor passes to libsndfile, which closes it with the file
        // and also when the open fails (whatever it is told), so it must not
        // be closed here again: another thread may have the number by then.
        std::lock_guard<std::mutex> lock(openLock);
        file_ = sf_open_fd(fd_, SFM_READ, &info_, ownsFd_ ? SF_TRUE : SF_FALSE);
        ownsFd_ = false;
        if (file_ == nullptr) {
            const bool pipe = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
            error_ = pipe ? "cannot be read from a pipe (this format needs a file that can be "
                            "read out of order; WAV, AIFF and AU can be piped)"
                          : openFailure(sf_error(nullptr));
            return;
        }
    }
    if (info_.channels < 1) {
        error_ = "damaged: its header gives no channels";
        return;
    }
    if (info_.samplerate <= 0) {
        error_ = "damaged: its header gives no sample rate";
        return;
    }
    // Pipes and other streams of unknown length report a huge count.
    if (info_.frames >= 0 && info_.frames < SF_COUNT_MAX / 2) promisedFrames_ = info_.frames;

    std::string log(kLogSize, '\0');
    sf_command(file_, SFC_GET_LOG_INFO, log.data(), kLogSize);
    log.resize(std::strlen(log.c_str()));
    std::uint64_t declared = 0, available = 0;
    if (const std::optional<std::int64_t> frames = commFrames(log)) {
        promisedFrames_ = frames;
    } else if (dataChunkShortfall(log, declared, available) && declared != kUnknownDataSize &&
               declared > available && available > 0 && info_.frames > 0) {
        // The frames are in proportion to the data bytes.
        promisedFrames_ = static_cast<std::int64_t>(static_cast<double>(info_.frames) *
                                                    static_cast<double>(declared) /
                                                    static_cast<double>(available));
    }
}

SoundFile::~SoundFile() {
    if (file_ != nullptr) sf_close(file_);
    if (ownsFd_) close(fd_);
}

std::string SoundFile::endError(std::int64_t framesRead) const {
    const double rate = info_.samplerate;
    const bool decodingFailed = sf_error(file_) != SF_ERR_NO_ERROR;
    if (promisedFrames_ && framesRead < *promisedFrames_) {
        return "truncated: header says " +
               secondsText(static_cast<double>(*promisedFrames_) / rate) + ", " +
               secondsText(static_cast<double>(framesRead) / rate) + " read";
    }
    if (decodingFailed) {
        return "damaged: decoding failed after " +
               secondsText(static_cast<double>(framesRead) / rate);
    }
    return "";
}

}  // namespace scan
