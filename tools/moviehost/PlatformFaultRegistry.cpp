/*
 * Reads a text table of known platform faults into PlatformFault records and finds the one that
 * fits a release and a piece of output. ReadPlatformFaults fills the last record line by line and
 * checks it as a whole when the next fault begins or the table ends. PlatformFaults does this once
 * for the built-in table, and the lookups by name or by text scan its result in table order. A
 * signature is a regular expression matched within single lines; the same matching tests each
 * signature against its own sample while the table is read.
 */
#include "PlatformFaultRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>

#include "PlatformFaultTable.h"

namespace moviehost {

namespace {

// A text shorter than start compares unequal, so no length check is needed.
bool StartsWith(const std::string& text, const std::string& start) { return text.compare(0, start.size(), start) == 0; }

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        const size_t end = text.find(' ', at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        // Behind the last word this is npos, and a search from there finds nothing, which ends the
        // loop.
        at = end;
    }
    return out;
}

// A field's line: indented, a word, spaces, the value to the line's end.
bool Field(const std::string& line, std::string& key, std::string& value)
{
    // For "  codes  101 102" the key is "codes" and the value "101 102". Spaces inside and behind
    // the value stay, which matters in a signature. A key alone gives an empty value and still
    // returns true; the caller refuses it with a message of its own.
    const size_t start = line.find_first_not_of(' ');
    if (start == 0 || start == std::string::npos) return false;
    const size_t space = line.find(' ', start);
    key = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
    const size_t from = space == std::string::npos ? std::string::npos : line.find_first_not_of(' ', space);
    value = from == std::string::npos ? std::string() : line.substr(from);
    return true;
}

// Checks what can only be known once all fields are in, since they may come in any order. Kind and
// codes may be left out; signature and sample come together or not at all.
bool Finished(const PlatformFault& f, std::string& why)
{
    if (f.releases.empty()) why = "no releases";
    else if (f.words.empty()) why = "no words";
    else if (f.signature.empty() != f.sample.empty()) why = "a signature needs a sample, and a sample a signature";
    else if (!f.signature.empty() && !SignatureIn(f, f.sample)) why = "its signature does not find its own sample";
    else return true;
    return false;
}

}  // namespace

// The words are those that ReadPlatformFaults accepts for "kind"; a new kind has to be added in
// both places.
const char* KindWord(PlatformFault::Kind kind)
{
    switch (kind) {
    case PlatformFault::Kind::kSteady: return "steady";
    case PlatformFault::Kind::kSomeRuns: return "some-runs";
    case PlatformFault::Kind::kFlake: return "flake";
    }
    return "?";
}

// On failure, error names the line and faults keeps what was read up to there, so the result is of
// use only when this returns true. An empty table is no error.
bool ReadPlatformFaults(const std::string& table, std::vector<PlatformFault>& faults, std::string& error)
{
    faults.clear();
    std::vector<bool> seen;  // fields given, by their place in `keys`
    // The last of these, "words", is handled by the final else below: a new key needs a branch of
    // its own before it, or its value would be stored as the words.
    static const char* const keys[] = {"releases", "kind", "codes", "signature", "sample", "words"};
    size_t number = 0, at = 0;
    auto fail = [&](const std::string& why) {
        error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    auto close = [&]() {
        std::string why;
        if (!faults.empty() && !Finished(faults.back(), why)) return fail("fault " + faults.back().name + ": " + why);
        return true;
    };
    while (at <= table.size()) {
        size_t end = table.find('\n', at);
        if (end == std::string::npos) end = table.size();
        std::string line = table.substr(at, end - at);
        at = end + 1;
        ++number;
        // Lets a table with "\r\n" line ends read like one with "\n".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Refused anywhere in a line, comments and values included, because Words and Field split
        // at spaces only.
        if (line.find('\t') != std::string::npos) return fail("a tab: fields are indented with spaces");
        // A # starts a comment only in the first column; an indented one is taken for a field's
        // key.
        if (line.find_first_not_of(' ') == std::string::npos || line[0] == '#') continue;
        if (StartsWith(line, "fault ")) {
            // Has to come before the push_back below, as the check looks at the last record.
            if (!close()) return false;
            const std::vector<std::string> name = Words(line.substr(6));
            if (name.size() != 1) return fail("a fault has one name, without spaces");
            for (const PlatformFault& f : faults)
                if (f.name == name[0]) return fail("the fault " + name[0] + " a second time");
            faults.push_back(PlatformFault{});
            faults.back().name = name[0];
            // Each fault may give each field once, so the marks start afresh here.
            seen.assign(sizeof keys / sizeof *keys, false);
            continue;
        }
        std::string key, value;
        if (!Field(line, key, value)) return fail("neither a fault's name nor one of its fields: " + line);
        if (faults.empty()) return fail("a field before any fault: " + key);
        size_t k = 0;
        while (k < seen.size() && key != keys[k]) ++k;
        if (k == seen.size()) return fail("no field " + key);
        if (seen[k]) return fail("the field " + key + " a second time");
        seen[k] = true;
        if (value.empty()) return fail("the field " + key + " without a value");
        PlatformFault& f = faults.back();
        if (key == "releases") {
            f.releases = Words(value);
            // "wine-*" passes as well, since it begins with "wine-"; MeasuredOn takes it for every
            // Wine release.
            for (const std::string& r : f.releases)
                if (!StartsWith(r, "wine-") && r != "windows") return fail("a release neither wine-VERSION nor windows: " + r);
        } else if (key == "kind") {
            if (value == "steady") f.kind = PlatformFault::Kind::kSteady;
            else if (value == "some-runs") f.kind = PlatformFault::Kind::kSomeRuns;
            else if (value == "flake") f.kind = PlatformFault::Kind::kFlake;
            else return fail("no kind " + value + " (steady, some-runs or flake)");
        } else if (key == "codes") {
            for (const std::string& c : Words(value)) {
                char* rest = nullptr;
                const long code = std::strtol(c.c_str(), &rest, 10);
                // Anything behind the digits is refused, as in "404x", and so is a number outside
                // the three-digit range; one too big for a long comes back as the largest long and
                // fails there too.
                if (*rest != '\0' || code < 100 || code > 999) return fail("not a reason code: " + c);
                f.codes.push_back(static_cast<int>(code));
            }
        } else if (key == "signature") {
            try {
                // Built only to see whether it compiles; SignatureAt builds it again from the
                // string, and for a fault that was read here it will not meet a malformed
                // expression.
                std::regex check(value, std::regex::ECMAScript);
            } catch (const std::regex_error&) {
                return fail("the signature does not read as a regular expression: " + value);
            }
            f.signature = value;
        } else if (key == "sample") {
            f.sample = value;
        } else {
            f.words = value;
        }
    }
    --number;
    return close();
}

const std::vector<PlatformFault>& PlatformFaults()
{
    // Filled on the first call and not changed afterwards, so the pointers the lookups return into
    // it stay valid while the program runs.
    static const std::vector<PlatformFault> faults = [] {
        std::vector<PlatformFault> read;
        std::string error;
        if (!ReadPlatformFaults(kPlatformFaultTable, read, error)) {
            // the table is the build's: a table that does not read never ships
            std::fprintf(stderr, "moviehost: the table of known platform faults built into this program does not "
                                 "read: %s\n", error.c_str());
            std::abort();
        }
        return read;
    }();
    return faults;
}

const PlatformFault* FindPlatformFault(const std::string& name)
{
    for (const PlatformFault& f : PlatformFaults())
        if (f.name == name) return &f;
    return nullptr;
}

bool MeasuredOn(const PlatformFault& fault, const std::string& release)
{
    for (const std::string& r : fault.releases) {
        if (r == "wine-*" && StartsWith(release, "wine-")) return true;
        // A listed release covers its point releases: "wine-10" fits "wine-10" and "wine-10.3".
        // The dot is required so that "wine-1" does not fit "wine-10.3".
        if (release == r || (StartsWith(release, r) && release[r.size()] == '.')) return true;
    }
    return false;
}

size_t SignatureAt(const PlatformFault& fault, const std::string& line)
{
    if (fault.signature.empty()) return std::string::npos;
    const std::regex signature(fault.signature, std::regex::ECMAScript);
    // Without a newline find gives npos, and the smaller value is then the line's length.
    const auto end = line.begin() + std::min(line.find('\n'), line.size());
    std::smatch found;
    if (!std::regex_search(line.cbegin(), std::string::const_iterator(end), found, signature)) return std::string::npos;
    // Counted from where the search began, so this is the match's offset in line.
    return static_cast<size_t>(found.position(0));
}

bool SignatureIn(const PlatformFault& fault, const std::string& text)
{
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        // Handing over one line at a time keeps a match from spanning two lines and lets ^ and $
        // stand for the line's ends.
        if (SignatureAt(fault, text.substr(at, end - at)) != std::string::npos) return true;
        at = end + 1;
    }
    return false;
}

// The first fit in table order wins, so a fault with a narrow signature has to stand before a
// broader one for the same release. A fault without a signature is never found here, only by its
// name.
const PlatformFault* PlatformFaultIn(const std::string& release, const std::string& text)
{
    for (const PlatformFault& f : PlatformFaults())
        if (MeasuredOn(f, release) && SignatureIn(f, text)) return &f;
    return nullptr;
}

}  // namespace moviehost
