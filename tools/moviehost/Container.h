// What a movie file says of itself, read without the platform: its real
// format from the first bytes, and for AVI and ISO media (MP4/MOV) its
// streams, the length its header declares, the turn its video track asks
// for, when each track starts and whether its data runs past the end of the
// file; each track's edits, every sound track's codec, and a picture size
// that changes, for Matroska and MPEG streams too (ContainerStreams.h). Files come from anyone, so every size in them is checked against the
// bytes there are, every number against what a movie can be, and the work
// is bounded however the boxes nest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moviehost {

// The format the first bytes show, whatever the name says.
enum class FileFormat {
    kUnknown,
    kAvi,
    kIsoMedia,   // MP4, MOV, 3GP
    kMpegPs,     // MPEG program stream (.mpg)
    kMpegVideo,  // an MPEG video elementary stream
    kMpegTs,     // MPEG transport stream, 188-byte packets
    kM2ts,       // the same with 4-byte time stamps, 192-byte packets
    kMatroska,
    kWebm,
    kOgg,
    kAsf,        // WMV, WMA
    kFlv,
    kWav,
    kMp3,
    kFlac,
    kGif,
    kPng,
    kJpeg,
    kBmp,
    kWebp,
};

// "a GIF image", "an MPEG transport stream": the format in words a content
// maker knows.
const char* FormatName(FileFormat format);
// Whether the format holds sound only, never pictures.
bool IsSoundOnly(FileFormat format);
// Whether the format is an image's (GIF, PNG, JPEG, BMP, WebP), not a movie's.
bool IsImage(FileFormat format);
// The format a file name's extension ("intro.MP4") stands for; kUnknown for
// an extension that names none of these. Matroska and WebM, MPEG program
// and elementary streams, transport stream packet sizes: one for each pair.
FileFormat FormatOfName(const std::string& name);
// Whether a name's format and the content's are the same kind of file.
bool SameFormat(FileFormat named, FileFormat content);

// The longest length a header may declare and be believed: a day. Past it
// the number is a header's fault, not a movie's length.
constexpr double kLongestBelievable = 24 * 3600.0;
// and the shortest: a millisecond, less than a frame of any movie
constexpr double kShortestBelievable = 0.001;

struct ContainerFacts {
    enum class Kind { kUnknown, kAvi, kIsoMedia };
    Kind kind = Kind::kUnknown;
    FileFormat format = FileFormat::kUnknown;
    bool startsWithFtyp = false;  // ISO media as its standard writes it ('ftyp' first)

    bool hasDeclaredLength = false;
    double declaredLength = 0.0;  // seconds
    // A length field that was there but is set aside: not filled in (all
    // ones, "not known"), or past any believable length. Named only when no
    // other field of the header gives a length.
    enum class SetAside { kNone, kNotFilledIn, kUnbelievable };
    SetAside lengthSetAside = SetAside::kNone;
    std::string setAsideField;  // "'avih' frame count"

    bool streamsKnown = false;    // the header lists its streams
    int videoStreams = 0, audioStreams = 0, otherStreams = 0;
    int rotation = 0;             // degrees the video track asks to be turned: 0, 90, 180 or 270
    double videoStart = 0.0;      // seconds into the movie the first video track begins (empty edits)
    double audioStart = 0.0;      // the same for the first sound track

    // A track's edit list, as the file presents the track: how long it
    // stays empty before its first frame, how much of its own start it
    // skips (beyond the few frames' offset that reordered frames need, which
    // every encoder with B-frames writes), and how long it lasts.
    struct Edits {
        bool listed = false;         // the track has an edit list ('elst')
        double emptyBefore = 0.0;    // seconds of empty edits before its first frame
        double trimmedStart = 0.0;   // seconds of its own frames skipped at its start
        bool hasPresented = false;
        double presented = 0.0;      // seconds its edits present, empty ones included
    };
    Edits videoEdits, audioEdits;    // of the first video and the first sound track

    // Every sound track's codec, in the file's order, in the words a content
    // maker knows ("AAC", "IMA ADPCM"), or its tag when it is none of those.
    std::vector<std::string> soundCodecs;

    // A picture size other than the first, where the file's own headers give
    // one: a second sample description of another size, a later sequence
    // header of another size.
    bool sizeChanges = false;
    int32_t firstWidth = 0, firstHeight = 0;   // the first size the headers give; 0 when none does
    int32_t laterWidth = 0, laterHeight = 0;   // the first other size after it
    std::string sizeChangeWhere;               // "a second sample description", "a later sequence header"

    bool hasIndex = false;        // ISO media: a whole 'moov' box with its movie header
    bool runsPastEnd = false;     // a box or chunk declares more bytes than the file holds
    std::string cutBox;           // the type of that box or chunk; empty when it cannot be shown

    // What lies past the end of a file that holds all of its movie: no cut,
    // since nothing its index or its frame list names is missing. Only one
    // of these is set, and runsPastEnd is not.
    uint64_t bytesAfterMovie = 0;  // bytes at the end that belong to no whole box or chunk, after every frame
    std::string longBox;           // ISO media: a box holding frames declares more bytes than the file holds,
                                   // yet every frame the index lists is inside the file
    bool aviIndexMissing = false;  // AVI: the 'idx1' index after the whole 'movi' list is missing or cut short
};

// Reads up to `size` bytes at `offset` into `out`; returns how many it read.
using ReadAt = std::function<size_t(uint64_t offset, unsigned char* out, size_t size)>;

ContainerFacts ReadContainer(uint64_t fileSize, const ReadAt& read);
ContainerFacts ReadContainer(const std::string& bytes);

}  // namespace moviehost
