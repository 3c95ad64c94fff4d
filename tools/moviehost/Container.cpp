#include "Container.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace moviehost {

namespace {

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t Be32(const unsigned char* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint64_t Be64(const unsigned char* p) { return static_cast<uint64_t>(Be32(p)) << 32 | Be32(p + 4); }
bool Is(const unsigned char* p, const char* fourcc) { return std::memcmp(p, fourcc, 4) == 0; }

// An AVI's header list comes first and is small; what lies past this is
// frames, not header.
constexpr size_t kAviHeadBytes = 256 * 1024;
// Files with more top-level boxes than this are not movies anyone plays.
constexpr int kMaxBoxes = 100000;

// AVI: RIFF 'AVI ' -> LIST 'hdrl' -> 'avih' and LIST 'strl' -> 'strh'. The
// video stream's header counts frames of all its parts; the main header's
// count may be that of the first part only, so it is the fallback.
void ReadAvi(const unsigned char* data, size_t size, ContainerFacts& facts)
{
    facts.kind = ContainerFacts::Kind::kAvi;
    double mainLength = -1.0, videoLength = -1.0;
    // chunks of the RIFF body, then of the 'hdrl' list, then of each 'strl'
    // in the order of the streams
    struct Span { size_t begin, end; };
    std::vector<Span> lists{{12, size}};
    bool inHeader = false;
    for (size_t i = 0; i < lists.size(); ++i) {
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
                const uint32_t microSecondsPerFrame = Le32(data + body), frames = Le32(data + body + 16);
                if (microSecondsPerFrame && frames) mainLength = frames * (microSecondsPerFrame / 1e6);
            } else if (inHeader && Is(chunk, "strh") && length >= 36 && Is(data + body, "vids") && videoLength < 0) {
                const uint32_t scale = Le32(data + body + 20), rate = Le32(data + body + 24),
                               frames = Le32(data + body + 32);
                if (scale && rate && frames) videoLength = frames * (static_cast<double>(scale) / rate);
            }
            at = body + length + (length & 1);
        }
        if (!inHeader) break;  // no header list at the top
    }
    const double length = videoLength > 0 ? videoLength : mainLength;
    if (length > 0) {
        facts.hasDeclaredLength = true;
        facts.declaredLength = length;
    }
}

// The movie header's timescale and duration, in either of its two versions.
void ReadMovieHeader(const unsigned char* p, size_t size, ContainerFacts& facts)
{
    if (size < 4) return;
    uint64_t timescale = 0, duration = 0;
    if (p[0] == 1 && size >= 4 + 8 + 8 + 4 + 8) {
        timescale = Be32(p + 20);
        duration = Be64(p + 24);
        if (duration == UINT64_MAX) return;  // not known
    } else if (p[0] == 0 && size >= 4 + 4 + 4 + 4 + 4) {
        timescale = Be32(p + 12);
        duration = Be32(p + 16);
        if (duration == UINT32_MAX) return;
    }
    if (!timescale || !duration) return;
    facts.hasDeclaredLength = true;
    facts.declaredLength = static_cast<double>(duration) / timescale;
}

struct BoxHeader {
    char type[5] = {};
    uint64_t size = 0;  // the whole box, header included
    unsigned headerSize = 8;
};

enum class Header { kWhole, kCut, kMalformed };

// The header of the box at `at`, of a run of boxes ending at `end`.
Header ReadBoxHeader(const ReadAt& read, uint64_t at, uint64_t end, BoxHeader& box)
{
    unsigned char h[16];
    if (end - at < 8 || read(at, h, 8) != 8) return Header::kCut;
    std::memcpy(box.type, h + 4, 4);
    box.size = Be32(h);
    box.headerSize = 8;
    if (box.size == 1) {
        if (end - at < 16 || read(at + 8, h + 8, 8) != 8) return Header::kCut;
        box.size = Be64(h + 8);
        box.headerSize = 16;
    } else if (box.size == 0) {
        box.size = end - at;  // it runs to the end
    }
    return box.size >= box.headerSize ? Header::kWhole : Header::kMalformed;
}

// A box type as words can show it: four printable characters, or nothing.
std::string TypeName(const char* type)
{
    for (int i = 0; i < 4; ++i)
        if (type[i] < 0x20 || type[i] > 0x7e || type[i] == '\'') return "";
    return std::string(type, 4);
}

bool IsQuickTimeFirstBox(const char* type)
{
    for (const char* t : {"moov", "mdat", "wide", "free", "skip"})
        if (std::memcmp(type, t, 4) == 0) return true;
    return false;
}

void ReadIsoMedia(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts)
{
    uint64_t at = 0;
    for (int n = 0; n < kMaxBoxes && at < fileSize; ++n) {
        BoxHeader box;
        const Header header = ReadBoxHeader(read, at, fileSize, box);
        if (n == 0 && header != Header::kWhole) return;
        if (header == Header::kMalformed) return;  // a size smaller than its own header: no more boxes to read
        if (header == Header::kCut) {
            facts.runsPastEnd = true;
            facts.cutBox = TypeName(box.type);  // empty when the type itself is cut off
            return;
        }
        if (n == 0) {
            if (std::memcmp(box.type, "ftyp", 4) == 0)
                facts.startsWithFtyp = true;
            else if (!IsQuickTimeFirstBox(box.type))
                return;
            facts.kind = ContainerFacts::Kind::kIsoMedia;
        }
        if (box.size > fileSize - at) {
            facts.runsPastEnd = true;
            facts.cutBox = TypeName(box.type);
            return;
        }
        if (std::memcmp(box.type, "moov", 4) == 0 && !facts.hasIndex) {
            facts.hasIndex = true;
            const uint64_t end = at + box.size;
            for (uint64_t child = at + box.headerSize; child < end;) {
                BoxHeader inner;
                if (ReadBoxHeader(read, child, end, inner) != Header::kWhole || inner.size > end - child) break;
                if (std::memcmp(inner.type, "mvhd", 4) == 0) {
                    unsigned char p[32];
                    const uint64_t body = inner.size - inner.headerSize;
                    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof p, body));
                    if (read(child + inner.headerSize, p, want) == want) ReadMovieHeader(p, want, facts);
                    break;
                }
                child += inner.size;
            }
        }
        at += box.size;
    }
}

}  // namespace

ContainerFacts ReadContainer(uint64_t fileSize, const ReadAt& read)
{
    ContainerFacts facts;
    unsigned char head[12];
    if (fileSize >= 12 && read(0, head, 12) == 12 && Is(head, "RIFF") && Is(head + 8, "AVI ")) {
        std::vector<unsigned char> data(static_cast<size_t>(std::min<uint64_t>(fileSize, kAviHeadBytes)));
        data.resize(read(0, data.data(), data.size()));
        ReadAvi(data.data(), data.size(), facts);
        return facts;
    }
    ReadIsoMedia(fileSize, read, facts);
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
