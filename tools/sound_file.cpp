#include "sound_file.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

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
// How often the relay of a pipe looks whether it is still wanted.
constexpr int kRelayPollMs = 100;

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
// chunk ("data" of WAV, "SSND" of AIFF) that is a truncated file. Used only
// for containers whose header the tool does not read itself.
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

// What a stream that libsndfile cannot open from a pipe is, from its first
// bytes and libsndfile's error: the reason in the user's terms.
std::string pipeFailure(const std::vector<unsigned char>& head, int code) {
    auto starts = [&](const char* magic) {
        const std::size_t n = std::strlen(magic);
        return head.size() >= n && std::memcmp(head.data(), magic, n) == 0;
    };
    const char* format = nullptr;
    if (starts("ID3")) format = "MP3";
    if (starts("fLaC")) format = "FLAC";
    if (starts("OggS")) format = "Ogg";
    if (starts("caff")) format = "CAF";
    if (starts("RF64") || starts("BW64")) format = "RF64";
    if (format != nullptr) {
        return std::string("cannot be read from a pipe (") + format +
               " needs a file that can be read out of order; WAV, AIFF and AU can be piped)";
    }
    if (code == SF_ERR_UNRECOGNISED_FORMAT) {
        return "no audio header in the stream (raw samples or not audio; pipe WAV, AIFF or AU)";
    }
    return openFailure(code);
}

}  // namespace

// Standard input that is a pipe: the tool reads the first bytes itself (to
// read the header's own length fields), then hands the whole stream on,
// unchanged, through a pipe of its own that libsndfile decodes from; on the
// way it keeps the stream's last bytes, for the containers whose end tells
// whether they are whole (Ogg, FLAC).
class PipeRelay {
  public:
    explicit PipeRelay(int source) : source_(source) {
        head_.resize(kHeadBytes);
        std::size_t got = 0;
        while (got < head_.size()) {
            const ssize_t n = read(source_, head_.data() + got, head_.size() - got);
            if (n == 0) break;
            if (n < 0) {
                if (errno == EINTR) continue;
                readError_ = errno;
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        head_.resize(got);
        tail_ = head_;
    }
    ~PipeRelay() {
        stop_ = true;
        if (worker_.joinable()) worker_.join();
        if (writeEnd_ >= 0) close(writeEnd_);
    }
    PipeRelay(const PipeRelay&) = delete;
    PipeRelay& operator=(const PipeRelay&) = delete;

    const std::vector<unsigned char>& head() const { return head_; }
    int readError() const { return readError_; }

    // Starts relaying; returns the descriptor to decode from (the caller's
    // to close), or -1 with errno set.
    int start() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return -1;
        writeEnd_ = ends[1];
        worker_ = std::thread([this] { run(); });
        return ends[0];
    }

    // Waits for the stream's end: its last bytes, or the read error. The
    // decoder is done with it, so what it did not read is read to the end
    // and not passed on.
    const std::vector<unsigned char>& finish() {
        draining_ = true;
        if (worker_.joinable()) worker_.join();
        return tail_;
    }

  private:
    void run() {
        // A decoder that stops early closes its end: the write then fails
        // with EPIPE here instead of raising SIGPIPE.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        bool open = writeAll(head_.data(), head_.size());
        std::vector<unsigned char> buffer(kTailBytes);
        while ((open || draining_) && readError_ == 0 && !stop_) {
            pollfd p{source_, POLLIN, 0};
            const int ready = poll(&p, 1, kRelayPollMs);
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            const ssize_t n = read(source_, buffer.data(), buffer.size());
            if (n == 0) break;
            if (n < 0) {
                if (errno != EINTR && errno != EAGAIN) readError_ = errno;
                continue;
            }
            keepTail(buffer.data(), static_cast<std::size_t>(n));
            if (!draining_) open = writeAll(buffer.data(), static_cast<std::size_t>(n));
        }
        close(writeEnd_);
        writeEnd_ = -1;
    }
    // False when the decoder's end is closed or no longer reads.
    bool writeAll(const unsigned char* data, std::size_t size) {
        while (size > 0) {
            pollfd p{writeEnd_, POLLOUT, 0};
            const int ready = poll(&p, 1, kRelayPollMs);
            if (stop_ || draining_) return false;
            if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
            const ssize_t n = write(writeEnd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            data += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }
    void keepTail(const unsigned char* data, std::size_t size) {
        tail_.insert(tail_.end(), data, data + size);
        if (tail_.size() > 2 * kTailBytes) {
            tail_.erase(tail_.begin(),
                        tail_.begin() + static_cast<std::ptrdiff_t>(tail_.size() - kTailBytes));
        }
    }

    int source_;
    int writeEnd_ = -1;
    int readError_ = 0;
    std::vector<unsigned char> head_;
    std::vector<unsigned char> tail_;  // the relay thread's until finish()
    std::atomic<bool> stop_{false};
    std::atomic<bool> draining_{false};
    std::thread worker_;
};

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
    int decodeFrom = fd_;
    bool closeWithFile = ownsFd_;
    if (S_ISREG(st.st_mode)) {
        fileBytes_ = static_cast<std::uint64_t>(st.st_size);
        std::vector<unsigned char> head(kHeadBytes);
        const ssize_t n = pread(fd_, head.data(), head.size(), 0);
        declared_ = declaredLength(head.data(), n > 0 ? static_cast<std::size_t>(n) : 0, false);
        if (declared_.container == Container::Ogg || declared_.container == Container::Flac) {
            tailFd_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
        }
    } else {
        pipe_ = true;
        relay_ = std::make_unique<PipeRelay>(fd_);
        if (relay_->readError() != 0) {
            error_ = "cannot be read: " + systemErrorText(relay_->readError());
            return;
        }
        if (relay_->head().empty()) {
            error_ = "empty input: nothing came through the pipe";
            return;
        }
        declared_ = declaredLength(relay_->head().data(), relay_->head().size(), true);
        // libsndfile reads these from a pipe only with their sizes, which a
        // stream cannot have written.
        if (declared_.unknown &&
            (declared_.container == Container::Rf64 || declared_.container == Container::Caf)) {
            error_ = std::string("cannot be read from a pipe: its ") +
                     (declared_.container == Container::Rf64 ? "RF64" : "CAF") +
                     " header gives no length (pipe WAV, or read it from a file)";
            return;
        }
        decodeFrom = relay_->start();
        if (decodeFrom < 0) {
            error_ = systemErrorText(errno);
            return;
        }
        closeWithFile = true;
    }
    {
        // The descriptor passes to libsndfile, which closes it with the file
        // and also when the open fails (whatever it is told), so it must not
        // be closed here again: another thread may have the number by then.
        std::lock_guard<std::mutex> lock(openLock);
        file_ = sf_open_fd(decodeFrom, SFM_READ, &info_, closeWithFile ? SF_TRUE : SF_FALSE);
        if (decodeFrom == fd_) ownsFd_ = false;
        if (file_ == nullptr) {
            const int code = sf_error(nullptr);
            error_ = pipe_ ? pipeFailure(relay_->head(), code) : openFailure(code);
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
    std::string log(kLogSize, '\0');
    sf_command(file_, SFC_GET_LOG_INFO, log.data(), kLogSize);
    log.resize(std::strlen(log.c_str()));
    setPromise(log);
}

// The frames the file promises. From the header's own fields where the tool
// reads them: the frames it counts (AIFF, RF64, FLAC), or the data bytes it
// declares against the bytes the file holds; none for a stream marked as of
// unknown length. For other containers, libsndfile's count and its log.
void SoundFile::setPromise(const std::string& log) {
    // Pipes and other streams of unknown length report a huge count.
    std::optional<std::int64_t> counted;
    if (info_.frames >= 0 && info_.frames < SF_COUNT_MAX / 2) counted = info_.frames;
    const DeclaredLength& d = declared_;
    if (d.container != Container::Other) {
        if (d.unknown) return;
        if (d.frames) {
            promisedFrames_ = d.frames;
        } else if (d.dataBytes && fileBytes_ && counted) {
            const std::uint64_t available =
                *fileBytes_ > d.dataOffset ? *fileBytes_ - d.dataOffset : 0;
            if (*d.dataBytes > available && available > 0) {
                // The frames are in proportion to the data bytes.
                promisedFrames_ = static_cast<std::int64_t>(static_cast<double>(*counted) *
                                                            static_cast<double>(*d.dataBytes) /
                                                            static_cast<double>(available));
            } else if (*d.dataBytes > 0 && available == 0) {
                promisedFrames_ = std::max<std::int64_t>(*counted, 1);
            } else {
                promisedFrames_ = counted;
            }
        } else {
            promisedFrames_ = counted;
        }
        return;
    }
    promisedFrames_ = counted;
    std::uint64_t declared = 0, available = 0;
    if (dataChunkShortfall(log, declared, available) && declared != kUnknownDataSize &&
        declared > available && available > 0 && info_.frames > 0) {
        promisedFrames_ = static_cast<std::int64_t>(static_cast<double>(info_.frames) *
                                                    static_cast<double>(declared) /
                                                    static_cast<double>(available));
    }
}

SoundFile::~SoundFile() {
    if (file_ != nullptr) sf_close(file_);
    if (ownsFd_) close(fd_);
    if (tailFd_ >= 0) close(tailFd_);
}

std::string SoundFile::readTail(std::string& tail) {
    if (relay_) {
        const std::vector<unsigned char>& t = relay_->finish();
        if (relay_->readError() != 0)
            return "cannot be read: " + systemErrorText(relay_->readError());
        tail.assign(t.begin(), t.end());
        return "";
    }
    struct stat st {};
    if (tailFd_ < 0 || fstat(tailFd_, &st) != 0) return "";
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t from = size > kTailBytes ? size - kTailBytes : 0;
    tail.resize(static_cast<std::size_t>(size - from));
    const ssize_t n = pread(tailFd_, tail.data(), tail.size(), static_cast<off_t>(from));
    tail.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return "";
}

std::string SoundFile::endError(std::int64_t framesRead) {
    const double rate = info_.samplerate;
    const std::string read = secondsText(static_cast<double>(framesRead) / rate) + " read";
    std::string tail;
    if (const std::string failed = readTail(tail); !failed.empty()) return failed;
    if (promisedFrames_ && framesRead < *promisedFrames_) {
        return "truncated: header says " +
               secondsText(static_cast<double>(*promisedFrames_) / rate) + ", " + read;
    }
    if (sf_error(file_) != SF_ERR_NO_ERROR) {
        return "damaged: decoding failed after " +
               secondsText(static_cast<double>(framesRead) / rate);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(tail.data());
    if (declared_.container == Container::Ogg && !oggEndsWhole(bytes, tail.size())) {
        return "truncated: the Ogg stream stops before its last page, " + read;
    }
    if (declared_.container == Container::Flac && declared_.unknown &&
        flacEndsInsideFrame(bytes, tail.size(), framesRead, declared_.flacBlockSize)) {
        return "truncated: the FLAC stream stops inside a frame, " + read;
    }
    return "";
}

}  // namespace scan
