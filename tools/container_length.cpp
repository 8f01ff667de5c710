#include "container_length.h"

#include <cstring>

namespace scan {

namespace {

// Bounded reads of little- and big-endian fields: 0 past the end.
struct Bytes {
    const unsigned char* data;
    std::size_t size;

    bool has(std::uint64_t at, std::uint64_t n) const { return at <= size && n <= size - at; }
    bool is(std::uint64_t at, const char* text) const {
        const std::size_t n = std::strlen(text);
        return has(at, n) && std::memcmp(data + at, text, n) == 0;
    }
    std::uint64_t le(std::uint64_t at, int n) const {
        if (!has(at, static_cast<std::uint64_t>(n))) return 0;
        std::uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = (v << 8) | data[at + static_cast<std::uint64_t>(i)];
        return v;
    }
    std::uint64_t be(std::uint64_t at, int n) const {
        if (!has(at, static_cast<std::uint64_t>(n))) return 0;
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | data[at + static_cast<std::uint64_t>(i)];
        return v;
    }
};

constexpr std::uint64_t kAllOnes32 = 0xffffffffu;
// sox writes this data size into an AIFF header it cannot go back to.
constexpr std::uint64_t kSoxUnknownSize = 0x7f000000u;

// RIFF (little-endian) and RIFX (big-endian) WAVE, and RF64 / BW64, whose
// 64-bit sizes stand in the ds64 chunk (EBU Tech 3306).
DeclaredLength riff(const Bytes& b, bool fromPipe) {
    DeclaredLength d;
    const bool bigEndian = b.is(0, "RIFX");
    const bool rf64 = b.is(0, "RF64") || b.is(0, "BW64");
    d.container = rf64 ? Container::Rf64 : Container::Wav;
    auto field = [&](std::uint64_t at, int n) { return bigEndian ? b.be(at, n) : b.le(at, n); };
    std::optional<std::uint64_t> ds64Data;
    std::optional<std::int64_t> ds64Frames;
    for (std::uint64_t at = 12; b.has(at, 8);) {
        const std::uint64_t size = field(at + 4, 4);
        if (b.is(at, "ds64")) {
            ds64Data = b.le(at + 16, 8);
            ds64Frames = static_cast<std::int64_t>(b.le(at + 24, 8) & 0x7fffffffffffffffu);
        } else if (b.is(at, "data")) {
            d.dataOffset = at + 8;
            if (rf64 && size == kAllOnes32) {
                // The sizes in ds64; a stream writes them as zeros.
                if (!ds64Data || *ds64Data == 0) {
                    d.unknown = true;
                } else {
                    d.dataBytes = ds64Data;
                    if (ds64Frames && *ds64Frames > 0) d.frames = ds64Frames;
                }
            } else if (size == kAllOnes32 || (fromPipe && size == 0)) {
                d.unknown = true;
            } else {
                d.dataBytes = size;
            }
            return d;
        }
        at += 8 + size + (size & 1);
    }
    d.container = Container::Other;  // no data chunk in the first bytes
    return d;
}

// Sony Wave64: GUID chunk names, 64-bit sizes that count the 24-byte chunk
// header, chunks aligned to 8 bytes.
DeclaredLength wave64(const Bytes& b) {
    static const unsigned char kData[16] = {'d',  'a',  't',  'a',  0xf3, 0xac, 0xd3, 0x11,
                                            0x8c, 0xd1, 0x00, 0xc0, 0x4f, 0x8e, 0xdb, 0x8a};
    DeclaredLength d;
    d.container = Container::Wave64;
    for (std::uint64_t at = 40; b.has(at, 24);) {
        const std::uint64_t size = b.le(at + 16, 8);
        if (std::memcmp(b.data + at, kData, 16) == 0) {
            d.dataOffset = at + 24;
            // Streams leave the size at zero or all ones.
            if (size <= 24 || size >= (std::uint64_t{1} << 62)) {
                d.unknown = true;
            } else {
                d.dataBytes = size - 24;
            }
            return d;
        }
        if (size < 24 || size >= (std::uint64_t{1} << 62)) break;
        at += (size + 7) & ~std::uint64_t{7};
    }
    d.container = Container::Other;
    return d;
}

// AIFF and AIFF-C: the frames counted in COMM, the data in SSND.
DeclaredLength aiff(const Bytes& b, bool fromPipe) {
    DeclaredLength d;
    d.container = Container::Aiff;
    std::optional<std::int64_t> frames;
    bool ssnd = false;
    for (std::uint64_t at = 12; b.has(at, 8);) {
        const std::uint64_t size = b.be(at + 4, 4);
        if (b.is(at, "COMM")) {
            frames = static_cast<std::int64_t>(b.be(at + 10, 4));
        } else if (b.is(at, "SSND")) {
            const std::uint64_t offset = b.be(at + 8, 4);
            d.dataOffset = at + 16 + offset;
            ssnd = true;
            // sox's placeholder also stands in a file that a pipe was saved to.
            if (size == kAllOnes32 ||
                (size >= 8 + offset && size - 8 - offset == kSoxUnknownSize) ||
                (fromPipe && (size <= 8 || size >= kSoxUnknownSize))) {
                d.unknown = true;
            } else if (size >= 8 + offset) {
                d.dataBytes = size - 8 - offset;
            }
            break;  // the sound data runs from here: COMM comes before it
        }
        at += 8 + size + (size & 1);
    }
    if (!ssnd || !frames) {
        d.container = Container::Other;
        return d;
    }
    if (fromPipe && (*frames == 0 || d.unknown)) {
        d.unknown = true;
    } else {
        d.frames = frames;
    }
    return d;
}

// Sun/NeXT AU: a data size of all ones is the format's own "unknown".
DeclaredLength au(const Bytes& b) {
    DeclaredLength d;
    d.container = Container::Au;
    const bool littleEndian = b.is(0, "dns.");
    const std::uint64_t offset = littleEndian ? b.le(4, 4) : b.be(4, 4);
    const std::uint64_t size = littleEndian ? b.le(8, 4) : b.be(8, 4);
    d.dataOffset = offset;
    if (size == kAllOnes32) {
        d.unknown = true;
    } else {
        d.dataBytes = size;
    }
    return d;
}

// Core Audio Format: a data chunk size of -1 runs to the end of the file; a
// stream holds only the edit count (sox).
DeclaredLength caf(const Bytes& b, bool fromPipe) {
    DeclaredLength d;
    d.container = Container::Caf;
    for (std::uint64_t at = 8; b.has(at, 12);) {
        const std::uint64_t size = b.be(at + 4, 8);
        if (b.is(at, "data")) {
            d.dataOffset = at + 12 + 4;  // after the edit count
            if (size == ~std::uint64_t{0} || size < 4 || (fromPipe && size == 4)) {
                d.unknown = true;
            } else {
                d.dataBytes = size - 4;
            }
            return d;
        }
        if (size >= (std::uint64_t{1} << 62)) break;
        at += 12 + size;
    }
    d.container = Container::Other;
    return d;
}

// FLAC: the total samples of STREAMINFO, 0 when the encoder did not know
// them (a stream written to a pipe).
DeclaredLength flac(const Bytes& b, std::uint64_t at) {
    DeclaredLength d;
    d.container = Container::Flac;
    const std::uint64_t info = at + 4 + 4;  // "fLaC", then the block header
    if ((b.be(at + 4, 1) & 0x7f) != 0 || !b.has(info, 18)) {
        d.container = Container::Other;
        return d;
    }
    // Frames of a fixed-blocksize stream are numbered in blocks of this size.
    d.flacBlockSize = static_cast<std::uint32_t>(b.be(info + 2, 2));
    const std::uint64_t total = b.be(info + 13, 5) & 0xfffffffffu;  // 36 bits
    if (total == 0) {
        d.unknown = true;
    } else {
        d.frames = static_cast<std::int64_t>(total);
    }
    return d;
}

// An ID3v2 tag before the stream: its length (syncsafe), else 0.
std::uint64_t id3Length(const Bytes& b) {
    if (!b.is(0, "ID3") || !b.has(0, 10)) return 0;
    std::uint64_t size = 0;
    for (int i = 6; i < 10; ++i) size = (size << 7) | (b.data[i] & 0x7f);
    return 10 + size + ((b.data[5] & 0x10) != 0 ? 10 : 0);
}

}  // namespace

DeclaredLength declaredLength(const unsigned char* head, std::size_t size, bool fromPipe) {
    const Bytes b{head, size};
    if ((b.is(0, "RIFF") || b.is(0, "RIFX") || b.is(0, "RF64") || b.is(0, "BW64")) &&
        b.is(8, "WAVE")) {
        return riff(b, fromPipe);
    }
    if (b.is(0, "riff") && b.has(0, 40) && b.is(24, "wave")) return wave64(b);
    if (b.is(0, "FORM") && (b.is(8, "AIFF") || b.is(8, "AIFC"))) return aiff(b, fromPipe);
    if (b.is(0, ".snd") || b.is(0, "dns.")) return au(b);
    if (b.is(0, "caff")) return caf(b, fromPipe);
    const std::uint64_t id3 = id3Length(b);
    if (b.is(id3, "fLaC")) return flac(b, id3);
    if (b.is(0, "OggS")) {
        DeclaredLength d;
        d.container = Container::Ogg;
        d.unknown = true;
        return d;
    }
    return {};
}

bool oggEndsWhole(const unsigned char* tail, std::size_t size) {
    const Bytes b{tail, size};
    constexpr std::size_t kPageHeader = 27;
    constexpr unsigned kEndOfStream = 0x04;
    // The last page is the one that ends exactly where the stream ends.
    for (std::size_t at = size >= kPageHeader ? size - kPageHeader + 1 : 0; at-- > 0;) {
        if (!b.is(at, "OggS") || b.data[at + 4] != 0) continue;
        const std::size_t segments = b.data[at + 26];
        if (!b.has(at + kPageHeader, segments)) continue;
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) body += b.data[at + kPageHeader + s];
        if (at + kPageHeader + segments + body == size) {
            return (b.data[at + 5] & kEndOfStream) != 0;
        }
    }
    return false;
}

namespace {

std::uint8_t crc8(const unsigned char* data, std::size_t n) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc = static_cast<std::uint8_t>(crc ^ data[i]);
        for (int k = 0; k < 8; ++k) {
            crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc;
}

// The first sample of the FLAC frame whose header starts at `at`, when a
// valid header (its fields and CRC-8) stands there.
std::optional<std::int64_t> flacFrameStart(const Bytes& b, std::size_t at,
                                           std::uint32_t blockSize) {
    if (!b.has(at, 6) || b.data[at] != 0xff || (b.data[at + 1] & 0xfe) != 0xf8) return {};
    const bool variable = (b.data[at + 1] & 1) != 0;
    const unsigned sizeCode = b.data[at + 2] >> 4, rateCode = b.data[at + 2] & 0x0f;
    const unsigned channels = b.data[at + 3] >> 4, bits = (b.data[at + 3] >> 1) & 7;
    if (sizeCode == 0 || rateCode == 0x0f || channels > 10 || bits == 3 ||
        (b.data[at + 3] & 1) != 0) {
        return {};
    }
    // The frame or sample number, UTF-8 coded (up to 7 bytes).
    std::size_t p = at + 4;
    const unsigned lead = b.data[p];
    int more = 0;
    std::uint64_t number = 0;
    if (lead < 0x80) {
        number = lead;
    } else if (lead >= 0xc0 && lead < 0xfe) {
        while ((lead << (more + 1)) & 0x80) ++more;
        number = lead & (0x3fu >> more);
    } else if (lead == 0xfe) {
        more = 6;
    } else {
        return {};
    }
    if (!b.has(p + 1, static_cast<std::uint64_t>(more))) return {};
    for (int i = 1; i <= more; ++i) {
        const unsigned c = b.data[p + static_cast<std::size_t>(i)];
        if ((c & 0xc0) != 0x80) return {};
        number = (number << 6) | (c & 0x3f);
    }
    p += 1 + static_cast<std::size_t>(more);
    if (sizeCode == 6) p += 1;
    if (sizeCode == 7) p += 2;
    if (rateCode == 12) p += 1;
    if (rateCode == 13 || rateCode == 14) p += 2;
    if (!b.has(p, 1) || crc8(b.data + at, p - at) != b.data[p]) return {};
    if (variable) return static_cast<std::int64_t>(number);
    if (blockSize == 0) return {};
    return static_cast<std::int64_t>(number * blockSize);
}

}  // namespace

bool flacEndsInsideFrame(const unsigned char* tail, std::size_t size, std::int64_t decodedFrames,
                         std::uint32_t blockSize) {
    const Bytes b{tail, size};
    for (std::size_t at = 0; at + 6 <= size; ++at) {
        if (tail[at] != 0xff) continue;
        const std::optional<std::int64_t> start = flacFrameStart(b, at, blockSize);
        if (start && *start == decodedFrames) return true;
    }
    return false;
}

}  // namespace scan
