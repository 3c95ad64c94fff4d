// An argument list written as a line that a shell reads back as the same
// list, for POSIX sh and for PowerShell. A person pastes such a line with a
// file's name in it, and a name may hold any character: no character of an
// argument may end its quoted word or reach the shell as syntax.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

// An argument as sh reads it back: as it is when it is made only of letters,
// digits and _ . / : + - and starts with a letter (or with - or + and a
// letter: an option), otherwise in single quotes, in
// which sh gives every byte its own meaning, with each ' written '\''
// (close, a quoted quote, open again).
std::string ShQuoted(const std::string& arg);
// The arguments joined by spaces, each ShQuoted.
std::string ShCommand(const std::vector<std::string>& args);

// The characters PowerShell takes for a single quote: ' and the typographic
// ones U+2018, U+2019, U+201A and U+201B. Inside a single-quoted string
// PowerShell reads everything else as it is ($, `, ", newlines), and two
// quote characters in a row as the second one; one alone ends the string.
// Returns the length in bytes of the quote character at `at`, or 0.
size_t PowerShellQuoteAt(const std::string& text, size_t at);

// An argument as PowerShell reads it back: bare under the same rule as sh,
// otherwise in single quotes with each of its quote characters doubled.
std::string PowerShellQuoted(const std::string& arg);
// The arguments joined by spaces, each PowerShellQuoted; a line whose first
// word needs quotes starts with the call operator "& ", without which
// PowerShell would read a quoted first word as a string, not a command.
std::string PowerShellCommand(const std::vector<std::string>& args);

}  // namespace moviehost
