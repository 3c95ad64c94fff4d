#include "ContainerStreams.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace moviehost {

namespace {

// No reading of one file looks at more elements than this.
constexpr int kMaxWork = 200000;

// Matroska and WebM: EBML elements, each an ID and a size of one to eight
// bytes. The tracks are listed in the segment's 'Tracks' element, before its
// clusters of frames.
class Ebml {
public:
    explicit Ebml(const unsigned char* data) : data_(data) {}

    struct Element {
        uint32_t id = 0;
        size_t body = 0, end = 0;  // the body's bounds, inside the data read
        bool sizeKnown = true;
    };

    // The element at `at`, of a run ending at `end`; false when none fits.
    bool At(size_t at, size_t end, Element& e)
    {
        if (++work_ > kMaxWork) return false;
        size_t n = 0;
        uint64_t id = 0, size = 0;
        if (!Number(at, end, n, id, false) || n > 4) return false;
        at += n;
        if (!Number(at, end, n, size, true)) return false;
        at += n;
        e.id = static_cast<uint32_t>(id);
        e.body = at;
        const uint64_t unknown = (uint64_t(1) << (7 * n)) - 1;
        e.sizeKnown = size != unknown;
        e.end = !e.sizeKnown || size > end - at ? end : at + static_cast<size_t>(size);
        return true;
    }

    uint64_t Unsigned(const Element& e) const
    {
        uint64_t v = 0;
        for (size_t i = e.body; i < e.end && i < e.body + 8; ++i) v = v << 8 | data_[i];
        return v;
    }
    std::string Text(const Element& e) const
    {
        std::string t(reinterpret_cast<const char*>(data_ + e.body), std::min<size_t>(e.end - e.body, 64));
        t.erase(std::find(t.begin(), t.end(), '\0'), t.end());
        return t;
    }

private:
    // A variable-length number: its length in the leading zeros of its
    // first byte; a size drops the length's marker bit, an ID keeps it.
    bool Number(size_t at, size_t end, size_t& n, uint64_t& value, bool dropMarker) const
    {
        if (at >= end) return false;
        const unsigned char first = data_[at];
        n = 1;
        while (n <= 8 && !(first & (0x80 >> (n - 1)))) ++n;
        if (n > 8 || end - at < n) return false;
        value = dropMarker ? first & (0xFF >> n) : first;
        for (size_t i = 1; i < n; ++i) value = value << 8 | data_[at + i];
        return true;
    }

    const unsigned char* data_;
    int work_ = 0;
};

// A Matroska codec ID in the words a content maker knows.
std::string SoundCodecOfMatroska(const std::string& id)
{
    const struct {
        const char* prefix;
        const char* words;
    } kNames[] = {
        {"A_AAC", "AAC"},      {"A_MPEG/L3", "MP3"},  {"A_MPEG/L2", "MPEG audio"}, {"A_MPEG/L1", "MPEG audio"},
        {"A_AC3", "AC-3"},     {"A_EAC3", "E-AC-3"},  {"A_DTS", "DTS"},            {"A_VORBIS", "Vorbis"},
        {"A_OPUS", "Opus"},    {"A_FLAC", "FLAC"},    {"A_PCM", "PCM"},            {"A_TRUEHD", "TrueHD"},
        {"A_ALAC", "ALAC"},
    };
    for (const auto& n : kNames)
        if (id.compare(0, std::strlen(n.prefix), n.prefix) == 0) return n.words;
    std::string shown;
    for (char c : id) shown += c >= 0x20 && c <= 0x7e && c != '\'' ? c : '?';
    return shown.empty() ? "an unnamed format" : "'" + shown + "'";
}

// The head of a Matroska file read as far as its clusters begin.
constexpr size_t kMatroskaHeadBytes = 1024 * 1024;

}  // namespace

void ReadMatroska(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    std::vector<unsigned char> data(static_cast<size_t>(std::min<uint64_t>(fileSize, kMatroskaHeadBytes)));
    data.resize(read(0, data.data(), data.size()));
    Ebml ebml(data.data());
    constexpr uint32_t kSegment = 0x18538067, kTracks = 0x1654AE6B, kTrackEntry = 0xAE, kTrackType = 0x83,
                       kCodecId = 0x86, kVideo = 0xE0, kPixelWidth = 0xB0, kPixelHeight = 0xBA, kCluster = 0x1F43B675;
    Ebml::Element top;
    for (size_t at = 0; at < data.size() && ebml.At(at, data.size(), top); at = top.end) {
        if (top.id != kSegment) continue;
        Ebml::Element child;
        for (size_t c = top.body; c < top.end && ebml.At(c, top.end, child); c = child.end) {
            if (child.id == kCluster) return;  // frames: the tracks came before them, or not at all
            if (child.id != kTracks || !child.sizeKnown) continue;
            Ebml::Element entry;
            for (size_t t = child.body; t < child.end && ebml.At(t, child.end, entry); t = entry.end) {
                if (entry.id != kTrackEntry) continue;
                uint64_t type = 0;
                std::string codec;
                int32_t width = 0, height = 0;
                Ebml::Element field;
                for (size_t f = entry.body; f < entry.end && ebml.At(f, entry.end, field); f = field.end) {
                    if (field.id == kTrackType) type = ebml.Unsigned(field);
                    if (field.id == kCodecId) codec = ebml.Text(field);
                    if (field.id != kVideo) continue;
                    Ebml::Element v;
                    for (size_t p = field.body; p < field.end && ebml.At(p, field.end, v); p = v.end) {
                        const uint64_t n = ebml.Unsigned(v);
                        if (v.id == kPixelWidth && n <= 65535) width = static_cast<int32_t>(n);
                        if (v.id == kPixelHeight && n <= 65535) height = static_cast<int32_t>(n);
                    }
                }
                facts.streamsKnown = true;
                if (type == 1) {
                    if (!facts.videoStreams && width > 0 && height > 0) {
                        facts.firstWidth = width;
                        facts.firstHeight = height;
                    }
                    ++facts.videoStreams;
                } else if (type == 2) {
                    ++facts.audioStreams;
                    facts.soundCodecs.push_back(SoundCodecOfMatroska(codec));
                } else {
                    ++facts.otherStreams;
                }
            }
            return;
        }
        return;
    }
}

namespace {

// Reads the bits of an H.264 parameter set, its emulation prevention bytes
// taken out; past its end every bit reads as 0 and `over` says so.
class Bits {
public:
    Bits(const unsigned char* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            if (i >= 2 && p[i] == 3 && p[i - 1] == 0 && p[i - 2] == 0) continue;
            bytes_.push_back(p[i]);
        }
    }
    uint32_t Bit()
    {
        if (at_ >= bytes_.size() * 8) {
            over = true;
            return 0;
        }
        const uint32_t b = bytes_[at_ / 8] >> (7 - at_ % 8) & 1;
        ++at_;
        return b;
    }
    uint32_t Read(int n)
    {
        uint32_t v = 0;
        while (n-- > 0) v = v << 1 | Bit();
        return v;
    }
    // Exp-Golomb: no value of a sane parameter set needs more than 31 bits
    uint32_t Ue()
    {
        int zeros = 0;
        while (!Bit() && !over)
            if (++zeros > 31) {
                over = true;
                return 0;
            }
        return zeros ? (1u << zeros) - 1 + Read(zeros) : 0;
    }
    int32_t Se()
    {
        const uint32_t v = Ue();
        return v & 1 ? static_cast<int32_t>((v + 1) / 2) : -static_cast<int32_t>(v / 2);
    }
    bool over = false;

private:
    std::vector<unsigned char> bytes_;
    size_t at_ = 0;
};

// The picture size an H.264 sequence parameter set gives, cropping
// applied; false when it does not read as one.
bool SpsSize(const unsigned char* p, size_t n, int32_t& width, int32_t& height)
{
    Bits b(p, n);
    const uint32_t profile = b.Read(8);
    b.Read(16);  // constraints, level
    b.Ue();      // its ID
    uint32_t chroma = 1;
    for (uint32_t high : {100u, 110u, 122u, 244u, 44u, 83u, 86u, 118u, 128u, 138u, 139u, 134u, 135u}) {
        if (profile != high) continue;
        chroma = b.Ue();
        if (chroma > 3) return false;
        if (chroma == 3) b.Bit();
        b.Ue();
        b.Ue();
        b.Bit();
        if (b.Bit()) {  // scaling matrices: skipped list by list
            for (int i = 0; i < (chroma == 3 ? 12 : 8) && !b.over; ++i) {
                if (!b.Bit()) continue;
                int last = 8, next = 8;
                for (int j = 0; j < (i < 6 ? 16 : 64) && next != 0 && !b.over; ++j) {
                    next = (last + b.Se() + 256) % 256;
                    last = next ? next : last;
                }
            }
        }
    }
    b.Ue();  // the frame number's bits
    const uint32_t order = b.Ue();
    if (order == 0) {
        b.Ue();
    } else if (order == 1) {
        b.Bit();
        b.Se();
        b.Se();
        const uint32_t cycle = b.Ue();
        if (cycle > 255) return false;
        for (uint32_t i = 0; i < cycle && !b.over; ++i) b.Se();
    } else if (order > 2) {
        return false;
    }
    b.Ue();
    b.Bit();
    const uint32_t mbWide = b.Ue() + 1, mapHigh = b.Ue() + 1;
    const uint32_t framesOnly = b.Bit();
    if (!framesOnly) b.Bit();
    b.Bit();
    uint32_t left = 0, right = 0, top = 0, bottom = 0;
    if (b.Bit()) {
        left = b.Ue();
        right = b.Ue();
        top = b.Ue();
        bottom = b.Ue();
    }
    if (b.over || mbWide > 1024 || mapHigh > 1024) return false;
    const uint32_t cropX = chroma == 1 || chroma == 2 ? 2 : 1, cropY = (chroma == 1 ? 2 : 1) * (2 - framesOnly);
    const int64_t w = int64_t(mbWide) * 16 - int64_t(cropX) * (left + right);
    const int64_t h = int64_t(mapHigh) * 16 * (2 - framesOnly) - int64_t(cropY) * (top + bottom);
    if (w < 16 || h < 16) return false;
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

// One video stream's bytes, fed in order: its sequence headers (MPEG-1/2's
// 00 00 01 B3, H.264's parameter sets) and the sizes they give. Which kind
// of stream it is, the first header decides: an MPEG-2 slice's start code
// can look like an H.264 parameter set's.
class SequenceHeaders {
public:
    void Feed(const unsigned char* p, size_t n)
    {
        buffer_.insert(buffer_.end(), p, p + n);
        if (buffer_.size() >= kKeep * 4) Scan(false);
    }
    void Finish() { Scan(true); }

    bool seen = false;
    int32_t firstWidth = 0, firstHeight = 0;
    bool changes = false;
    int32_t laterWidth = 0, laterHeight = 0;

private:
    static constexpr size_t kKeep = 256;  // bytes kept back: a header cut by a chunk's end is read whole next time
    enum class Kind { kNotKnown, kMpeg, kH264 };

    void Size(int32_t w, int32_t h)
    {
        if (!seen) {
            seen = true;
            firstWidth = w;
            firstHeight = h;
        } else if (!changes && (w != firstWidth || h != firstHeight)) {
            changes = true;
            laterWidth = w;
            laterHeight = h;
        }
    }

    void Scan(bool all)
    {
        const size_t end = all ? buffer_.size() : buffer_.size() - kKeep;
        size_t i = 0;
        for (; i + 4 <= end; ++i) {
            if (buffer_[i] != 0 || buffer_[i + 1] != 0 || buffer_[i + 2] != 1) continue;
            const unsigned char code = buffer_[i + 3];
            const unsigned char* h = buffer_.data() + i + 4;
            const size_t left = buffer_.size() - i - 4;
            if (code == 0xB3 && kind_ != Kind::kH264 && left >= 3) {
                const int32_t w = h[0] << 4 | h[1] >> 4, hh = (h[1] & 0x0F) << 8 | h[2];
                if (w >= 16 && hh >= 16) {
                    kind_ = Kind::kMpeg;
                    Size(w, hh);
                }
            } else if ((code & 0x9F) == 0x07 && (code & 0x60) && kind_ != Kind::kMpeg) {
                int32_t w = 0, hh = 0;
                if (SpsSize(h, std::min(left, kKeep), w, hh)) {
                    kind_ = Kind::kH264;
                    Size(w, hh);
                }
            }
        }
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(std::min(i, buffer_.size())));
    }

    std::vector<unsigned char> buffer_;
    Kind kind_ = Kind::kNotKnown;
};

// How far into an MPEG stream its sequence headers are looked for, and how
// much is read at once.
constexpr uint64_t kMpegScanBytes = 64ull * 1024 * 1024;
constexpr size_t kMpegReadBytes = 1024 * 1024;

// Reads the file's first bytes up to kMpegScanBytes, a piece at a time.
template <class F>
void ReadPieces(uint64_t fileSize, const ReadAt& read, size_t piece, F f)
{
    const uint64_t end = std::min(fileSize, kMpegScanBytes);
    std::vector<unsigned char> data(static_cast<size_t>(std::min<uint64_t>(piece, end)));
    for (uint64_t at = 0; at < end;) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(piece, end - at));
        const size_t got = read(at, data.data(), want);
        if (got == 0) return;
        f(data.data(), got);
        at += got;
    }
}

void TakeSizes(const SequenceHeaders& s, const char* where, ContainerFacts& facts)
{
    if (!s.seen) return;
    facts.firstWidth = s.firstWidth;
    facts.firstHeight = s.firstHeight;
    if (!s.changes) return;
    facts.sizeChanges = true;
    facts.laterWidth = s.laterWidth;
    facts.laterHeight = s.laterHeight;
    facts.sizeChangeWhere = where;
}

}  // namespace

// A transport stream: each packet's payload goes to the stream of its
// packet ID; the first stream with a sequence header is the video.
void ReadTransportStream(uint64_t fileSize, const ReadAt& read, size_t packet, ContainerFacts& facts)
{
    std::vector<std::pair<uint16_t, SequenceHeaders>> streams;
    const size_t prefix = packet - 188;  // M2TS's time stamp before each packet
    ReadPieces(fileSize, read, kMpegReadBytes / packet * packet, [&](const unsigned char* p, size_t n) {
        for (size_t at = 0; at + packet <= n; at += packet) {
            const unsigned char* t = p + at + prefix;
            if (t[0] != 0x47) continue;  // lost sync: a packet of its own skipped
            const uint16_t pid = static_cast<uint16_t>((t[1] & 0x1F) << 8 | t[2]);
            const unsigned control = t[3] >> 4 & 3;
            if (pid < 0x20 || pid == 0x1FFF || !(control & 1)) continue;  // tables, padding, no payload
            size_t start = 4;
            if (control & 2) start += 1 + t[4];
            if (start >= 188) continue;
            auto s = std::find_if(streams.begin(), streams.end(), [&](const auto& e) { return e.first == pid; });
            if (s == streams.end()) {
                if (streams.size() >= 32) continue;
                streams.emplace_back(pid, SequenceHeaders());
                s = streams.end() - 1;
            }
            s->second.Feed(t + start, 188 - start);
        }
    });
    for (auto& s : streams) {
        s.second.Finish();
        if (s.second.seen) {
            TakeSizes(s.second, "a later sequence header", facts);
            return;
        }
    }
}

// A program stream: its packs and the packets in them, the video ones'
// payloads (stream IDs E0-EF) fed on; anything else is skipped by its length.
void ReadProgramStream(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    SequenceHeaders video;
    std::vector<unsigned char> data;
    ReadPieces(fileSize, read, kMpegReadBytes, [&](const unsigned char* p, size_t n) {
        data.insert(data.end(), p, p + n);
        size_t at = 0;
        while (at + 6 <= data.size()) {
            if (data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1) {
                ++at;  // not at a start code: look for the next one
                continue;
            }
            const unsigned char id = data[at + 3];
            size_t length;
            if (id == 0xBA) {
                if (at + 14 > data.size()) break;
                length = (data[at + 4] & 0xC0) == 0x40 ? 14 + (data[at + 13] & 7) : 12;
            } else if (id == 0xB9 || id < 0xBB) {
                length = 4;
            } else {
                length = 6 + (data[at + 4] << 8 | data[at + 5]);
                if (at + length > data.size()) break;
                if (id >= 0xE0 && id <= 0xEF && length > 9) {
                    size_t body = at + 6;
                    if ((data[body] & 0xC0) == 0x80) {
                        body += 3 + data[body + 2];
                    } else {
                        while (body < at + length && data[body] == 0xFF) ++body;
                        if (body < at + length && (data[body] & 0xC0) == 0x40) body += 2;
                        if (body < at + length) body += (data[body] & 0xF0) == 0x20 ? 5 : (data[body] & 0xF0) == 0x30 ? 10 : 1;
                    }
                    if (body < at + length) video.Feed(data.data() + body, at + length - body);
                }
            }
            at += length;
        }
        data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(at, data.size())));
    });
    video.Finish();
    TakeSizes(video, "a later sequence header", facts);
}

void ReadVideoStream(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    SequenceHeaders video;
    ReadPieces(fileSize, read, kMpegReadBytes, [&](const unsigned char* p, size_t n) { video.Feed(p, n); });
    video.Finish();
    TakeSizes(video, "a later sequence header", facts);
}

}  // namespace moviehost
