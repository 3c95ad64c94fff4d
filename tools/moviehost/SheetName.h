// The name of a file's contact sheet inside a folder of sheets or a report.
#pragma once

#include <string>

namespace moviehost {

// Sheet names never collide: the movie's own name, for people, and a hash of
// its full path, for two intro.avi in different folders. ASCII only, so that
// the report refers to them without escaping.
std::string SheetName(const std::string& file);

}  // namespace moviehost
