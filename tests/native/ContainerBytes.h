// Movie file headers made to the byte, as tools write them and as damaged,
// unfinished or hostile files hold them: for the tests of moviehost's header
// reader, natively and under Wine.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

namespace containerbytes {

inline std::string Le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
inline std::string Be16(uint16_t v) { return {char(v >> 8), char(v)}; }
inline std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }
inline std::string Be64(uint64_t v) { return Be32(uint32_t(v >> 32)) + Be32(uint32_t(v)); }
inline std::string Zeros(size_t n) { return std::string(n, '\0'); }

inline std::string Chunk(const char* id, const std::string& body)
{
    return id + Le32(uint32_t(body.size())) + body + std::string(body.size() % 2, '\0');
}
inline std::string Riff(const std::string& body) { return "RIFF" + Le32(uint32_t(body.size() + 4)) + "AVI " + body; }
inline std::string Movi(size_t n) { return Chunk("LIST", "movi" + Zeros(n)); }
inline std::string Hdrl(const std::string& body) { return Chunk("LIST", "hdrl" + body) + Movi(64); }
inline std::string Avih(uint32_t microSecondsPerFrame, uint32_t frames)
{
    return Chunk("avih", Le32(microSecondsPerFrame) + Zeros(12) + Le32(frames) + Zeros(36));
}
inline std::string Strl(const char* type, uint32_t scale, uint32_t rate, uint32_t length, uint32_t start = 0)
{
    return Chunk("LIST", "strl" + Chunk("strh", std::string(type) + Zeros(16) + Le32(scale) + Le32(rate) +
                                                    Le32(start) + Le32(length) + Zeros(20)));
}

inline std::string Box(const char* type, const std::string& body) { return Be32(uint32_t(body.size() + 8)) + type + body; }
// the same box with its size in 64 bits
inline std::string LargeBox(const char* type, const std::string& body)
{
    return Be32(1) + type + Be64(body.size() + 16) + body;
}
inline std::string Ftyp() { return Box("ftyp", std::string("isom\0\0\2\0isomiso2", 16)); }
inline std::string Mvhd0(uint32_t timescale, uint32_t duration)
{
    return Box("mvhd", Zeros(4) + Zeros(8) + Be32(timescale) + Be32(duration) + Zeros(80));
}
inline std::string Mvhd1(uint32_t timescale, uint64_t duration)
{
    return Box("mvhd", std::string("\1\0\0\0", 4) + Zeros(16) + Be32(timescale) + Be64(duration) + Zeros(80));
}
// a track header of version `v` with the matrix a b c d (16.16)
inline std::string Tkhd(int v, int32_t a, int32_t b, int32_t c, int32_t d)
{
    const std::string head = v == 1 ? std::string("\1\0\0\0", 4) + Zeros(8 + 8 + 4 + 4 + 8 + 8 + 8)
                                    : Zeros(4) + Zeros(4 + 4 + 4 + 4 + 4 + 8 + 8);
    const std::string matrix = Be32(uint32_t(a)) + Be32(uint32_t(b)) + Be32(0) + Be32(uint32_t(c)) + Be32(uint32_t(d)) +
                               Be32(0) + Be32(0) + Be32(0) + Be32(0x40000000);
    return Box("tkhd", head + matrix + Be32(640u << 16) + Be32(480u << 16));
}
inline std::string Hdlr(const char* handler) { return Box("hdlr", Zeros(8) + handler + Zeros(12) + std::string(1, '\0')); }
// an edit list of version 0: (duration, media time) pairs; -1 is an empty edit
inline std::string Elst(std::initializer_list<std::pair<uint32_t, int32_t>> edits, uint32_t count = 0)
{
    std::string body = Zeros(4) + Be32(count ? count : uint32_t(edits.size()));
    for (const auto& e : edits) body += Be32(e.first) + Be32(uint32_t(e.second)) + Be16(1) + Be16(0);
    return Box("edts", Box("elst", body));
}
inline std::string Trak(const char* handler, const std::string& extra = "", const std::string& tkhd = Tkhd(0, 0x10000, 0, 0, 0x10000))
{
    return Box("trak", tkhd + extra + Box("mdia", Hdlr(handler)));
}

// A track's sample table: its chunks' offsets (32 or 64 bits), the runs of
// samples per chunk as (first chunk from 1, samples in each), and its
// samples' sizes: one for all of `count`, or each listed.
inline std::string Stco(std::initializer_list<uint64_t> offsets, bool wide = false)
{
    std::string body = Zeros(4) + Be32(uint32_t(offsets.size()));
    for (uint64_t o : offsets) body += wide ? Be64(o) : Be32(uint32_t(o));
    return Box(wide ? "co64" : "stco", body);
}
inline std::string Stsc(std::initializer_list<std::pair<uint32_t, uint32_t>> runs)
{
    std::string body = Zeros(4) + Be32(uint32_t(runs.size()));
    for (const auto& r : runs) body += Be32(r.first) + Be32(r.second) + Be32(1);
    return Box("stsc", body);
}
inline std::string Stsz(uint32_t size, uint32_t count, std::initializer_list<uint32_t> sizes = {})
{
    std::string body = Zeros(4) + Be32(size) + Be32(size ? count : uint32_t(sizes.size()));
    for (uint32_t s : sizes) body += Be32(s);
    return Box("stsz", body);
}
// a track whose media holds the sample table `tables`
inline std::string TrakWithTable(const char* handler, const std::string& tables)
{
    return Box("trak", Tkhd(0, 0x10000, 0, 0, 0x10000) +
                           Box("mdia", Hdlr(handler) + Box("minf", Box("stbl", tables))));
}

// A track with its media: a media header of `timescale`, its handler and a
// sample table of the boxes given (descriptions, composition offsets).
inline std::string Mdhd0(uint32_t timescale) { return Box("mdhd", Zeros(4) + Zeros(8) + Be32(timescale) + Be32(0) + Zeros(4)); }
inline std::string Stsd(std::initializer_list<std::string> entries)
{
    std::string body = Zeros(4) + Be32(uint32_t(entries.size()));
    for (const std::string& e : entries) body += e;
    return Box("stsd", body);
}
// a picture's sample description of `type` ("avc1", "mp4v") and size
inline std::string VisualEntry(const char* type, uint16_t width, uint16_t height)
{
    return Box(type, Zeros(6) + Be16(1) + Zeros(16) + Be16(width) + Be16(height) + Zeros(50));
}
// a sound's sample description of `type`, with the boxes given after it
inline std::string SoundEntry(const char* type, const std::string& boxes = "")
{
    return Box(type, Zeros(6) + Be16(1) + Zeros(8) + Be16(2) + Be16(16) + Zeros(4) + Be32(44100u << 16) + boxes);
}
// an 'esds' whose decoder is of `objectType` (0x40 AAC, 0x6B MP3)
inline std::string Esds(uint8_t objectType)
{
    const std::string decoder = std::string("\x04\x0D", 2) + char(objectType) + Zeros(12);
    return Box("esds", Zeros(4) + std::string("\x03", 1) + char(3 + decoder.size()) + Zeros(3) + decoder);
}
inline std::string Ctts(uint32_t firstOffset) { return Box("ctts", Zeros(4) + Be32(1) + Be32(1) + Be32(firstOffset)); }
inline std::string MediaTrak(const char* handler, uint32_t timescale, const std::string& stbl, const std::string& edts = "")
{
    return Box("trak", Tkhd(0, 0x10000, 0, 0, 0x10000) + edts +
                           Box("mdia", Mdhd0(timescale) + Hdlr(handler) + Box("minf", Box("stbl", stbl))));
}

// AVI: a stream list with its format ('strf'), a sound's format tag or a
// picture's size
inline std::string StrlWithFormat(const char* type, const std::string& format)
{
    return Chunk("LIST", "strl" + Chunk("strh", std::string(type) + Zeros(16) + Le32(1) + Le32(25) + Le32(0) +
                                                    Le32(10) + Zeros(20)) +
                             Chunk("strf", format));
}
inline std::string Le16(uint16_t v) { return {char(v), char(v >> 8)}; }

// Matroska: an element of a one- to four-byte ID and a one-byte size (bodies
// under 127 bytes), or an eight-byte size when `wide`
inline std::string Ebml(uint32_t id, const std::string& body)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
        if (id >> shift || !out.empty() || shift == 0) out += char(id >> shift);
    if (body.size() < 127) return out + char(0x80 | body.size()) + body;
    out += char(0x01);
    for (int shift = 48; shift >= 0; shift -= 8) out += char(uint64_t(body.size()) >> shift);
    return out + body;
}
inline std::string EbmlUint(uint32_t id, uint8_t v) { return Ebml(id, std::string(1, char(v))); }
// a track entry: its type (1 video, 2 sound), codec ID and, for a picture, its size
inline std::string TrackEntry(uint8_t type, const std::string& codec, uint8_t width = 0, uint8_t height = 0)
{
    std::string body = EbmlUint(0x83, type) + Ebml(0x86, codec);
    if (width) body += Ebml(0xE0, EbmlUint(0xB0, width) + EbmlUint(0xBA, height));
    return Ebml(0xAE, body);
}
inline std::string Matroska(const std::string& segment)
{
    return Ebml(0x1A45DFA3, Ebml(0x4282, "matroska")) + Ebml(0x18538067, segment);
}

// MPEG video: a sequence header of a picture size, and a program stream
// pack around a video packet
inline std::string SequenceHeader(uint16_t width, uint16_t height)
{
    return std::string("\0\0\1\xB3", 4) + char(width >> 4) + char((width & 0xF) << 4 | height >> 8) + char(height) +
           std::string("\x13\xFF\xFF\xE0\x18", 5);
}

// a JPEG frame's first bytes: its start, a table, its start of frame
inline std::string JpegFrame(uint16_t width, uint16_t height)
{
    return std::string("\xFF\xD8\xFF\xDB\0\x04\0\0\xFF\xC0\0\x11\x08", 13) + Be16(height) + Be16(width) +
           Zeros(12) + std::string("\xFF\xD9", 2);
}

}  // namespace containerbytes
