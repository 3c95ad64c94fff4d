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

}  // namespace containerbytes
