// What a movie file says of itself where it is no tree of boxes or chunks:
// Matroska's and WebM's elements (its tracks, their kinds, codecs and picture
// sizes) and MPEG's packets (the sequence headers of a program, transport or
// elementary stream, and the picture sizes they give). The same rules as the
// rest of the reading: every size against the bytes there are, the work
// bounded whatever the bytes.
#pragma once

#include <cstdint>

#include "Container.h"

namespace moviehost {

// The tracks of a Matroska or WebM file, read from its first megabyte.
void ReadMatroska(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts);
// The first video stream's sequence headers, in the first 64 MB of a
// transport stream of `packet`-byte packets (188, or 192 with time stamps),
// of a program stream, or of a bare MPEG video stream.
void ReadTransportStream(uint64_t fileSize, const ReadAt& read, size_t packet, ContainerFacts& facts);
void ReadProgramStream(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts);
void ReadVideoStream(uint64_t fileSize, const ReadAt& read, ContainerFacts& facts);

}  // namespace moviehost
