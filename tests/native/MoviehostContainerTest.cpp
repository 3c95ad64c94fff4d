// What moviehost reads of a movie file's own header, without the platform:
// headers made to the byte, as tools write them and as damaged, unfinished
// or hostile files hold them.
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Container.h"
#include "ContainerBytes.h"

using namespace moviehost;

namespace {

using SetAside = ContainerFacts::SetAside;

using namespace containerbytes;
// One in the 16.16 fixed point that a track header's matrix uses, so the turns below are made of
// 0, kOne and -kOne, and 2 * kOne is a scale of two.
const int32_t kOne = 0x10000;

// A stream header alone, for a stream list that holds other chunks before it.
std::string Strh(const char* type, uint32_t scale, uint32_t rate, uint32_t length)
{
    // The order is that of an AVI stream header. The 16 zeros stand for handler, flags, priority,
    // language and initial frames, which puts the scale 20 bytes into the body. The Le32(0) is the
    // start, and the last 20 zeros are buffer size, quality, sample size and frame rectangle, 56
    // bytes in all. `type` must be four characters, or each later field moves.
    return Chunk("strh", std::string(type) + Zeros(16) + Le32(scale) + Le32(rate) + Le32(0) + Le32(length) + Zeros(20));
}

// A file of `size` bytes that holds `head` at its start and `tail` at its
// end, zeros between: a movie of gigabytes without the gigabytes.
ContainerFacts ReadSparse(const std::string& head, uint64_t size, const std::string& tail)
{
    // `size` must be at least the tail's length, since the subtraction is unsigned and would wrap.
    // With an empty tail this equals `size`, and no offset inside the file reaches it.
    const uint64_t tailAt = size - tail.size();
    return ReadContainer(size, [&](uint64_t offset, unsigned char* out, size_t n) -> size_t {
        // A read that starts at or past the end gives no bytes. The check has to come before the
        // next line, where size - offset would wrap to a huge count.
        if (offset >= size) return 0;
        // Shortens a read that crosses the end, as reading a real file does. The minimum is taken
        // in 64 bits because what is left may be over 4 GB, which a narrower size_t would cut
        // before the comparison.
        n = static_cast<size_t>(std::min<uint64_t>(n, size - offset));
        for (size_t i = 0; i < n; ++i) {
            const uint64_t at = offset + i;
            // The head is asked first, so it wins should head and tail overlap. An offset between
            // the two reads as zero, which is why a file of 4 GB costs no more memory than its two
            // ends.
            out[i] = static_cast<unsigned char>(at < head.size() ? head[at] : at >= tailAt ? tail[at - tailAt] : 0);
        }
        return n;
    });
}

// A declared length either stands or is set aside with a reason and the name of the field at
// fault. The pairs of cases sit on both sides of a limit: 86400 s stands and 86401 s does not; a
// field of all ones counts as not filled in, while one less is a number, only an unbelievable one.
TEST(MoviehostContainerTest, LengthsAPersonCanBelieve)
{
    // An AVI stream's length is length * scale / rate: 100 * 1 / 25 = 4 s, against 50 * 40000 us =
    // 2 s in the main header, so 4.0 shows that the stream's header wins. With the scale at its
    // limit the stream would last 100 * 4294967295 s, so the main header's 100 * 40000 us = 4 s
    // stands instead. With the rate at its limit 100 frames last about 23 ns, and there is no main
    // header to fall back on.
    const struct {
        const char* name;
        std::string bytes;
        double length;  // < 0: none declared
        SetAside setAside;
        // Compared as text, so the wording is part of what the test holds fixed. It is empty when
        // a length stands, even if another header's field was passed over on the way to it.
        const char* field;
    } cases[] = {
        {"AVI, the video stream's length", Riff(Hdrl(Avih(40000, 50) + Strl("vids", 1, 25, 100))), 4.0, SetAside::kNone, ""},
        {"AVI, 'strh' length not filled in: the main header's stands",
         Riff(Hdrl(Avih(40000, 100) + Strl("vids", 1, 25, 0xFFFFFFFFu))), 4.0, SetAside::kNone, ""},
        {"AVI, neither header filled in",
         Riff(Hdrl(Avih(40000, 0xFFFFFFFFu) + Strl("vids", 1, 25, 0xFFFFFFFFu))), -1, SetAside::kNotFilledIn,
         "'strh' length"},
        {"AVI, 'avih' frame count not filled in", Riff(Hdrl(Avih(40000, 0xFFFFFFFFu))), -1, SetAside::kNotFilledIn,
         "'avih' frame count"},
        {"AVI, 'avih' time per frame not filled in", Riff(Hdrl(Avih(0xFFFFFFFFu, 100))), -1, SetAside::kNotFilledIn,
         "'avih' time per frame"},
        {"AVI, a frame count of two days", Riff(Hdrl(Avih(40000, 0xFFFFFFFEu))), -1, SetAside::kUnbelievable,
         "'avih' frame count and time per frame"},
        // chunks of an odd size are followed by a pad byte that their size leaves out
        {"AVI, an odd chunk before the main header", Riff(Hdrl(Chunk("JUNK", "abc") + Avih(40000, 100))), 4.0,
         SetAside::kNone, ""},
        {"AVI, an odd chunk before the stream's header",
         Riff(Hdrl(Avih(40000, 50) + Chunk("LIST", "strl" + Chunk("strn", "intro") + Strh("vids", 1, 25, 100)))),
         4.0, SetAside::kNone, ""},
        {"AVI, a scale at its limit: the main header's stands",
         Riff(Hdrl(Avih(40000, 100) + Strl("vids", 0xFFFFFFFFu, 1, 100))), 4.0, SetAside::kNone, ""},
        {"AVI, a rate at its limit makes no length of nanoseconds",
         Riff(Hdrl(Strl("vids", 1, 0xFFFFFFFFu, 100))), -1, SetAside::kUnbelievable, "'strh' length and rate"},
        {"MP4, a day exactly", Ftyp() + Box("moov", Mvhd0(1, 86400)), 86400, SetAside::kNone, ""},
        {"MP4, a day and a second", Ftyp() + Box("moov", Mvhd0(1, 86401)), -1, SetAside::kUnbelievable, "'mvhd' duration"},
        {"MP4, 0xFFFFFFFE at timescale 1", Ftyp() + Box("moov", Mvhd0(1, 0xFFFFFFFEu)), -1, SetAside::kUnbelievable,
         "'mvhd' duration"},
        {"MP4, 2^64-2 in version 1", Ftyp() + Box("moov", Mvhd1(1000, UINT64_MAX - 1)), -1, SetAside::kUnbelievable,
         "'mvhd' duration"},
        {"MP4, not known in version 1", Ftyp() + Box("moov", Mvhd1(1000, UINT64_MAX)), -1, SetAside::kNotFilledIn,
         "'mvhd' duration"},
        {"MP4, not known in version 0", Ftyp() + Box("moov", Mvhd0(1000, 0xFFFFFFFFu)), -1, SetAside::kNotFilledIn,
         "'mvhd' duration"},
    };
    for (const auto& c : cases) {
        // The cases share the same expectation lines, so a failure can be told apart only by this
        // name.
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(c.bytes);
        EXPECT_EQ(facts.hasDeclaredLength, c.length >= 0);
        // A length is compared only where one is expected. The tolerance grows with the length,
        // 5e-9 s at 4 s and about 0.00009 s at a day, so that rounding in the division does not
        // fail the long cases.
        if (c.length >= 0) EXPECT_NEAR(facts.declaredLength, c.length, 1e-9 * (1 + c.length));
        EXPECT_EQ(facts.lengthSetAside, c.setAside);
        EXPECT_EQ(facts.setAsideField, c.field);
    }
}

TEST(MoviehostContainerTest, BoxesOfEverySizeAndNesting)
{
    // 4000 units at a timescale of 1000, a length of 4 s.
    const std::string mvhd = Mvhd0(1000, 4000);
    // a 64-bit size: the children begin 16 bytes in
    ContainerFacts facts = ReadContainer(Ftyp() + LargeBox("moov", mvhd + Trak("vide")) + LargeBox("mdat", Zeros(40)));
    // The movie header and the track are found only if the walk starts behind the 16-byte header.
    // Starting 8 bytes in, as for a 32-bit size, would take the 64-bit size itself for a child's
    // header.
    EXPECT_TRUE(facts.hasIndex);
    EXPECT_FALSE(facts.runsPastEnd);
    EXPECT_TRUE(facts.hasDeclaredLength);
    EXPECT_EQ(facts.videoStreams, 1);

    // A 32-bit size of 1 says that the real size follows the type as 64 bits. The box declares
    // 1000 bytes, but 4 + 4 + 8 + 40 = 56 are there, so it runs past the end while the index
    // before it stays whole.
    facts = ReadContainer(Ftyp() + Box("moov", mvhd) + Be32(1) + "mdat" + Be64(1000) + Zeros(40));
    EXPECT_TRUE(facts.runsPastEnd);
    EXPECT_EQ(facts.cutBox, "mdat");

    // ten thousand empty 'moov' boxes, one inside the other, before the real one
    std::string nest;
    // Each turn puts the nest so far inside one more 8-byte header, 80,000 bytes at the end. A
    // reader that went one call deeper for each box would use up stack in step with what the file
    // says.
    for (int i = 0; i < 10000; ++i) nest = Box("moov", nest);
    facts = ReadContainer(Ftyp() + nest + Box("moov", Mvhd0(1000, 4000)));
    EXPECT_TRUE(facts.hasIndex);
    // The length comes from the box after the nest. Giving up on the nest's depth must therefore
    // not end the walk over the boxes beside it.
    EXPECT_TRUE(facts.hasDeclaredLength);
    EXPECT_DOUBLE_EQ(facts.declaredLength, 4.0);
}

// A box may end exactly at the file's end, and one byte less is a cut, so the cases come in such
// pairs: 8 bytes of a plain header and 7, 16 bytes of a 64-bit one and 15.
TEST(MoviehostContainerTest, IsoDataThatRunsPastTheEnd)
{
    const std::string moov = Box("moov", Mvhd0(1000, 4000));
    const std::string whole = Ftyp() + moov + Box("mdat", Zeros(40));
    // Sizes just above 2^32 show whether all 64 bits are used. The low half of k4GB + 16 is 16, a
    // box of its header alone, and that of k4GB + 100 is 100, exactly the 16 + 84 bytes present,
    // so a reader that dropped the high half would find nothing wrong with either.
    const uint64_t k4GB = uint64_t(1) << 32;
    const struct {
        const char* name;
        std::string head;
        // In the 4 GB case the literal 24 has to equal the length of Ftyp(). The tail then begins
        // at 24 + k4GB + 16, just where the 'mdat' box ends, and the index is found by stepping
        // over the data.
        uint64_t size;  // 0: the head's; else zeros up to the tail at the file's end
        std::string tail;
        bool cut;
        // The type of the box that is cut. It stays empty when fewer than 8 bytes are left, as
        // with 7 bytes of a header, because the type is then not whole. With 15 bytes of a 64-bit
        // header the type is there and only the size is short, so "free" is named.
        const char* box;
        // The two differ for an empty 'moov', which is a whole index without a length. A 'moov'
        // cut after 20 bytes counts as neither.
        bool index, length;  // a whole 'moov' read, a movie header in it
    } cases[] = {
        {"whole", whole, 0, "", false, "", true, true},
        {"cut inside its data", whole.substr(0, whole.size() - 10), 0, "", true, "mdat", true, true},
        {"cut inside its index", Ftyp() + Box("mdat", Zeros(40)) + moov.substr(0, 20), 0, "", true, "moov", false, false},
        // a box of its header alone, as the last bytes of the file
        {"an empty box, the file's last 8 bytes", Ftyp() + moov + Box("free", ""), 0, "", false, "", true, true},
        {"an empty index, the file's last 8 bytes", Ftyp() + Box("mdat", Zeros(40)) + Box("moov", ""), 0, "", false,
         "", true, false},
        {"7 bytes of a box header", Ftyp() + moov + Be32(8) + "fre", 0, "", true, "", true, true},
        {"a 64-bit size, the file's last 16 bytes", Ftyp() + moov + LargeBox("free", ""), 0, "", false, "", true, true},
        {"15 bytes of a 64-bit box header", Ftyp() + moov + (Be32(1) + "free" + Be64(16)).substr(0, 15), 0, "", true,
         "free", true, true},
        // 64-bit sizes past 4 GB: their low half alone would be a box that fits
        {"4 GB of data, the index after them", Ftyp() + Be32(1) + "mdat" + Be64(k4GB + 16),
         24 + k4GB + 16 + moov.size(), moov, false, "", true, true},
        {"4 GB of data declared, 100 bytes there", Ftyp() + Be32(1) + "mdat" + Be64(k4GB + 100) + Zeros(84), 0, "",
         true, "mdat", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A size of 0 stands for the head's own length. The tail is empty in those cases, so the
        // bytes read are the head's and nothing else.
        const ContainerFacts facts = ReadSparse(c.head, c.size ? c.size : c.head.size(), c.tail);
        EXPECT_EQ(facts.kind, ContainerFacts::Kind::kIsoMedia);
        EXPECT_EQ(facts.runsPastEnd, c.cut);
        EXPECT_EQ(facts.cutBox, c.box);
        EXPECT_EQ(facts.hasIndex, c.index);
        EXPECT_EQ(facts.hasDeclaredLength, c.length);
    }
}

// Edit lists are {duration, media time}, the duration in the movie's timescale of 1000 and a media
// time of -1 marking an empty edit. Empty edits at the front add up to the track's start: 500 and
// 250 give 0.75 s. Two of 0xFFFFFFFF would start the picture some 99 days in, and such a start is
// read as 0.
TEST(MoviehostContainerTest, TracksTheirKindsTurnsAndStarts)
{
    const std::string mvhd = Mvhd0(1000, 4000);
    const struct {
        const char* name;
        std::string moov;
        // Rotation is in degrees and comes from the video track alone. The two quarter turns
        // differ only in sign: -kOne before kOne is 90, kOne before -kOne is 270. A matrix that
        // merely scales gives 0.
        int video, audio, other, rotation;
        // Seconds of empty edits before the track's first picture or sound. An edit that starts
        // 2000 units into the media skips material but delays nothing, so it leaves 0 here.
        double videoStart, audioStart;
    } cases[] = {
        {"video and sound", mvhd + Trak("vide") + Trak("soun"), 1, 1, 0, 0, 0, 0},
        {"sound only", mvhd + Trak("soun"), 0, 1, 0, 0, 0, 0},
        {"video, sound and subtitles", mvhd + Trak("vide") + Trak("soun") + Trak("sbtl"), 1, 1, 1, 0, 0, 0},
        {"turned 90", mvhd + Trak("vide", "", Tkhd(0, 0, -kOne, kOne, 0)), 1, 0, 0, 90, 0, 0},
        {"turned 180", mvhd + Trak("vide", "", Tkhd(0, -kOne, 0, 0, -kOne)), 1, 0, 0, 180, 0, 0},
        {"turned 270, version 1", mvhd + Trak("vide", "", Tkhd(1, 0, kOne, -kOne, 0)), 1, 0, 0, 270, 0, 0},
        {"scaled, not turned", mvhd + Trak("vide", "", Tkhd(0, 2 * kOne, 0, 0, 2 * kOne)), 1, 0, 0, 0, 0, 0},
        {"a sound track's turn is no picture's", mvhd + Trak("soun", "", Tkhd(0, 0, kOne, -kOne, 0)) + Trak("vide"), 1,
         1, 0, 0, 0, 0},
        {"video 1 s after its sound", mvhd + Trak("vide", Elst({{1000, -1}, {3000, 0}})) + Trak("soun"), 1, 1, 0, 0,
         1.0, 0},
        {"two empty edits add up", mvhd + Trak("vide", Elst({{500, -1}, {250, -1}, {3000, 0}})), 1, 0, 0, 0, 0.75, 0},
        {"an edit into the media is no late start", mvhd + Trak("vide", Elst({{3000, 2000}})), 1, 0, 0, 0, 0, 0},
        {"an edit count far past the entries there are", mvhd + Trak("vide", Elst({{1000, -1}}, 0xFFFFFFFFu)), 1, 0,
         0, 0, 1.0, 0},
        {"a start past belief is none", mvhd + Trak("vide", Elst({{0xFFFFFFFFu, -1}, {0xFFFFFFFFu, -1}})), 1, 0, 0, 0,
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(Ftyp() + Box("moov", c.moov) + Box("mdat", Zeros(16)));
        EXPECT_TRUE(facts.streamsKnown);
        EXPECT_EQ(facts.videoStreams, c.video);
        EXPECT_EQ(facts.audioStreams, c.audio);
        EXPECT_EQ(facts.otherStreams, c.other);
        EXPECT_EQ(facts.rotation, c.rotation);
        EXPECT_DOUBLE_EQ(facts.videoStart, c.videoStart);
        EXPECT_DOUBLE_EQ(facts.audioStart, c.audioStart);
    }

    // AVI: the kinds of its stream headers, and the start of the video's
    const std::string video = Strl("vids", 1, 25, 100, 25), sound = Strl("auds", 1, 44100, 44100);
    // The chunk "abc" takes 3 bytes and a pad byte. A reader that stepped over 3 alone would look
    // for the sound stream one byte early and not find it.
    const struct {
        const char* name;
        std::string hdrl;
    } avis[] = {
        {"video and sound", Avih(40000, 100) + video + sound},
        {"an odd chunk between the streams", Avih(40000, 100) + video + Chunk("JUNK", "abc") + sound},
    };
    for (const auto& c : avis) {
        SCOPED_TRACE(c.name);
        const ContainerFacts avi = ReadContainer(Riff(Hdrl(c.hdrl)));
        EXPECT_TRUE(avi.streamsKnown);
        EXPECT_EQ(avi.videoStreams, 1);
        EXPECT_EQ(avi.audioStreams, 1);
        // The video stream's start is 25 at scale 1 and rate 25, so 25 * 1 / 25 = 1.0 s.
        EXPECT_DOUBLE_EQ(avi.videoStart, 1.0);
    }
}

// Losing frames is a cut, whereas losing the index at the end is told apart as `aviIndexMissing`,
// since the frames are all still there. Sizes of 0 or 0xFFFFFFFF left by a writer that never came
// back to them are not taken at their word, so they make no cut.
TEST(MoviehostContainerTest, AviDataThatRunsPastTheEnd)
{
    const std::string whole = Riff(Chunk("LIST", "hdrl" + Avih(40000, 100)) + Movi(400) + Chunk("idx1", Zeros(32)));
    // a RIFF part whose size counts its last chunk's odd body but not the pad byte after it
    const std::string oddBody = "AVI " + Chunk("LIST", "hdrl" + Avih(40000, 100)) + Movi(400) + "JUNK" + Le32(3) + "abc";
    // The declared size leaves out the pad byte, so a second part begins one byte after the place
    // the size points to. Without allowing for it the reader would look for "RIFF" one byte early
    // and count the second part as stray bytes.
    const std::string oddPart = "RIFF" + Le32(uint32_t(oddBody.size())) + oddBody + Zeros(1);
    // 40 is the chunk's 8-byte header and its 32 zeros. Cutting at `index` loses the index and no
    // frame, and cutting at index - 1 loses the last byte of the frames.
    const size_t index = whole.size() - 40;  // where the 'idx1' chunk begins
    // 412 is the list's 8-byte header, the 4 characters "movi" and 400 bytes of frames. Cut here,
    // nothing is left of the list to be named, so the RIFF part around it, "AVI ", is what runs
    // past the end.
    const size_t frames = whole.size() - 40 - 412;  // where the 'movi' list begins
    const struct {
        const char* name;
        std::string bytes;
        bool cut;
        // Lists and parts go by the type inside them, such as "movi", "hdrl" or "AVIX", because
        // 'LIST' and 'RIFF' would not say which one was cut.
        const char* box;
        bool indexMissing = false;
        // Counted only for bytes that make no chunk, as the 100 bytes of 0xFF or the 3 of "abc"
        // do. A whole 'JUNK' chunk behind the movie leaves this at 0.
        uint64_t after = 0;  // bytes after the movie
    } cases[] = {
        {"whole", whole, false, ""},
        {"cut inside its frames", whole.substr(0, whole.size() - 200), true, "movi"},
        {"cut one byte inside its frames", whole.substr(0, index - 1), true, "movi"},
        // every frame is there: the index is all that is lost
        {"cut inside its index", whole.substr(0, whole.size() - 10), false, "", true},
        {"its index cut away whole", whole.substr(0, index), false, "", true},
        {"4 bytes of its index's header left", whole.substr(0, index + 4), false, "", true},
        {"cut where its frames begin", whole.substr(0, frames), true, "AVI "},
        {"cut inside its header list", whole.substr(0, 40), true, "hdrl"},
        {"bytes after the whole file", whole + std::string(100, '\xFF'), false, "", false, 100},
        {"3 bytes after the whole file", whole + "abc", false, "", false, 3},
        {"a chunk after the whole file that fits is no part of the movie, nor a fault", whole + Chunk("JUNK", "ab"),
         false, ""},
        {"a RIFF size never filled in", "RIFF" + Le32(0) + whole.substr(8), false, ""},
        // as a muxer writing to a pipe leaves them: both sizes "not known"
        {"RIFF and 'movi' sizes left at 0xFFFFFFFF",
         "RIFF" + Le32(0xFFFFFFFFu) + "AVI " + Chunk("LIST", "hdrl" + Avih(40000, 100)) + "LIST" + Le32(0xFFFFFFFFu) +
             "movi" + Zeros(400),
         false, ""},
        {"a 'movi' size left at 0xFFFFFFFF in a RIFF whose size was filled in",
         Riff(Chunk("LIST", "hdrl" + Avih(40000, 100)) + "LIST" + Le32(0xFFFFFFFFu) + "movi" + Zeros(400)), false, ""},
        {"a second RIFF part cut", whole + ("RIFF" + Le32(1000) + "AVIX" + Zeros(20)), true, "AVIX"},
        {"an odd chunk in the RIFF, then its pad byte",
         Riff(Chunk("JUNK", "abc") + Chunk("LIST", "hdrl" + Avih(40000, 100)) + Movi(400) + Chunk("idx1", Zeros(32))),
         false, ""},
        {"a first part of an odd size, its pad byte, then a second part", oddPart + Riff(Movi(40)).replace(8, 4, "AVIX"),
         false, ""},
        {"a first part of an odd size, its pad byte, then a second part cut",
         oddPart + ("RIFF" + Le32(1000) + "AVIX" + Zeros(20)), true, "AVIX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(c.bytes);
        EXPECT_EQ(facts.kind, ContainerFacts::Kind::kAvi);
        EXPECT_EQ(facts.runsPastEnd, c.cut);
        EXPECT_EQ(facts.cutBox, c.box);
        EXPECT_EQ(facts.aviIndexMissing, c.indexMissing);
        EXPECT_EQ(facts.bytesAfterMovie, c.after);
    }
}

// An MP4 is cut off only where a frame its sample tables list lies past the
// end of the file; what follows the last frame, when every one is there, is
// not the movie's.
TEST(MoviehostContainerTest, IsoFramesTheIndexListsAllThere)
{
    // the index first, then 'mdat' with 400 bytes of frames: the tables name
    // offsets into it, which depend on the index's own size
    const auto movie = [](const std::function<std::string(uint64_t)>& tables, uint32_t mdatDeclared = 0,
                          const std::string& moovExtra = "") {
        // Builds the index for a given offset of the first frame. `tables` must return the same
        // number of bytes for any offset, because the next line measures the index with offset 0
        // before the real offset is known.
        const auto moov = [&](uint64_t data) { return Box("moov", Mvhd0(1000, 4000) + tables(data) + moovExtra); };
        // The frames begin after the 'ftyp' box, the index and the 8-byte header of 'mdat'.
        // Offsets are stored at a fixed width, so the index built with the real value is as long
        // as the one measured here.
        const uint64_t data = Ftyp().size() + moov(0).size() + 8;
        // The box truly takes 8 + 400 = 408 bytes. A caller that passes another size changes only
        // what the header says: with 500 the box claims 92 bytes past the end of the file, though
        // the 400 bytes of frames are unchanged.
        return Ftyp() + moov(data) + Be32(mdatDeclared ? mdatDeclared : 408) + "mdat" + std::string(400, 'f');
    };
    // ten frames of 40 bytes, five in each of two chunks
    const auto video = [](uint64_t data) {
        // Five samples of 40 bytes fill each chunk, so they cover data to data + 200 and data +
        // 200 to data + 400. The last frame ends on the file's last byte, which is why taking one
        // byte away is a cut.
        return TrakWithTable("vide", Stco({data, data + 200}) + Stsc({{1, 5}}) + Stsz(40, 10));
    };
    const std::string whole = movie(video);
    // Read as a box header, these bytes declare a size of 0xFFFFFFFF, far more than the 65536
    // there are. By box sizes alone the file would look cut, and only the sample tables show that
    // nothing of the movie is missing.
    const std::string junk(65536, '\xFF');
    const struct {
        const char* name;
        std::string bytes;
        bool cut;
        // Counted from the end of the last box that belongs to the movie, and 0 wherever the file
        // counts as cut, even with 64 KB of junk behind it.
        uint64_t after;
        // A box that declares more than the file holds although every listed frame is there. It is
        // reported here and not as a cut.
        const char* longBox;
    } cases[] = {
        {"whole", whole, false, 0, ""},
        {"64 KB after it", whole + junk, false, 65536, ""},
        {"4 bytes after it: a box header cut", whole + "\xFF\xFF\xFF\xFF", false, 4, ""},
        {"a box after it smaller than its own header", whole + Be32(4) + "junk", false, 8, ""},
        {"its last frame's last byte gone", whole.substr(0, whole.size() - 1), true, 0, ""},
        {"its data box declares more, every frame there", movie(video, 500), false, 0, "mdat"},
        {"frames listed in bytes after the data box that are no box", movie([](uint64_t data) {
             // The second chunk starts where 'mdat' ends, so its frames would lie at data + 400 to
             // data + 600. The junk does have bytes there, but they belong to no box, so it is not
             // enough that the file is long enough.
             return TrakWithTable("vide", Stco({data, data + 400}) + Stsc({{1, 5}}) + Stsz(40, 10));
         }) + junk, true, 0, ""},
        {"a chunk beyond the data box", movie([](uint64_t data) {
             // The same tables without junk. The data box now declares 1000 bytes and so covers
             // the second chunk, but the file ends at data + 400, before that chunk's first byte.
             return TrakWithTable("vide", Stco({data, data + 400}) + Stsc({{1, 5}}) + Stsz(40, 10));
         }, 1000), true, 0, ""},
        {"64-bit chunk offsets", movie([](uint64_t data) {
             return TrakWithTable("vide", Stco({data, data + 200}, true) + Stsc({{1, 5}}) + Stsz(40, 10));
         }) + junk, false, 65536, ""},
        {"each sample's size listed", movie([](uint64_t data) {
             // A common size of 0 means that the sizes are listed one by one. 100 + 200 + 100 =
             // 400 ends exactly with the data; the next case lists 101 for the last and ends at
             // 401, one byte too far.
             return TrakWithTable("vide", Stco({data}) + Stsc({{1, 3}}) + Stsz(0, 0, {100, 200, 100}));
         }) + junk, false, 65536, ""},
        {"listed sizes whose last runs past the end", movie([](uint64_t data) {
             return TrakWithTable("vide", Stco({data}) + Stsc({{1, 3}}) + Stsz(0, 0, {100, 200, 101}));
         }, 1000), true, 0, ""},
        {"runs of samples per chunk that change", movie([](uint64_t data) {
             // A run of samples per chunk holds until the next run's first chunk, so chunks 1 and
             // 2 have 2 samples each and chunk 3 has up to 5. Of the 7 samples 3 are left for it,
             // and they end at 200 + 3 * 40 = 320. The 80 bytes of 'mdat' after that are not
             // counted as following the movie.
             return TrakWithTable("vide", Stco({data, data + 80, data + 200}) + Stsc({{1, 2}, {3, 5}}) + Stsz(40, 7));
         }) + junk, false, 65536, ""},
        {"a second track whose frames lie past the end", movie([](uint64_t data) {
             // The video's five frames end at data + 200 and are all there. The sound's one sample
             // runs from 390 to 410, past the 400 bytes present, so every track has to be looked
             // at before the file counts as whole.
             return TrakWithTable("vide", Stco({data}) + Stsc({{1, 5}}) + Stsz(40, 5)) +
                    TrakWithTable("soun", Stco({data + 390}) + Stsc({{1, 1}}) + Stsz(20, 1));
         }, 1000), true, 0, ""},
        // frames the tables do not list, or tables that do not add up: no
        // telling what is missing, so the box past the end is a cut as it was
        {"a track without a sample table", movie([](uint64_t) { return Trak("vide"); }) + junk, true, 0, ""},
        {"fragments after the index", movie(video, 0, Box("mvex", "")) + junk, true, 0, ""},
        {"more samples than the chunks hold", movie([](uint64_t data) {
             // One chunk of 5 samples cannot place the 10 that are listed. Where the other 5 lie
             // is unknown, so the tables prove nothing and the box sizes decide.
             return TrakWithTable("vide", Stco({data}) + Stsc({{1, 5}}) + Stsz(40, 10));
         }) + junk, true, 0, ""},
        {"a run that starts at chunk 0", movie([](uint64_t data) {
             // Chunks are numbered from 1, so a run from chunk 0 makes the table unusable, though
             // 5 samples of 40 bytes would fit the data.
             return TrakWithTable("vide", Stco({data}) + Stsc({{0, 5}}) + Stsz(40, 5));
         }) + junk, true, 0, ""},
        {"a table that counts more entries than it holds", movie([](uint64_t data) {
             return TrakWithTable("vide", Stco({data}) + Stsc({{1, 5}}) + Stsz(40, 5)) +
                    TrakWithTable("soun", Box("stco", Zeros(4) + Be32(0xFFFFFFFFu) + Be32(uint32_t(data))) +
                                              Stsc({{1, 1}}) + Stsz(4, 1));
         }) + junk, true, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(c.bytes);
        EXPECT_TRUE(facts.hasIndex);
        EXPECT_EQ(facts.runsPastEnd, c.cut);
        EXPECT_EQ(facts.bytesAfterMovie, c.after);
        EXPECT_EQ(facts.longBox, c.longBox);
    }

    // the index after the data, as ffmpeg writes it by default, then bytes after both
    const std::string frames = std::string(400, 'f');
    // With 'mdat' first the frames' offset does not depend on the index, so it needs no measuring
    // pass: the 'ftyp' box and 8 bytes of header.
    const uint64_t data = Ftyp().size() + 8;
    const std::string atEnd = Ftyp() + Box("mdat", frames) +
                              Box("moov", Mvhd0(1000, 4000) + TrakWithTable("vide", Stco({data}) + Stsc({{1, 10}}) + Stsz(40, 10)));
    ContainerFacts facts = ReadContainer(atEnd + junk);
    EXPECT_FALSE(facts.runsPastEnd);
    EXPECT_EQ(facts.bytesAfterMovie, junk.size());
    // the same cut inside its index: no index, a cut
    facts = ReadContainer(atEnd.substr(0, atEnd.size() - 4));
    // The tables sit in the 'moov' box that lost its last 4 bytes. They are not used from a box
    // that is not whole, so nothing can show that the frames are complete.
    EXPECT_TRUE(facts.runsPastEnd);
    EXPECT_EQ(facts.bytesAfterMovie, 0u);
}

TEST(MoviehostContainerTest, TheFormatTheFirstBytesShow)
{
    // Three transport packets of 188 bytes, each beginning with the sync byte 0x47. A single 0x47
    // would be a weak sign, so the pattern is repeated. The M2TS case puts 4 bytes before each
    // packet, so its sync bytes lie at 4 and 196, 192 apart.
    const std::string ts = "\x47" + Zeros(187) + "\x47" + Zeros(187) + "\x47" + Zeros(187);
    const struct {
        // Starts that contain zero bytes are built with an explicit length, std::string(..., 4),
        // because a plain literal would end at its first zero and give an empty string.
        std::string bytes;
        FileFormat format;
    } cases[] = {
        {Riff(Hdrl(Avih(40000, 100))), FileFormat::kAvi},
        {Ftyp() + Box("moov", Mvhd0(1000, 4000)), FileFormat::kIsoMedia},
        {"RIFF" + Le32(100) + "WAVEfmt " + Zeros(40), FileFormat::kWav},
        {"RIFF" + Le32(100) + "WEBPVP8 " + Zeros(40), FileFormat::kWebp},
        {"GIF89a" + Zeros(20), FileFormat::kGif},
        {"GIF87a" + Zeros(20), FileFormat::kGif},
        {"\x89PNG\r\n\x1a\n" + Zeros(20), FileFormat::kPng},
        {"\xFF\xD8\xFF\xE0" + Zeros(20), FileFormat::kJpeg},
        {std::string("\0\0\1\xBA", 4) + Zeros(20), FileFormat::kMpegPs},
        {std::string("\0\0\1\xB3", 4) + Zeros(20), FileFormat::kMpegVideo},
        {ts, FileFormat::kMpegTs},
        {Zeros(4) + "\x47" + Zeros(191) + "\x47" + Zeros(20), FileFormat::kM2ts},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x84webm" + Zeros(20), FileFormat::kWebm},
        {"\x1A\x45\xDF\xA3\x9F\x42\x86\x81\x01\x42\x82\x88matroska" + Zeros(20), FileFormat::kMatroska},
        {"OggS" + Zeros(20), FileFormat::kOgg},
        {"\x30\x26\xB2\x75\x8E\x66\xCF\x11" + Zeros(20), FileFormat::kAsf},
        {"FLV\x01" + Zeros(20), FileFormat::kFlv},
        {"fLaC" + Zeros(20), FileFormat::kFlac},
        {"ID3\x03" + Zeros(20), FileFormat::kMp3},
        {"\xFF\xFB\x90\x00" + Zeros(20), FileFormat::kMp3},
        {"this is not a movie\n", FileFormat::kUnknown},
        {Zeros(4) + "free" + Zeros(4), FileFormat::kIsoMedia},  // QuickTime without 'ftyp'
        {Zeros(4) + "frex" + Zeros(4), FileFormat::kUnknown},
        {"", FileFormat::kUnknown},
    };
    for (const auto& c : cases) {
        // Twelve bytes are enough to tell the cases apart in a failure. For the empty file
        // substr(0, 12) is still valid, since position 0 equals its length.
        SCOPED_TRACE(c.bytes.substr(0, 12));
        EXPECT_EQ(ReadContainer(c.bytes).format, c.format) << FormatName(ReadContainer(c.bytes).format);
    }

    // The ending is compared without regard to case and taken from the last part of the path, so a
    // dot in a folder's name, as in the next line, is no ending.
    EXPECT_EQ(FormatOfName("movies\\Intro.MP4"), FileFormat::kIsoMedia);
    EXPECT_EQ(FormatOfName("movies.avi\\intro"), FileFormat::kUnknown);
    EXPECT_EQ(FormatOfName("intro.mkv"), FileFormat::kMatroska);
    EXPECT_EQ(FormatOfName("intro"), FileFormat::kUnknown);
    // SameFormat compares families, not exact values: kinds that share a container or a stream
    // syntax do not count as a file with the wrong name.
    EXPECT_TRUE(SameFormat(FileFormat::kWebm, FileFormat::kMatroska));
    EXPECT_TRUE(SameFormat(FileFormat::kMpegPs, FileFormat::kMpegVideo));
    EXPECT_FALSE(SameFormat(FileFormat::kIsoMedia, FileFormat::kGif));
}

// Small files as ffmpeg writes them: a phone's turn, frame times shifted by
// 1 s, an AVI.
TEST(MoviehostContainerTest, FilesFfmpegWrote)
{
    const struct {
        const char* file;
        FileFormat format;
        int video, audio, rotation;
        double videoStart;
    } cases[] = {
        {"rotated.mp4", FileFormat::kIsoMedia, 1, 1, 90, 0.0},
        {"late.mov", FileFormat::kIsoMedia, 1, 0, 0, 1.0},
        {"small.avi", FileFormat::kAvi, 1, 0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // MOVIEHOST_SEEDS is joined to "/" by the compiler, so it must be defined as a string
        // literal. Binary mode matters on Windows, where text mode changes line ends and may stop
        // at a 0x1A byte.
        std::ifstream in(std::string(MOVIEHOST_SEEDS "/") + c.file, std::ios::binary);
        // A file that cannot be opened ends the whole test here; going on would report an empty
        // file as a string of wrong facts.
        ASSERT_TRUE(in);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const ContainerFacts facts = ReadContainer(bytes.str());
        EXPECT_EQ(facts.format, c.format);
        EXPECT_EQ(facts.videoStreams, c.video);
        EXPECT_EQ(facts.audioStreams, c.audio);
        EXPECT_EQ(facts.rotation, c.rotation);
        EXPECT_NEAR(facts.videoStart, c.videoStart, 1e-9);
        EXPECT_TRUE(facts.hasDeclaredLength);
        // The declared length takes in the empty edit at the front, so late.mov with its start at
        // 1.0 s is expected near 1.4 s, the others near 0.4 s. The 0.1 s leaves room for whole
        // frames and sound packets.
        EXPECT_NEAR(facts.declaredLength, 0.4 + c.videoStart, 0.1);
        EXPECT_FALSE(facts.runsPastEnd);
    }
}

// What a file asks for beyond one picture and one sound track: each
// track's edits as the file presents it, against its media's own timescale
// and the offset that reordered frames need.
TEST(MoviehostContainerTest, EditsAsTheFilePresentsTheTrack)
{
    // Edit durations count in this timescale of 1000, while media times count in each track's own.
    // Mixing the two is what most of the cases below would show.
    const std::string mvhd = Mvhd0(1000, 4000);
    const std::string avc = Stsd({VisualEntry("avc1", 320, 240)});
    const struct {
        const char* name;
        std::string moov;
        bool listed;
        // The trim is the first real edit's media time less the composition offset, over the media
        // timescale: (2 * 12800 + 1024 - 1024) / 12800 = 2.0 s. A difference below zero, such as
        // 500 - 900, gives 0, as does a timescale of 0. `presented` adds up all edits, empty ones
        // too: 500 + 2000 units are 2.5 s.
        double emptyBefore, trimmed, presented;
    } cases[] = {
        {"no edit list", mvhd + MediaTrak("vide", 12800, avc), false, 0, 0, 0},
        {"an editor's trim of 2 s, past the offset of reordered frames",
         mvhd + MediaTrak("vide", 12800, avc + Ctts(1024), Elst({{4000, 2 * 12800 + 1024}})), true, 0, 2.0, 4.0},
        {"the offset of reordered frames alone is no trim",
         mvhd + MediaTrak("vide", 12800, avc + Ctts(1024), Elst({{2000, 1024}})), true, 0, 0, 2.0},
        {"a trim without composition offsets", mvhd + MediaTrak("vide", 25, avc, Elst({{3000, 25}})), true, 0, 1.0, 3.0},
        {"an empty edit, then the media from its start",
         mvhd + MediaTrak("vide", 12800, avc, Elst({{1000, -1}, {2000, 0}})), true, 1.0, 0, 3.0},
        {"an empty edit, then a trim", mvhd + MediaTrak("vide", 1000, avc, Elst({{500, -1}, {2000, 250}})), true, 0.5,
         0.25, 2.5},
        {"only the first edit into the media trims the start",
         mvhd + MediaTrak("vide", 1000, avc, Elst({{1000, 0}, {1000, 3000}})), true, 0, 0, 2.0},
        {"a media timescale of 0 trims nothing it can say", mvhd + MediaTrak("vide", 0, avc, Elst({{1000, 500}})), true,
         0, 0, 1.0},
        {"a trim past belief is none",
         mvhd + MediaTrak("vide", 1, avc, Elst({{1000, 0x7FFFFFFF}})), true, 0, 0, 1.0},
        {"an offset larger than the edit's time is no trim",
         mvhd + MediaTrak("vide", 1000, avc + Ctts(900), Elst({{1000, 500}})), true, 0, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(Ftyp() + Box("moov", c.moov) + Box("mdat", Zeros(16)));
        EXPECT_EQ(facts.videoEdits.listed, c.listed);
        EXPECT_DOUBLE_EQ(facts.videoEdits.emptyBefore, c.emptyBefore);
        EXPECT_DOUBLE_EQ(facts.videoEdits.trimmedStart, c.trimmed);
        // A track without an edit list has no presented time at all, which is kept apart from a
        // time of 0.
        EXPECT_EQ(facts.videoEdits.hasPresented, c.presented > 0);
        EXPECT_DOUBLE_EQ(facts.videoEdits.presented, c.presented);
        // Only empty edits delay the picture; a trim leaves the start at 0.
        EXPECT_DOUBLE_EQ(facts.videoStart, c.emptyBefore);
    }
    // the sound's edits are its own, the first sound track's
    const ContainerFacts both = ReadContainer(
        Ftyp() + Box("moov", mvhd + MediaTrak("vide", 1000, avc) + MediaTrak("soun", 44100, Stsd({SoundEntry("mp4a")}), Elst({{2000, 44100}})) +
                                 MediaTrak("soun", 44100, Stsd({SoundEntry("mp4a")}), Elst({{2000, 88200}}))));
    EXPECT_FALSE(both.videoEdits.listed);
    EXPECT_TRUE(both.audioEdits.listed);
    // 44100 units at a timescale of 44100. The second sound track's edit would give 2.0, so this
    // also shows that a later track does not overwrite the first one's.
    EXPECT_DOUBLE_EQ(both.audioEdits.trimmedStart, 1.0);
}

// Every sound track's codec, in the file's order, by the name a content
// maker knows; a tag of no known codec shown as it is.
TEST(MoviehostContainerTest, EverySoundTrackAndItsCodec)
{
    const std::string mvhd = Mvhd0(1000, 4000), video = MediaTrak("vide", 1000, Stsd({VisualEntry("avc1", 320, 240)}));
    const auto sound = [](const std::string& entry) { return MediaTrak("soun", 44100, Stsd({entry})); };
    const struct {
        const char* name;
        std::string moov;
        std::vector<std::string> codecs;
    } iso[] = {
        {"AAC, its decoder named", mvhd + video + sound(SoundEntry("mp4a", Esds(0x40))), {"AAC"}},
        {"MP3 in an 'mp4a' description", mvhd + video + sound(SoundEntry("mp4a", Esds(0x6B))), {"MP3"}},
        {"'mp4a' without a decoder to read is AAC", mvhd + video + sound(SoundEntry("mp4a")), {"AAC"}},
        {"two languages", mvhd + video + sound(SoundEntry("mp4a")) + sound(SoundEntry("mp4a")), {"AAC", "AAC"}},
        {"IMA ADPCM and PCM, in order", mvhd + video + sound(SoundEntry("ima4")) + sound(SoundEntry("sowt")),
         {"IMA ADPCM", "PCM"}},
        {"a tag of no known codec", mvhd + video + sound(SoundEntry("zzz9")), {"'zzz9'"}},
        {"a tag that cannot be shown", mvhd + video + sound(SoundEntry("\x01\x02\x03\x04")), {"an unnamed format"}},
        {"a sound track without descriptions", mvhd + video + Trak("soun"), {"an unnamed format"}},
        {"no sound track", mvhd + video, {}},
    };
    for (const auto& c : iso) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(Ftyp() + Box("moov", c.moov) + Box("mdat", Zeros(16)));
        EXPECT_EQ(facts.soundCodecs, c.codecs);
        // A track whose codec cannot be read still adds an entry, "an unnamed format", so the list
        // stays as long as the number of sound tracks and an index into it keeps its meaning.
        EXPECT_EQ(facts.audioStreams, static_cast<int>(c.codecs.size()));
    }

    // A bitmap header of 40 bytes: its own size, width, height and 28 zeros. Its first two bytes
    // read as a sound's format tag would give 40, so the last case checks that a video stream's
    // format is not listed among the codecs.
    const std::string vids = StrlWithFormat("vids", Le32(40) + Le32(320) + Le32(240) + Zeros(28));
    const struct {
        const char* name;
        std::string hdrl;
        std::vector<std::string> codecs;
    } avi[] = {
        {"IMA ADPCM", Avih(40000, 10) + vids + StrlWithFormat("auds", Le16(0x11) + Zeros(14)), {"IMA ADPCM"}},
        {"8-bit PCM and MS ADPCM", Avih(40000, 10) + vids + StrlWithFormat("auds", Le16(1) + Zeros(14)) +
                                       StrlWithFormat("auds", Le16(2) + Zeros(14)), {"PCM", "MS ADPCM"}},
        {"a tag of no known codec", Avih(40000, 10) + StrlWithFormat("auds", Le16(0x1234) + Zeros(14)),
         {"format tag 0x1234"}},
        {"a sound stream without its format", Avih(40000, 10) + Strl("auds", 1, 44100, 44100),
         {"a format its header does not give"}},
        {"a picture's format is no sound's", Avih(40000, 10) + vids, {}},
    };
    for (const auto& c : avi) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadContainer(Riff(Hdrl(c.hdrl))).soundCodecs, c.codecs);
    }

    const struct {
        const char* name;
        // What the segment holds. The track kinds are 1 for a picture and 2 for sound. The entry
        // cut short keeps the 4-byte ID and two bytes more, and must end the reading without a
        // track.
        std::string segment;
        int video, audio;
        std::vector<std::string> codecs;
        // The first picture track's size, 0 by 0 where the file lists no picture.
        int32_t width, height;
    } mkv[] = {
        {"a picture and two languages",
         Ebml(0x1654AE6B, TrackEntry(1, "V_MPEG4/ISO/AVC", 160, 120) + TrackEntry(2, "A_AAC") + TrackEntry(2, "A_AAC")), 1,
         2, {"AAC", "AAC"}, 160, 120},
        {"Vorbis and Opus", Ebml(0x1654AE6B, TrackEntry(1, "V_VP8", 64, 48) + TrackEntry(2, "A_VORBIS") + TrackEntry(2, "A_OPUS")),
         1, 2, {"Vorbis", "Opus"}, 64, 48},
        {"a codec ID of no known codec", Ebml(0x1654AE6B, TrackEntry(2, "A_QUUX")), 0, 1, {"'A_QUUX'"}, 0, 0},
        {"tracks after the first cluster are not read",
         Ebml(0x1F43B675, Zeros(8)) + Ebml(0x1654AE6B, TrackEntry(2, "A_AAC")), 0, 0, {}, 0, 0},
        {"a track entry cut short", Ebml(0x1654AE6B, TrackEntry(2, "A_AAC")).substr(0, 6), 0, 0, {}, 0, 0},
    };
    for (const auto& c : mkv) {
        SCOPED_TRACE(c.name);
        const ContainerFacts facts = ReadContainer(Matroska(c.segment));
        EXPECT_EQ(facts.format, FileFormat::kMatroska);
        EXPECT_EQ(facts.videoStreams, c.video);
        EXPECT_EQ(facts.audioStreams, c.audio);
        EXPECT_EQ(facts.soundCodecs, c.codecs);
        EXPECT_EQ(facts.firstWidth, c.width);
        EXPECT_EQ(facts.firstHeight, c.height);
    }
}

// A picture size other than the first, where the headers give one: a second
// sample description, a later MPEG sequence header, a later JPEG frame's.
TEST(MoviehostContainerTest, ASizeThatChangesInTheHeaders)
{
    const std::string mvhd = Mvhd0(1000, 4000);
    const auto mp4 = [&](std::initializer_list<std::string> entries) {
        return ReadContainer(Ftyp() + Box("moov", mvhd + MediaTrak("vide", 1000, Stsd(entries))) + Box("mdat", Zeros(16)));
    };
    // The zeros in "01wb" are a sound chunk and must not be taken for a frame without a size. The
    // second picture repeats 320x240, so the change is found only by reading on to the third.
    const std::string movi = Chunk("LIST", "movi" + Chunk("00dc", JpegFrame(320, 240)) + Chunk("01wb", Zeros(8)) +
                                               Chunk("00dc", JpegFrame(320, 240)) + Chunk("00dc", JpegFrame(640, 480)));
    std::string rawFrames;
    // Nine frames of zeros, then one real JPEG frame of 8x8 in the case that uses them. The
    // expected size stays 0 by 0, so that last frame must not be taken as the movie's first size.
    for (int i = 0; i < 9; ++i) rawFrames += Chunk("00db", Zeros(64));
    // A repeated header of the same size is no change; the third, of 352x288, is. The zeros at the
    // end keep that header from being the file's last bytes.
    const std::string mpeg = SequenceHeader(320, 240) + Zeros(64) + SequenceHeader(320, 240) + Zeros(64) +
                             SequenceHeader(352, 288) + Zeros(8);
    const struct {
        const char* name;
        ContainerFacts facts;
        bool changes;
        // The later size is 0 by 0 unless it differs from the first, so it can be read only
        // together with `changes`.
        int32_t firstWidth, firstHeight, laterWidth, laterHeight;
        const char* where;
    } cases[] = {
        {"one sample description", mp4({VisualEntry("avc1", 320, 240)}), false, 320, 240, 0, 0, ""},
        {"two of one size", mp4({VisualEntry("avc1", 320, 240), VisualEntry("avc1", 320, 240)}), false, 320, 240, 0, 0, ""},
        {"a second of another size", mp4({VisualEntry("avc1", 320, 240), VisualEntry("avc1", 640, 480)}), true, 320, 240,
         640, 480, "a second sample description"},
        {"a description of no size is passed over",
         mp4({VisualEntry("avc1", 0, 0), VisualEntry("avc1", 320, 240), VisualEntry("avc1", 320, 240)}), false, 320, 240,
         0, 0, ""},
        {"an MJPEG AVI whose frames change size", ReadContainer(Riff(Chunk("LIST", "hdrl" + Avih(40000, 3)) + movi)), true,
         320, 240, 640, 480, "a later frame's own header"},
        {"an uncompressed AVI: its frames are no JPEG",
         ReadContainer(Riff(Chunk("LIST", "hdrl" + Avih(40000, 9)) + Chunk("LIST", "movi" + rawFrames +
                                                                                   Chunk("00dc", JpegFrame(8, 8))))),
         false, 0, 0, 0, 0, ""},
        {"MPEG video: a later sequence header of another size", ReadContainer(mpeg), true, 320, 240, 352, 288,
         "a later sequence header"},
        {"MPEG video of one size", ReadContainer(SequenceHeader(320, 240) + Zeros(64) + SequenceHeader(320, 240)), false,
         320, 240, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.facts.sizeChanges, c.changes);
        EXPECT_EQ(c.facts.firstWidth, c.firstWidth);
        EXPECT_EQ(c.facts.firstHeight, c.firstHeight);
        EXPECT_EQ(c.facts.laterWidth, c.laterWidth);
        EXPECT_EQ(c.facts.laterHeight, c.laterHeight);
        EXPECT_EQ(c.facts.sizeChangeWhere, c.where);
    }
    // a sequence header cut by the end of a piece read is read whole: the
    // change in a stream of several megabytes, past the first piece
    std::string large = SequenceHeader(320, 240);
    // The filling ends 3 bytes short of 1 MiB, so the second header straddles that mark. A reader
    // taking 1 MiB at a time would have the header's first 3 bytes in one piece and its size in
    // the next, and has to carry the end of a piece over.
    large += Zeros(1024 * 1024 - 3 - large.size()) + SequenceHeader(640, 480);
    const ContainerFacts split = ReadContainer(large);
    EXPECT_TRUE(split.sizeChanges);
    EXPECT_EQ(split.laterWidth, 640);
}

// Small files as ffmpeg writes them, of each kind the check names: a trim
// by copying from 0.5 s, two languages in Matroska, IMA ADPCM in an AVI, a
// size change in H.264 in a transport stream, in MPEG-1 in a program
// stream and as its bare stream, in MJPEG frames.
TEST(MoviehostContainerTest, WhatFilesFfmpegWroteAskFor)
{
    const struct {
        const char* file;
        FileFormat format;
        // Seconds cut from the front by the edit list, not the offset of reordered frames. The
        // formats without edit lists expect 0.
        double trimmed;
        std::vector<std::string> codecs;
        bool changes;
        // `later` is 0 for a file whose size does not change, as in the tests on made headers.
        int32_t first, later;  // widths
    } cases[] = {
        {"trimmed.mp4", FileFormat::kIsoMedia, 0.5, {}, false, 64, 0},
        {"two-sounds.mkv", FileFormat::kMatroska, 0, {"AAC", "AAC"}, false, 64, 0},
        {"ima-adpcm.avi", FileFormat::kAvi, 0, {"IMA ADPCM"}, false, 64, 0},
        {"size-change.ts", FileFormat::kMpegTs, 0, {}, true, 64, 96},
        {"size-change.mpg", FileFormat::kMpegPs, 0, {}, true, 64, 96},
        {"size-change.m1v", FileFormat::kMpegVideo, 0, {}, true, 64, 96},
        {"size-change.avi", FileFormat::kAvi, 0, {}, true, 64, 96},
        {"rotated.mp4", FileFormat::kIsoMedia, 0, {"AAC"}, false, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::ifstream in(std::string(MOVIEHOST_SEEDS "/") + c.file, std::ios::binary);
        ASSERT_TRUE(in);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // The whole file is handed over at once, so a change of size is found however far in it
        // lies, as long as the reader goes that far into the stream.
        const ContainerFacts facts = ReadContainer(bytes.str());
        EXPECT_EQ(facts.format, c.format);
        EXPECT_NEAR(facts.videoEdits.trimmedStart, c.trimmed, 1e-9);
        EXPECT_EQ(facts.soundCodecs, c.codecs);
        EXPECT_EQ(facts.sizeChanges, c.changes);
        EXPECT_EQ(facts.firstWidth, c.first);
        EXPECT_EQ(facts.laterWidth, c.later);
    }
}

}  // namespace
