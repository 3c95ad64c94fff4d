// Which contact sheets `report` takes into its folder. A JSON line names its
// sheet by a path on the machine that checked the file, and a line may come
// from anywhere: `report` takes a sheet only by the name it ends in, from the
// folder of the line's JSON file or a folder the person names, and only
// when its bytes are a PNG. A path elsewhere is never followed, so that
// merging a shard cannot carry some other file into a report.
//
// Platform-free: the report command reads and writes the files.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

// The name a line's sheet is taken under: what follows its last \ or /.
// Empty, with the reason in `why`, when that is no name a sheet has: empty,
// not ending in .png (in any case), holding a ':' (a drive, or a stream of
// another file), a control character, a name ending in a dot or a space
// (Windows drops them), or a device's name (CON, NUL, COM1, ...), which
// would be read as the device.
std::string SheetName(const std::string& sheet, std::string& why);

// Where the sheet named `name` is looked for, in this order: beside
// `jsonFile` (in its folder, or the current one), then in each of `folders`
// (those the person named).
std::vector<std::string> SheetSources(const std::string& jsonFile, const std::vector<std::string>& folders,
                                      const std::string& name);

// Whether `bytes` are a PNG: its eight-byte signature, then its IHDR chunk.
bool IsPng(const std::string& bytes);

// The most bytes a sheet may have: a contact sheet is a few hundred kB.
constexpr size_t kLargestSheet = 64u << 20;

}  // namespace moviehost
