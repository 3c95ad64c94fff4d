#include "Container.h"
#include "ContainerStreams.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace moviehost {

namespace {

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Be16(const unsigned char* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t Be32(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint64_t Be64(const unsigned char* p) { return static_cast<uint64_t>(Be32(p)) << 32 | Be32(p + 4); }
bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// An AVI's header list comes first and is small; what lies past this is
// frames, not header.
constexpr size_t kAviHeadBytes = 256 * 1024;
// Files with more top-level boxes or chunks than this are not movies anyone
// plays; and no reading of one file looks at more box headers than kMaxWork.
constexpr int kMaxBoxes = 100000;
constexpr int kMaxWork = 200000;
// Tracks and edits looked at: a movie has a few of each.
constexpr int kMaxTracks = 64;
constexpr uint32_t kMaxEdits = 64;

constexpr uint32_t kNotKnown32 = 0xFFFFFFFFu;

// A length from a header field, or the reason it is set aside.
struct Length {
    bool has = false;
    double seconds = 0.0;
    ContainerFacts::SetAside setAside = ContainerFacts::SetAside::kNone;
    const char* field = "";
};

Length Believe(double seconds, const char* field)
{
    Length l;
    l.field = field;
    if (std::isfinite(seconds) && seconds >= kShortestBelievable && seconds <= kLongestBelievable) {
        l.has = true;
        l.seconds = seconds;
    } else if (seconds > 0) {
        l.setAside = ContainerFacts::SetAside::kUnbelievable;
    }
    return l;
}

Length NotFilledIn(const char* field)
{
    Length l;
    l.field = field;
    l.setAside = ContainerFacts::SetAside::kNotFilledIn;
    return l;
}

// The first length believed, in the order given; else the first set aside.
void Declare(ContainerFacts& facts, std::initializer_list<Length> lengths)
{
    for (const Length& l : lengths)
        if (l.has) {
            facts.hasDeclaredLength = true;
            facts.declaredLength = l.seconds;
            return;
        }
    for (const Length& l : lengths)
        if (l.setAside != ContainerFacts::SetAside::kNone) {
            facts.lengthSetAside = l.setAside;
            facts.setAsideField = l.field;
            return;
        }
}

// A chunk or box type as words can show it: four printable characters, or nothing.
std::string TypeName(const unsigned char* type)
{
    for (int i = 0; i < 4; ++i)
        if (type[i] < 0x20 || type[i] > 0x7e || type[i] == '\'') return "";
    return std::string(reinterpret_cast<const char*>(type), 4);
}

// The words for a sound format's tag (WAVEFORMATEX's wFormatTag), as the
// tools that make such files name them.
std::string SoundCodecOfTag(uint16_t tag)
{
    switch (tag) {
    case 0x0001: return "PCM";
    case 0x0002: return "MS ADPCM";
    case 0x0003: return "PCM (floating point)";
    case 0x0006: return "A-law";
    case 0x0007: return "\xC2\xB5-law";
    case 0x0011: return "IMA ADPCM";
    case 0x0031: return "GSM 6.10";
    case 0x0050: return "MPEG audio";
    case 0x0055: return "MP3";
    case 0x00FF: case 0x1610: case 0x706D: return "AAC";
    case 0x0160: case 0x0161: case 0x0162: case 0x0163: return "WMA";
    case 0x2000: return "AC-3";
    case 0x2001: return "DTS";
    case 0xFFFE: return "PCM (extensible)";
    default: break;
    }
    char words[32];
    std::snprintf(words, sizeof words, "format tag 0x%04X", tag);
    return words;
}

// AVI: RIFF 'AVI ' -> LIST 'hdrl' -> 'avih' and LIST 'strl' -> 'strh'. The
// video stream's header counts frames of all its parts; the main header's
// count may be that of the first part only, so it is the fallback.
void ReadAviHeader(const unsigned char* data, size_t size, ContainerFacts& facts)
{
    Length mainLength, videoLength;
    bool videoSeen = false, audioSeen = false;
    char lastStream = 'o';  // the kind of the stream whose header came last
    // chunks of the RIFF body, then of the 'hdrl' list, then of each 'strl'
    // in the order of the streams
    struct Span { size_t begin, end; };
    std::vector<Span> lists{{12, size}};
    bool inHeader = false;
    for (size_t i = 0; i < lists.size() && i < static_cast<size_t>(kMaxTracks) + 2; ++i) {
        const Span span = lists[i];
        for (size_t at = span.begin; at + 8 <= span.end;) {
            const unsigned char* chunk = data + at;
            const uint32_t length = Le32(chunk + 4);
            if (length > span.end - at - 8) break;  // cut off inside this chunk, or a size nobody could hold
            const size_t body = at + 8;
            if (Is(chunk, "LIST") && length >= 4) {
                if (!inHeader && Is(data + body, "hdrl")) {
                    inHeader = true;
                    lists.push_back({body + 4, body + length});
                    break;
                }
                if (inHeader && Is(data + body, "strl")) lists.push_back({body + 4, body + length});
            } else if (inHeader && Is(chunk, "avih") && length >= 20) {
                const uint32_t perFrame = Le32(data + body), frames = Le32(data + body + 16);
                if (perFrame == kNotKnown32)
                    mainLength = NotFilledIn("'avih' time per frame");
                else if (frames == kNotKnown32)
                    mainLength = NotFilledIn("'avih' frame count");
                else if (perFrame && frames)
                    mainLength = Believe(frames * (perFrame / 1e6), "'avih' frame count and time per frame");
            } else if (inHeader && Is(chunk, "strh") && length >= 36) {
                facts.streamsKnown = true;
                const bool video = Is(data + body, "vids");
                const bool audio = Is(data + body, "auds");
                (video ? facts.videoStreams : audio ? facts.audioStreams : facts.otherStreams)++;
                const uint32_t scale = Le32(data + body + 20), rate = Le32(data + body + 24),
                               start = Le32(data + body + 28), frames = Le32(data + body + 32);
                const double unit = rate ? static_cast<double>(scale) / rate : 0.0;
                const Length startAt = Believe(start * unit, "");
                if (video && !videoSeen) {
                    videoSeen = true;
                    if (frames == kNotKnown32)
                        videoLength = NotFilledIn("'strh' length");
                    else if (scale && rate && frames)
                        videoLength = Believe(frames * unit, "'strh' length and rate");
                    if (startAt.has) facts.videoStart = startAt.seconds;
                }
                if (audio && !audioSeen) {
                    audioSeen = true;
                    if (startAt.has) facts.audioStart = startAt.seconds;
                }
                // a sound stream's codec is its format's ('strf'); one without says so
                if (audio) facts.soundCodecs.push_back("a format its header does not give");
                lastStream = video ? 'v' : audio ? 'a' : 'o';
            } else if (inHeader && Is(chunk, "strf") && length >= 2 && lastStream == 'a' && !facts.soundCodecs.empty()) {
                facts.soundCodecs.back() = SoundCodecOfTag(Le16(data + body));
                lastStream = 'o';
            }
            at = body + length + (length & 1);
        }
        if (!inHeader) break;  // no header list at the top
    }
    Declare(facts, {videoLength, mainLength});
}

// The RIFF chunks of the whole file and the lists inside each ('hdrl',
// 'movi', 'idx1', ...): the first that declares more bytes than the file
// holds. A size of 0 or 0xFFFFFFFF is a writer's placeholder never filled in
// (a muxer writing to a pipe cannot go back to it), not a cut. What lies
// past a whole 'movi' list is the index: without it every frame is still
// there, so its loss is no cut; nor are bytes after the last RIFF part
// that begin no RIFF part of their own.
void ReadAviChunks(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    uint64_t at = 0;
    int work = 0;
    for (int n = 0; n < kMaxBoxes && at + 8 <= fileSize; ++n) {
        unsigned char h[12];
        if (read(at, h, 8) != 8) return;
        const uint64_t length = Le32(h + 4);
        const bool list = Is(h, "RIFF") || Is(h, "LIST");
        if (n > 0 && !Is(h, "RIFF") && at + 8 + length > fileSize) {
            facts.bytesAfterMovie = fileSize - at;
            return;
        }
        if (length == 0 || length == kNotKnown32) return;
        // inside a RIFF or a list: its chunks, the innermost that is cut names the cut
        bool moviWhole = false, indexSeen = false;
        uint64_t child = at + 12;
        if (list && at + 12 <= fileSize && read(at + 8, h + 8, 4) == 4) {
            const uint64_t end = std::min(fileSize, at + 8 + length);
            for (; child + 8 <= end && ++work < kMaxWork;) {
                unsigned char c[12];
                if (read(child, c, 8) != 8) break;
                const uint64_t size = Le32(c + 4);
                if (size == kNotKnown32) break;  // runs on to wherever the writer stopped
                const bool childList = Is(c, "LIST") || Is(c, "RIFF");
                const bool named = childList && child + 12 <= fileSize && read(child + 8, c + 8, 4) == 4;
                if (child + 8 + size > fileSize) {
                    if (moviWhole && Is(c, "idx1")) {
                        facts.aviIndexMissing = true;
                        return;
                    }
                    facts.runsPastEnd = true;
                    facts.cutBox = TypeName(c);
                    if (named) facts.cutBox = TypeName(c + 8);
                    return;
                }
                moviWhole = moviWhole || (named && Is(c + 8, "movi"));
                indexSeen = indexSeen || Is(c, "idx1");
                child += 8 + size + (size & 1);
            }
        }
        if (at + 8 + length > fileSize) {
            // the file ends after its frames, where the index would begin (or
            // inside the first bytes of its header)
            if (moviWhole && !indexSeen && child + 8 > fileSize && Is(h + 8, "AVI ")) {
                facts.aviIndexMissing = true;
                return;
            }
            facts.runsPastEnd = true;
            facts.cutBox = TypeName(list ? h + 8 : h);
            return;
        }
        at += 8 + length + (length & 1);
    }
    // fewer bytes than a chunk's header after the last whole part
    if (at > 0 && at < fileSize && fileSize - at < 8) facts.bytesAfterMovie = fileSize - at;
}

// The picture size a JPEG frame's header gives (its start of frame), read
// from the first bytes of the frame; false when it is no JPEG frame.
bool JpegSize(const unsigned char* p, size_t n, int32_t& width, int32_t& height)
{
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return false;
    for (size_t at = 2; at + 9 <= n;) {
        if (p[at] != 0xFF) return false;
        const unsigned char marker = p[at + 1];
        if (marker == 0xFF) {
            ++at;  // fill bytes before a marker
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            height = p[at + 5] << 8 | p[at + 6];
            width = p[at + 7] << 8 | p[at + 8];
            return width > 0 && height > 0;
        }
        at += 2 + (p[at + 2] << 8 | p[at + 3]);
    }
    return false;
}

// An AVI of JPEG frames (MJPEG) says each frame's size in the frame itself:
// the frames of the 'movi' list, the first video stream's, are looked at for
// a size other than the first, a frame's header at a time. A stream whose
// first frames are no JPEG is no such AVI.
void ReadAviFrameSizes(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    uint64_t movi = 0, moviEnd = 0;
    for (uint64_t at = 12; at + 12 <= fileSize && !movi;) {
        unsigned char h[12];
        if (read(at, h, 12) != 12) return;
        const uint64_t length = Le32(h + 4);
        if (Is(h, "LIST") && Is(h + 8, "movi")) {
            movi = at + 12;
            moviEnd = std::min(fileSize, at + 8 + length);
        }
        at += 8 + length + (length & 1);
    }
    int work = 0, notJpeg = 0;
    for (uint64_t at = movi; movi && at + 8 <= moviEnd && ++work < kMaxWork;) {
        unsigned char h[8];
        if (read(at, h, 8) != 8) return;
        const uint32_t length = Le32(h + 4);
        if (Is(h, "LIST")) {  // a 'rec ' list of frames: into it
            at += 12;
            continue;
        }
        if (h[0] == '0' && h[1] == '0' && (h[3] == 'c' || h[3] == 'b') && h[2] == 'd') {
            unsigned char frame[1024];
            const size_t got = read(at + 8, frame, std::min<size_t>(length, sizeof frame));
            int32_t width = 0, height = 0;
            if (!JpegSize(frame, got, width, height)) {
                if (length && ++notJpeg >= 8 && !facts.firstWidth) return;
            } else if (!facts.firstWidth) {
                facts.firstWidth = width;
                facts.firstHeight = height;
            } else if (width != facts.firstWidth || height != facts.firstHeight) {
                facts.sizeChanges = true;
                facts.laterWidth = width;
                facts.laterHeight = height;
                facts.sizeChangeWhere = "a later frame's own header";
                return;
            }
        }
        at += 8 + static_cast<uint64_t>(length) + (length & 1);
    }
}

// The movie header's timescale and duration, in either of its two versions.
void ReadMovieHeader(const unsigned char* p, size_t size, uint32_t& timescale, Length& length)
{
    if (size >= 4 + 8 + 8 + 4 + 8 && p[0] == 1) {
        timescale = Be32(p + 20);
        const uint64_t duration = Be64(p + 24);
        if (duration == UINT64_MAX)
            length = NotFilledIn("'mvhd' duration");
        else if (timescale && duration)
            length = Believe(static_cast<double>(duration) / timescale, "'mvhd' duration");
        return;
    }
    if (size >= 4 + 4 + 4 + 4 + 4 && p[0] == 0) {
        timescale = Be32(p + 12);
        const uint32_t duration = Be32(p + 16);
        if (duration == kNotKnown32)
            length = NotFilledIn("'mvhd' duration");
        else if (timescale && duration)
            length = Believe(static_cast<double>(duration) / timescale, "'mvhd' duration");
    }
}

struct BoxHeader {
    unsigned char type[4] = {};
    uint64_t size = 0;  // the whole box, header included
    unsigned headerSize = 8;
};

enum class Header { kWhole, kCut, kMalformed };

// Reads boxes through `read`, counting the work done.
class Boxes {
public:
    Boxes(uint64_t fileSize, const ReadAt& read) : fileSize_(fileSize), read_(read) {}

    // The header of the box at `at`, of a run of boxes ending at `end`.
    Header At(uint64_t at, uint64_t end, BoxHeader& box)
    {
        unsigned char h[16];
        if (++work_ > kMaxWork) return Header::kMalformed;
        if (end - at < 8 || read_(at, h, 8) != 8) return Header::kCut;
        std::memcpy(box.type, h + 4, 4);
        box.size = Be32(h);
        box.headerSize = 8;
        if (box.size == 1) {
            if (end - at < 16 || read_(at + 8, h + 8, 8) != 8) return Header::kCut;
            box.size = Be64(h + 8);
            box.headerSize = 16;
        } else if (box.size == 0) {
            box.size = end - at;  // it runs to the end
        }
        return box.size >= box.headerSize ? Header::kWhole : Header::kMalformed;
    }

    // Calls `f(box, at)` for each whole box inside [begin, end).
    template <class F>
    void Children(uint64_t begin, uint64_t end, F f)
    {
        for (uint64_t at = begin; at < end;) {
            BoxHeader box;
            if (At(at, end, box) != Header::kWhole || box.size > end - at) return;
            f(box, at);
            at += box.size;
        }
    }

    // Up to `n` bytes of the body of `box` at `at`.
    size_t Body(const BoxHeader& box, uint64_t at, unsigned char* out, size_t n)
    {
        n = static_cast<size_t>(std::min<uint64_t>(n, box.size - box.headerSize));
        return read_(at + box.headerSize, out, n) == n ? n : 0;
    }

    const ReadAt& read() const { return read_; }
    uint64_t fileSize() const { return fileSize_; }

private:
    uint64_t fileSize_;
    const ReadAt& read_;
    int work_ = 0;
};

bool IsQuickTimeFirstBox(const unsigned char* type)
{
    for (const char* t : {"moov", "mdat", "wide", "free", "skip"})
        if (Is(type, t)) return true;
    return false;
}

// The degrees a track header's matrix turns the picture by, when it is a
// plain turn, as the tools that write it count them (a phone's "rotate 90",
// ffprobe's "rotation=90"); 0 for anything else.
int Rotation(const unsigned char* matrix)
{
    const int32_t a = static_cast<int32_t>(Be32(matrix)), b = static_cast<int32_t>(Be32(matrix + 4)),
                  c = static_cast<int32_t>(Be32(matrix + 12)), d = static_cast<int32_t>(Be32(matrix + 16));
    constexpr int32_t one = 0x10000;
    if (a == 0 && d == 0 && b == -one && c == one) return 90;
    if (a == -one && d == -one && b == 0 && c == 0) return 180;
    if (a == 0 && d == 0 && b == one && c == -one) return 270;
    return 0;
}

struct Track {
    char handler[4] = {};
    int rotation = 0;
    uint64_t emptyEdits = 0;  // movie timescale units before its first frame
    // Where the last byte of its frames lies, from its sample table: the
    // chunks' offsets, the samples in each and each sample's size.
    bool framesListed = false;  // the table was read whole and holds a sample
    uint64_t framesEnd = 0;
    bool listed = false;      // it has an edit list
    bool trims = false;       // its first edit that is not empty starts inside its media
    int64_t mediaTime = 0;    // where that edit starts, media timescale units
    uint64_t presented = 0;   // movie timescale units all its edits present
    uint32_t mediaTimescale = 0;
    int64_t firstOffset = 0;  // the first sample's composition offset ('ctts'), media units
    // its sample descriptions: the first one's format, and each visual one's size
    char format[4] = {};
    uint32_t descriptions = 0;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    uint8_t objectType = 0;   // of an 'mp4a' description's decoder ('esds'), 0 when not read
};

// Entries of a sample table looked at: a long film's tracks hold a few
// hundred thousand samples; past this the table is not read.
constexpr uint32_t kMaxTableEntries = 1u << 22;

// The body of a table box (after its version and flags): its entry count and
// up to that many entries of `entrySize` bytes; false when the box holds
// fewer than it counts, or more than is looked at.
bool ReadTable(Boxes& boxes, const BoxHeader& box, uint64_t at, size_t before, size_t entrySize, uint32_t& count,
               std::vector<unsigned char>& entries)
{
    unsigned char head[12];
    const size_t headSize = 4 + before + 4;
    if (boxes.Body(box, at, head, headSize) != headSize) return false;
    count = Be32(head + headSize - 4);
    if (count > kMaxTableEntries || box.size - box.headerSize - headSize < uint64_t(count) * entrySize) return false;
    entries.resize(size_t(count) * entrySize);
    return entries.empty() || boxes.read()(at + box.headerSize + headSize, entries.data(), entries.size()) == entries.size();
}

// A track's sample table: where its frames end in the file.
void ReadFrameTable(Boxes& boxes, const BoxHeader& stbl, uint64_t at, Track& track)
{
    std::vector<uint64_t> chunks;
    std::vector<std::pair<uint32_t, uint32_t>> perChunk;  // (first chunk from 1, samples in each)
    std::vector<uint32_t> sizes;
    uint32_t uniform = 0, samples = 0;
    bool haveChunks = false, haveSizes = false, haveRuns = false, broken = false;
    boxes.Children(at + stbl.headerSize, at + stbl.size, [&](const BoxHeader& box, uint64_t where) {
        std::vector<unsigned char> e;
        uint32_t count = 0;
        if (Is(box.type, "stco") || Is(box.type, "co64")) {
            const bool wide = Is(box.type, "co64");
            if (haveChunks || !ReadTable(boxes, box, where, 0, wide ? 8 : 4, count, e)) return void(broken = true);
            haveChunks = true;
            for (uint32_t i = 0; i < count; ++i) chunks.push_back(wide ? Be64(&e[i * 8]) : Be32(&e[i * 4]));
        } else if (Is(box.type, "stsc")) {
            if (haveRuns || !ReadTable(boxes, box, where, 0, 12, count, e)) return void(broken = true);
            haveRuns = true;
            for (uint32_t i = 0; i < count; ++i) perChunk.emplace_back(Be32(&e[i * 12]), Be32(&e[i * 12 + 4]));
        } else if (Is(box.type, "stsz")) {
            unsigned char head[8];
            if (haveSizes || boxes.Body(box, where, head, 8) != 8) return void(broken = true);
            haveSizes = true;
            uniform = Be32(head + 4);
            if (uniform) {
                unsigned char n[12];
                if (boxes.Body(box, where, n, 12) != 12) return void(broken = true);
                samples = Be32(n + 8);
                return;
            }
            if (!ReadTable(boxes, box, where, 4, 4, count, e)) return void(broken = true);
            samples = count;
            for (uint32_t i = 0; i < count; ++i) sizes.push_back(Be32(&e[i * 4]));
        }
    });
    if (broken || !haveChunks || !haveSizes || !haveRuns || samples == 0) return;
    // the runs in order of their first chunk, as the standard writes them
    for (size_t r = 0; r < perChunk.size(); ++r)
        if (perChunk[r].first == 0 || (r > 0 && perChunk[r].first <= perChunk[r - 1].first)) return;
    uint64_t end = 0, sample = 0;
    size_t run = 0;
    for (size_t c = 0; c < chunks.size() && sample < samples; ++c) {
        while (run + 1 < perChunk.size() && perChunk[run + 1].first <= c + 1) ++run;
        if (perChunk.empty() || perChunk[run].first > c + 1) return;
        const uint64_t n = std::min<uint64_t>(perChunk[run].second, samples - sample);
        uint64_t bytes = 0;
        if (uniform)
            bytes = n * uniform;
        else
            for (uint64_t i = 0; i < n; ++i) bytes += sizes[size_t(sample + i)];
        sample += n;
        if (chunks[c] > UINT64_MAX - bytes) return;
        end = std::max(end, chunks[c] + bytes);
    }
    if (sample < samples) return;  // samples no chunk holds: the table does not add up
    track.framesListed = true;
    track.framesEnd = end;
}

constexpr uint32_t kMaxDescriptions = 16;

// The object type of the decoder an 'esds' box names: the descriptors'
// tags and their lengths of up to four bytes, read inside the box only.
uint8_t ObjectType(const unsigned char* p, size_t n)
{
    size_t at = 4;  // version and flags
    const auto descriptor = [&](unsigned char tag) -> bool {
        if (at >= n || p[at] != tag) return false;
        ++at;
        for (int i = 0; i < 4 && at < n; ++i)
            if (!(p[at++] & 0x80)) break;
        return at < n;
    };
    if (!descriptor(0x03)) return 0;
    if (at + 3 > n) return 0;
    const unsigned char flags = p[at + 2];
    at += 3;
    if (flags & 0x80) at += 2;                          // depends on another stream
    if (flags & 0x40) at += at < n ? 1 + p[at] : 0;     // a URL, its length first
    if (flags & 0x20) at += 2;                          // an OCR stream
    if (!descriptor(0x04)) return 0;
    return p[at];
}

// A track's sample descriptions ('stsd'): how many, the first one's format,
// the size of each that is a picture's, the first sound one's decoder.
void ReadDescriptions(Boxes& boxes, const BoxHeader& stsd, uint64_t at, Track& track)
{
    unsigned char p[8];
    if (boxes.Body(stsd, at, p, 8) != 8) return;
    const uint32_t count = std::min(Be32(p + 4), kMaxDescriptions);
    const uint64_t end = at + stsd.size;
    uint64_t entry = at + stsd.headerSize + 8;
    const bool visual = std::memcmp(track.handler, "vide", 4) == 0;
    for (uint32_t i = 0; i < count && entry < end; ++i) {
        BoxHeader box;
        if (boxes.At(entry, end, box) != Header::kWhole || box.size > end - entry) return;
        ++track.descriptions;
        if (i == 0) std::memcpy(track.format, box.type, 4);
        unsigned char e[36];
        if (visual && boxes.Body(box, entry, e, sizeof e) == sizeof e)
            track.sizes.emplace_back(Be16(e + 24), Be16(e + 26));
        if (i == 0 && Is(box.type, "mp4a")) {
            // an audio sample entry of version 0 or 1 (QuickTime's adds 16
            // bytes), then its boxes: the 'esds' among them
            unsigned char head[10];
            const size_t n = boxes.Body(box, entry, head, sizeof head);
            const uint16_t version = n == sizeof head ? Be16(head + 8) : 0;
            const uint64_t first = entry + box.headerSize + 28 + (version == 1 ? 16 : version == 2 ? 36 : 0);
            boxes.Children(first, entry + box.size, [&](const BoxHeader& inner, uint64_t w) {
                unsigned char d[64];
                if (!Is(inner.type, "esds")) return;
                const size_t got = boxes.Body(inner, w, d, sizeof d);
                if (got) track.objectType = ObjectType(d, got);
            });
        }
        entry += box.size;
    }
}

// The sample table's boxes this reading wants: the descriptions, and the
// first composition offset.
void ReadSampleTable(Boxes& boxes, uint64_t begin, uint64_t end, Track& track)
{
    boxes.Children(begin, end, [&](const BoxHeader& box, uint64_t where) {
        if (Is(box.type, "stsd")) {
            ReadDescriptions(boxes, box, where, track);
        } else if (Is(box.type, "ctts")) {
            unsigned char p[16];
            if (boxes.Body(box, where, p, sizeof p) != sizeof p || Be32(p + 4) == 0) return;
            const uint32_t offset = Be32(p + 12);
            // version 1 offsets are signed; version 0's were written signed by many tools too
            track.firstOffset = static_cast<int32_t>(offset);
        }
    });
}

Track ReadTrack(Boxes& boxes, const BoxHeader& trak, uint64_t at)
{
    Track track;
    boxes.Children(at + trak.headerSize, at + trak.size, [&](const BoxHeader& box, uint64_t where) {
        unsigned char p[96];
        if (Is(box.type, "tkhd")) {
            const size_t n = boxes.Body(box, where, p, sizeof p);
            const size_t matrix = n > 0 && p[0] == 1 ? 52 : 40;
            if (n >= matrix + 36) track.rotation = Rotation(p + matrix);
        } else if (Is(box.type, "mdia")) {
            // the handler first: the descriptions are read as its kind's
            boxes.Children(where + box.headerSize, where + box.size, [&](const BoxHeader& inner, uint64_t w) {
                if (Is(inner.type, "hdlr") && boxes.Body(inner, w, p, 12) == 12) std::memcpy(track.handler, p + 8, 4);
                if (Is(inner.type, "mdhd")) {
                    const size_t n = boxes.Body(inner, w, p, 24);
                    if (n >= 24 && p[0] == 1)
                        track.mediaTimescale = Be32(p + 20);
                    else if (n >= 16 && p[0] == 0)
                        track.mediaTimescale = Be32(p + 12);
                }
            });
            boxes.Children(where + box.headerSize, where + box.size, [&](const BoxHeader& inner, uint64_t w) {
                if (!Is(inner.type, "minf")) return;
                boxes.Children(w + inner.headerSize, w + inner.size, [&](const BoxHeader& m, uint64_t mw) {
                    if (!Is(m.type, "stbl")) return;
                    ReadFrameTable(boxes, m, mw, track);
                    ReadSampleTable(boxes, mw + m.headerSize, mw + m.size, track);
                });
            });
        } else if (Is(box.type, "edts")) {
            boxes.Children(where + box.headerSize, where + box.size, [&](const BoxHeader& inner, uint64_t w) {
                if (!Is(inner.type, "elst") || boxes.Body(inner, w, p, 8) != 8) return;
                track.listed = true;
                const bool wide = p[0] == 1;
                const uint32_t count = std::min(Be32(p + 4), kMaxEdits);
                const size_t entry = wide ? 20 : 12;
                bool framesSeen = false;
                for (uint32_t i = 0; i < count; ++i) {
                    unsigned char e[20];
                    const uint64_t offset = w + inner.headerSize + 8 + i * entry;
                    if (offset + entry > w + inner.size || boxes.read()(offset, e, entry) != entry) return;
                    const bool empty = wide ? Be64(e + 8) == UINT64_MAX : Be32(e + 4) == kNotKnown32;
                    const uint64_t duration = wide ? Be64(e) : Be32(e);
                    track.presented = duration > UINT64_MAX - track.presented ? UINT64_MAX : track.presented + duration;
                    if (framesSeen) continue;
                    if (!empty) {
                        // only the edits before the first frame shift the start
                        framesSeen = true;
                        const int64_t time = wide ? static_cast<int64_t>(Be64(e + 8)) : static_cast<int32_t>(Be32(e + 4));
                        track.trims = time > 0;
                        track.mediaTime = time;
                        continue;
                    }
                    track.emptyEdits = duration > UINT64_MAX - track.emptyEdits ? UINT64_MAX : track.emptyEdits + duration;
                }
            });
        }
    });
    return track;
}

// The words for a sound track's format, as its sample description names it.
std::string SoundCodecOfIso(const Track& t)
{
    if (Is(reinterpret_cast<const unsigned char*>(t.format), "mp4a")) {
        switch (t.objectType) {
        case 0x69: case 0x6B: return "MP3";
        case 0xA5: return "AC-3";
        case 0xA9: return "DTS";
        case 0xDD: return "Vorbis";
        default: return "AAC";  // 0x40, 0x66-0x68, or a description without a readable decoder
        }
    }
    const struct {
        const char* tag;
        const char* words;
    } kNames[] = {
        {"ms\0\x11", "IMA ADPCM"}, {"ima4", "IMA ADPCM"}, {"ms\0\x02", "MS ADPCM"}, {".mp3", "MP3"},
        {"ms\0\x55", "MP3"},       {"ac-3", "AC-3"},      {"ec-3", "E-AC-3"},     {"Opus", "Opus"},
        {"fLaC", "FLAC"},           {"alac", "ALAC"},      {"sowt", "PCM"},        {"twos", "PCM"},
        {"lpcm", "PCM"},            {"raw ", "PCM"},       {"in24", "PCM"},        {"fl32", "PCM"},
        {"alaw", "A-law"},          {"ulaw", "\xC2\xB5-law"}, {"samr", "AMR"},
    };
    for (const auto& n : kNames)
        if (std::memcmp(t.format, n.tag, 4) == 0) return n.words;
    const std::string tag = TypeName(reinterpret_cast<const unsigned char*>(t.format));
    return tag.empty() ? "an unnamed format" : "'" + tag + "'";
}

// A track's edits in seconds: what it skips of its own start is the first
// edit's media time less the first frame's composition offset, which is
// there only to make room for reordered frames.
ContainerFacts::Edits EditsOf(const Track& t, uint32_t movieTimescale, const Length& emptyBefore)
{
    ContainerFacts::Edits e;
    e.listed = t.listed;
    if (emptyBefore.has) e.emptyBefore = emptyBefore.seconds;
    if (t.trims && t.mediaTimescale && t.mediaTime > t.firstOffset) {
        const Length trimmed = Believe(static_cast<double>(t.mediaTime - t.firstOffset) / t.mediaTimescale, "");
        if (trimmed.has) e.trimmedStart = trimmed.seconds;
    }
    const Length presented = Believe(movieTimescale ? static_cast<double>(t.presented) / movieTimescale : 0.0, "");
    e.hasPresented = t.listed && presented.has;
    if (e.hasPresented) e.presented = presented.seconds;
    return e;
}

// The picture sizes of the first video track's sample descriptions: the
// first, and the first other one after it.
void SizesOf(const Track& t, ContainerFacts& facts)
{
    for (const auto& size : t.sizes) {
        if (size.first <= 0 || size.second <= 0) continue;
        if (!facts.firstWidth) {
            facts.firstWidth = size.first;
            facts.firstHeight = size.second;
        } else if (size.first != facts.firstWidth || size.second != facts.firstHeight) {
            facts.sizeChanges = true;
            facts.laterWidth = size.first;
            facts.laterHeight = size.second;
            facts.sizeChangeWhere = "a second sample description";
            return;
        }
    }
}

// One 'moov' box: the movie header and the tracks. False when it has no
// movie header, as a nest of empty 'moov' boxes has none.
bool ReadMovie(Boxes& boxes, const BoxHeader& moov, uint64_t at, ContainerFacts& facts, bool& framesListed,
               uint64_t& framesEnd)
{
    bool hasHeader = false, fragmented = false;
    uint32_t timescale = 0;
    Length length;
    std::vector<Track> tracks;
    boxes.Children(at + moov.headerSize, at + moov.size, [&](const BoxHeader& box, uint64_t where) {
        if (Is(box.type, "mvhd") && !hasHeader) {
            unsigned char p[32];
            const size_t n = boxes.Body(box, where, p, sizeof p);
            hasHeader = true;
            ReadMovieHeader(p, n, timescale, length);
        } else if (Is(box.type, "trak") && tracks.size() < static_cast<size_t>(kMaxTracks)) {
            tracks.push_back(ReadTrack(boxes, box, where));
        } else if (Is(box.type, "mvex")) {
            fragmented = true;  // frames in fragments after it, which no table here lists
        }
    });
    if (!hasHeader) return false;
    // every track's frames listed, so that nothing past them can be a frame
    framesListed = !tracks.empty() && !fragmented;
    framesEnd = 0;
    for (const Track& t : tracks) {
        framesListed = framesListed && t.framesListed;
        framesEnd = std::max(framesEnd, t.framesEnd);
    }
    Declare(facts, {length});
    facts.streamsKnown = !tracks.empty();
    bool videoSeen = false, audioSeen = false;
    for (const Track& t : tracks) {
        const bool video = std::memcmp(t.handler, "vide", 4) == 0, audio = std::memcmp(t.handler, "soun", 4) == 0;
        (video ? facts.videoStreams : audio ? facts.audioStreams : facts.otherStreams)++;
        const Length start = Believe(timescale ? static_cast<double>(t.emptyEdits) / timescale : 0.0, "");
        if (video && !videoSeen) {
            videoSeen = true;
            facts.rotation = t.rotation;
            if (start.has) facts.videoStart = start.seconds;
            facts.videoEdits = EditsOf(t, timescale, start);
            SizesOf(t, facts);
        }
        if (audio && !audioSeen) {
            audioSeen = true;
            if (start.has) facts.audioStart = start.seconds;
            facts.audioEdits = EditsOf(t, timescale, start);
        }
        if (audio) facts.soundCodecs.push_back(SoundCodecOfIso(t));
    }
    return true;
}

void ReadIsoMedia(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    Boxes boxes(fileSize, read);
    uint64_t at = 0;
    bool movieRead = false, framesListed = false;
    uint64_t framesEnd = 0;
    // What is left from `at` is no box of the movie: nothing is missing when
    // the index lists every frame and they all lie inside the file.
    const auto complete = [&](const BoxHeader& box) {
        if (!movieRead || !framesListed || framesEnd > fileSize) return false;
        if (at >= framesEnd) {
            facts.bytesAfterMovie = fileSize - at;
            return true;
        }
        // frames inside a box too long for the file: a box of the movie, by its name
        facts.longBox = TypeName(box.type);
        return !facts.longBox.empty();
    };
    for (int n = 0; n < kMaxBoxes && at < fileSize; ++n) {
        BoxHeader box;
        const Header header = boxes.At(at, fileSize, box);
        if (n == 0 && header != Header::kWhole) return;
        if (header == Header::kMalformed) {
            // a size smaller than its own header: no more boxes to read, and
            // after every frame, bytes that are none of the movie's
            if (movieRead && framesListed && framesEnd <= at) facts.bytesAfterMovie = fileSize - at;
            return;
        }
        if (header == Header::kCut) {
            if (complete(box)) return;
            facts.runsPastEnd = true;
            facts.cutBox = TypeName(box.type);  // empty when the type itself is cut off
            return;
        }
        if (n == 0) {
            if (Is(box.type, "ftyp"))
                facts.startsWithFtyp = true;
            else if (!IsQuickTimeFirstBox(box.type))
                return;
            facts.kind = ContainerFacts::Kind::kIsoMedia;
        }
        if (box.size > fileSize - at) {
            if (complete(box)) return;
            facts.runsPastEnd = true;
            facts.cutBox = TypeName(box.type);
            return;
        }
        // the first 'moov' with a movie header: a nest of empty ones before it hides nothing
        if (Is(box.type, "moov")) {
            facts.hasIndex = true;
            if (!movieRead) movieRead = ReadMovie(boxes, box, at, facts, framesListed, framesEnd);
        }
        at += box.size;
    }
}

bool Starts(const unsigned char* head, size_t n, const char* magic, size_t length, size_t offset = 0)
{
    return n >= offset + length && std::memcmp(head + offset, magic, length) == 0;
}

FileFormat Sniff(const unsigned char* h, size_t n, uint64_t fileSize)
{
    if (Starts(h, n, "RIFF", 4) && n >= 12) {
        if (Is(h + 8, "AVI ")) return FileFormat::kAvi;
        if (Is(h + 8, "WAVE")) return FileFormat::kWav;
        if (Is(h + 8, "WEBP")) return FileFormat::kWebp;
        return FileFormat::kUnknown;
    }
    if (n >= 8 && (Is(h + 4, "ftyp") || IsQuickTimeFirstBox(h + 4))) return FileFormat::kIsoMedia;
    if (Starts(h, n, "GIF87a", 6) || Starts(h, n, "GIF89a", 6)) return FileFormat::kGif;
    if (Starts(h, n, "\x89PNG\r\n\x1a\n", 8)) return FileFormat::kPng;
    if (Starts(h, n, "\xFF\xD8\xFF", 3)) return FileFormat::kJpeg;
    if (Starts(h, n, "\x00\x00\x01\xBA", 4)) return FileFormat::kMpegPs;
    if (Starts(h, n, "\x00\x00\x01\xB3", 4)) return FileFormat::kMpegVideo;
    if (n >= 189 && h[0] == 0x47 && h[188] == 0x47 && (n < 377 || h[376] == 0x47)) return FileFormat::kMpegTs;
    if (n >= 197 && h[4] == 0x47 && h[196] == 0x47) return FileFormat::kM2ts;
    if (Starts(h, n, "\x1A\x45\xDF\xA3", 4)) {
        // the document type sits in the first element
        for (size_t i = 4; i + 4 <= std::min<size_t>(n, 64); ++i)
            if (std::memcmp(h + i, "webm", 4) == 0) return FileFormat::kWebm;
        return FileFormat::kMatroska;
    }
    if (Starts(h, n, "OggS", 4)) return FileFormat::kOgg;
    if (Starts(h, n, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)) return FileFormat::kAsf;
    if (Starts(h, n, "FLV\x01", 4)) return FileFormat::kFlv;
    if (Starts(h, n, "fLaC", 4)) return FileFormat::kFlac;
    if (Starts(h, n, "ID3", 3)) return FileFormat::kMp3;
    // an MPEG audio frame: the sync bits, a layer, a bit rate that is not "bad"
    if (n >= 4 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x06) != 0 && (h[2] & 0xF0) != 0xF0)
        return FileFormat::kMp3;
    if (n >= 14 && h[0] == 'B' && h[1] == 'M' && Le32(h + 2) == fileSize && Le16(h + 6) == 0) return FileFormat::kBmp;
    return FileFormat::kUnknown;
}

}  // namespace

const char* FormatName(FileFormat format)
{
    switch (format) {
    case FileFormat::kUnknown: break;
    case FileFormat::kAvi: return "an AVI file";
    case FileFormat::kIsoMedia: return "an MP4/MOV file";
    case FileFormat::kMpegPs: return "an MPEG program stream";
    case FileFormat::kMpegVideo: return "an MPEG video stream";
    case FileFormat::kMpegTs: return "an MPEG transport stream";
    case FileFormat::kM2ts: return "an MPEG transport stream (M2TS)";
    case FileFormat::kMatroska: return "a Matroska file";
    case FileFormat::kWebm: return "a WebM file";
    case FileFormat::kOgg: return "an Ogg file";
    case FileFormat::kAsf: return "an ASF (WMV/WMA) file";
    case FileFormat::kFlv: return "a Flash video file";
    case FileFormat::kWav: return "a WAV sound file";
    case FileFormat::kMp3: return "an MP3 sound file";
    case FileFormat::kFlac: return "a FLAC sound file";
    case FileFormat::kGif: return "a GIF image";
    case FileFormat::kPng: return "a PNG image";
    case FileFormat::kJpeg: return "a JPEG image";
    case FileFormat::kBmp: return "a BMP image";
    case FileFormat::kWebp: return "a WebP image";
    }
    return "a file of a format not known here";
}

bool IsSoundOnly(FileFormat format)
{
    return format == FileFormat::kWav || format == FileFormat::kMp3 || format == FileFormat::kFlac;
}

bool IsImage(FileFormat format)
{
    return format == FileFormat::kGif || format == FileFormat::kPng || format == FileFormat::kJpeg ||
           format == FileFormat::kBmp || format == FileFormat::kWebp;
}

FileFormat FormatOfName(const std::string& name)
{
    const size_t slash = name.find_last_of("\\/");
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileFormat::kUnknown;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const struct {
        const char* ext;
        FileFormat format;
    } kNames[] = {
        {"avi", FileFormat::kAvi},      {"mp4", FileFormat::kIsoMedia}, {"m4v", FileFormat::kIsoMedia},
        {"mov", FileFormat::kIsoMedia}, {"3gp", FileFormat::kIsoMedia}, {"3g2", FileFormat::kIsoMedia},
        {"m4a", FileFormat::kIsoMedia}, {"mpg", FileFormat::kMpegPs},   {"mpeg", FileFormat::kMpegPs},
        {"vob", FileFormat::kMpegPs},   {"m1v", FileFormat::kMpegVideo}, {"m2v", FileFormat::kMpegVideo},
        {"ts", FileFormat::kMpegTs},    {"m2ts", FileFormat::kM2ts},    {"mts", FileFormat::kM2ts},
        {"mkv", FileFormat::kMatroska}, {"webm", FileFormat::kWebm},    {"ogv", FileFormat::kOgg},
        {"ogg", FileFormat::kOgg},      {"ogm", FileFormat::kOgg},      {"wmv", FileFormat::kAsf},
        {"wma", FileFormat::kAsf},      {"asf", FileFormat::kAsf},      {"flv", FileFormat::kFlv},
        {"wav", FileFormat::kWav},      {"mp3", FileFormat::kMp3},      {"flac", FileFormat::kFlac},
        {"gif", FileFormat::kGif},      {"png", FileFormat::kPng},      {"jpg", FileFormat::kJpeg},
        {"jpeg", FileFormat::kJpeg},    {"bmp", FileFormat::kBmp},      {"webp", FileFormat::kWebp},
    };
    for (const auto& n : kNames)
        if (ext == n.ext) return n.format;
    return FileFormat::kUnknown;
}

bool SameFormat(FileFormat named, FileFormat content)
{
    const auto family = [](FileFormat f) {
        switch (f) {
        case FileFormat::kWebm: return FileFormat::kMatroska;
        case FileFormat::kMpegVideo: return FileFormat::kMpegPs;
        case FileFormat::kM2ts: return FileFormat::kMpegTs;
        default: return f;
        }
    };
    return family(named) == family(content);
}

ContainerFacts ReadContainer(uint64_t fileSize, const ReadAt& read)
{
    ContainerFacts facts;
    unsigned char head[400];
    const size_t n = read(0, head, static_cast<size_t>(std::min<uint64_t>(fileSize, sizeof head)));
    facts.format = Sniff(head, n, fileSize);
    if (facts.format == FileFormat::kAvi) {
        facts.kind = ContainerFacts::Kind::kAvi;
        std::vector<unsigned char> data(static_cast<size_t>(std::min<uint64_t>(fileSize, kAviHeadBytes)));
        data.resize(read(0, data.data(), data.size()));
        ReadAviHeader(data.data(), data.size(), facts);
        ReadAviChunks(fileSize, read, facts);
        ReadAviFrameSizes(fileSize, read, facts);
        return facts;
    }
    switch (facts.format) {
    case FileFormat::kMatroska: case FileFormat::kWebm: ReadMatroska(fileSize, read, facts); return facts;
    case FileFormat::kMpegTs: ReadTransportStream(fileSize, read, 188, facts); return facts;
    case FileFormat::kM2ts: ReadTransportStream(fileSize, read, 192, facts); return facts;
    case FileFormat::kMpegPs: ReadProgramStream(fileSize, read, facts); return facts;
    case FileFormat::kMpegVideo: ReadVideoStream(fileSize, read, facts); return facts;
    default: break;
    }
    ReadIsoMedia(fileSize, read, facts);
    if (facts.kind == ContainerFacts::Kind::kIsoMedia)
        facts.format = FileFormat::kIsoMedia;
    else if (facts.format == FileFormat::kIsoMedia)
        facts.format = FileFormat::kUnknown;  // its first box is no box of a movie after all
    return facts;
}

ContainerFacts ReadContainer(const std::string& bytes)
{
    return ReadContainer(bytes.size(), [&bytes](uint64_t offset, unsigned char* out, size_t size) -> size_t {
        if (offset >= bytes.size()) return 0;
        const size_t n = static_cast<size_t>(std::min<uint64_t>(size, bytes.size() - offset));
        std::memcpy(out, bytes.data() + offset, n);
        return n;
    });
}

}  // namespace moviehost
