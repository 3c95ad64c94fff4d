// moviehost list: what a background set would load from a list file.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

// Runs `moviehost list [--json] [--] [FILE]`, given the arguments after the
// word list (UTF-8). Prints the entries the module would load from FILE (by default
// the module's own client_config\permovie.ini of the current folder), in
// order, with their line numbers; where and why reading stops early; and what
// the module accepts without a word but is probably a mistake. With --json,
// one JSON object instead. The rules are ListRules', the two outputs
// ListWriters'; this part reads the file as the module does.
//
// Returns the exit status: 0 when the file loads as written, 1 when it would
// not load as its author meant (entries ignored, a byte-order mark glued to
// the first name, a Ctrl-Z that ends the file early, a comment or section
// read as fields, a file that cannot be opened, a pipe or a device, which it
// does not read), 2 for a usage error.
int RunList(const std::vector<std::string>& args);

}  // namespace moviehost
