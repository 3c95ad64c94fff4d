// What a movie file says of itself in its own header, read without the
// platform: the length it declares (AVI, MP4/MOV) and whether an ISO media
// file ends inside its boxes or lacks its index. Files come from anyone, so
// every size in them is checked against the bytes there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace moviehost {

struct ContainerFacts {
    enum class Kind { kUnknown, kAvi, kIsoMedia };
    Kind kind = Kind::kUnknown;
    bool startsWithFtyp = false;  // ISO media as its standard writes it ('ftyp' first)
    bool hasDeclaredLength = false;
    double declaredLength = 0.0;  // seconds
    // ISO media only: what its top-level boxes show.
    bool hasIndex = false;        // a whole 'moov' box
    bool runsPastEnd = false;     // a box declares more bytes than the file holds
    std::string cutBox;           // the type of that box
};

// Reads up to `size` bytes at `offset` into `out`; returns how many it read.
using ReadAt = std::function<size_t(uint64_t offset, unsigned char* out, size_t size)>;

ContainerFacts ReadContainer(uint64_t fileSize, const ReadAt& read);
ContainerFacts ReadContainer(const std::string& bytes);

}  // namespace moviehost
