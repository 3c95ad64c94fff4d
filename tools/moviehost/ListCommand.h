// moviehost list: what a background set would load from a list file.
#pragma once

#include <string>

namespace moviehost {

// Prints the entries the module would load from `path`, in order, with their
// line numbers; where and why reading stops early; and what the module accepts
// without a word but is probably a mistake. Returns the exit status: 0 when the
// whole file is read, 1 when entries would be ignored or the file cannot be read.
int ListBackgrounds(const std::string& path);

}  // namespace moviehost
