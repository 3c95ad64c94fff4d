#include "WindowsNames.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace moviehost {

namespace {

// A control character in words a person reads: the two that are typed, the
// rest by number.
std::string ControlWords(unsigned char c)
{
    if (c == '\t') return "a tab";
    if (c == '\n') return "a line break";
    if (c == '\r') return "a carriage return";
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "the control character U+%04X", c);
    return buffer;
}

// The device a name stands for, whatever its extension ("con.mp4" is CON),
// or empty. Windows compares them without case and drops trailing spaces
// before the extension ("NUL .txt").
std::string Device(const std::string& name)
{
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::string upper;
    for (char c : base) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == device) return upper;
    if (upper.size() == 4 && (upper.compare(0, 3, "COM") == 0 || upper.compare(0, 3, "LPT") == 0) && upper[3] >= '1' &&
        upper[3] <= '9')
        return upper;
    return "";
}

}  // namespace

NameFault WindowsNameFault(const std::string& path)
{
    NameFault fault;
    size_t at = 0;
    bool literal = false;
    // "\\?\" and "\\.\" hand names to the file system as written
    if (path.compare(0, 4, "\\\\?\\") == 0 || path.compare(0, 4, "\\\\.\\") == 0) {
        at = 4;
        literal = true;
    }
    // a drive: its colon is the only one a path may have
    if (path.size() >= at + 2 && std::isalpha(static_cast<unsigned char>(path[at])) && path[at + 1] == ':') at += 2;
    std::vector<std::string> names;
    std::string current;
    for (size_t i = at; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '\\' || path[i] == '/') {
            if (!current.empty()) names.push_back(current);
            current.clear();
        } else {
            current += path[i];
        }
    }
    // a UNC path's server and share are no file's names
    const size_t first = !literal && path.compare(0, 2, "\\\\") == 0 ? 2 : 0;
    for (size_t n = first; n < names.size(); ++n) {
        const std::string& name = names[n];
        if (name == "." || name == "..") continue;
        fault.name = name;
        for (char ch : name) {
            const unsigned char c = static_cast<unsigned char>(ch);
            if (c < 0x20) {
                fault.kind = NameFault::Kind::kCharacter;
                fault.what = ControlWords(c);
                return fault;
            }
            for (char bad : {'<', '>', ':', '"', '|', '?', '*'})
                if (ch == bad) {
                    fault.kind = NameFault::Kind::kCharacter;
                    fault.what = std::string("'") + bad + "'";
                    return fault;
                }
        }
        if (literal) continue;
        const std::string device = Device(name);
        if (!device.empty()) {
            fault.kind = NameFault::Kind::kReserved;
            fault.what = device;
            return fault;
        }
        if (name.back() == '.' || name.back() == ' ') {
            fault.kind = NameFault::Kind::kTrailing;
            fault.what = name.back() == '.' ? "a dot" : "a space";
            fault.meant = name;
            while (!fault.meant.empty() && (fault.meant.back() == '.' || fault.meant.back() == ' ')) fault.meant.pop_back();
            return fault;
        }
    }
    fault.name.clear();
    return fault;
}

}  // namespace moviehost
