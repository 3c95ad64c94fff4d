// A reader of PowerShell command lines of our own, for the tests: there is no
// PowerShell on these machines. It reads only what PowerShell's language
// reference makes certain, and refuses anything else:
//
// - words are separated by spaces and tabs; a line may start with the call
//   operator "& " before its command;
// - a single-quoted string starts with any of PowerShell's single-quote
//   characters (' U+2018 U+2019 U+201A U+201B) and ends at the next one; two
//   in a row stand for the second one; everything else inside ($, `, ", a
//   newline) is itself;
// - a bare word of letters, digits and _ . / : + - that starts with a letter,
//   or with - or + and a letter, is itself (one that starts with a digit may
//   be read as a number);
// - a line whose first word is quoted needs the call operator, or it is a
//   string, not a command.
//
// Whatever else stands outside quotes ($ ` " ( ) { } ; & | @ , < > # and the
// rest) would make PowerShell expand, call, pipe or redirect: the reader
// refuses the line, so that a quoting that lets any of it through fails.
#pragma once

#include <string>
#include <vector>

#include "Quote.h"

namespace moviehost {
namespace testing {

inline bool PlainInPowerShell(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '/' || c == ':' || c == '+' || c == '-';
}

// The arguments PowerShell passes to the command of `line`, its name first;
// false with what stopped the reading in `why`.
inline bool ReadPowerShellLine(const std::string& line, std::vector<std::string>& args, std::string& why)
{
    args.clear();
    size_t i = 0;
    const auto space = [&](size_t at) { return at < line.size() && (line[at] == ' ' || line[at] == '\t'); };
    while (space(i)) ++i;
    const bool call = line.compare(i, 2, "& ") == 0;
    if (call) i += 2;
    while (true) {
        while (space(i)) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (const size_t open = PowerShellQuoteAt(line, i)) {
            if (args.empty() && !call) return why = "a quoted first word without '& '", false;
            i += open;
            while (true) {
                if (i >= line.size()) return why = "a quoted string not closed", false;
                const size_t quote = PowerShellQuoteAt(line, i);
                if (!quote) {
                    word += line[i++];
                    continue;
                }
                const size_t second = PowerShellQuoteAt(line, i + quote);
                if (!second) {
                    i += quote;
                    break;
                }
                word += line.substr(i + quote, second);  // two in a row: the second
                i += quote + second;
            }
            if (i < line.size() && !space(i))
                return why = "something right after a quoted string: '" + line.substr(i, 8) + "'", false;
        } else {
            const auto letter = [&](size_t at) {
                return at < line.size() && ((line[at] >= 'a' && line[at] <= 'z') || (line[at] >= 'A' && line[at] <= 'Z'));
            };
            if (!letter(i) && !((line[i] == '-' || line[i] == '+') && letter(i + 1)))
                return why = "a bare word that does not start with a letter at " + std::to_string(i), false;
            while (i < line.size() && !space(i)) {
                if (!PlainInPowerShell(line[i]))
                    return why = std::string("'") + line[i] + "' outside quotes at " + std::to_string(i), false;
                word += line[i++];
            }
        }
        args.push_back(word);
    }
    if (args.empty()) return why = "no command", false;
    return true;
}

}  // namespace testing
}  // namespace moviehost
