// moviehost list's two outputs of one judgement: the text a person reads and
// the JSON object a program reads. They say the same things.
#pragma once

#include <string>

#include "ListRules.h"

namespace moviehost::list {

// The entries with their line numbers, the stop, the warnings and notes, and
// what would be loaded; UTF-8 whatever the names hold (\xNN for the rest).
std::string AsText(const Report& report);

// One line of JSON: file, entries (line, name, value1, value2), stop (reason,
// line, column, message), warnings, notes, ignored, as_meant. Names are bytes:
// valid UTF-8 stays as it is, every other byte becomes the character of its
// number, so no name is lost; everything outside ASCII is escaped.
std::string AsJson(const Report& report);

}  // namespace moviehost::list
