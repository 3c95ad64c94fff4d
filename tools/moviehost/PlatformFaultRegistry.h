// The known faults of the platform, as platform-faults.txt beside this file
// holds them: one table for moviehost, which names a fault when a player dies
// of it, and for the tests, which mark the checks that meet one. The table is
// built into the program; nothing is read at run time.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

struct PlatformFault {
    enum class Kind {
        kSteady,    // it shows in every run
        kSomeRuns,  // measured to show in some runs only
        kFlake,     // some runs only, and a test program that meets it is run once more
    };
    std::string name;                   // "wine10-video-meta": the notes' section, the marks' name
    std::vector<std::string> releases;  // "wine-10.0", or "wine-*" for every Wine
    Kind kind = Kind::kSteady;
    std::vector<int> codes;             // moviehost's reason codes that name it
    std::string signature;              // a regular expression found in a line it prints; may be empty
    std::string sample;                 // a line it printed when it struck
    std::string words;                  // for people: what the platform does

    bool someRunsOnly() const { return kind != Kind::kSteady; }
};

// Every fault of the table, in its order. A table that does not read is a
// fault of the build, and the first call ends the program saying where.
const std::vector<PlatformFault>& PlatformFaults();

// The fault of that name, or nullptr.
const PlatformFault* FindPlatformFault(const std::string& name);

// Whether the fault was measured on the platform release `release` names
// ("wine-10.0", "wine-8.0.2"): one of its releases, or a point release of one.
bool MeasuredOn(const PlatformFault& fault, const std::string& release);

// Whether the fault's signature is found in `text` (within one of its lines).
// A fault without a signature is never found.
bool SignatureIn(const PlatformFault& fault, const std::string& text);

// Where in the one line `line` the fault's signature begins, or npos.
size_t SignatureAt(const PlatformFault& fault, const std::string& line);

// The first fault measured on `release` whose signature is in `text`, or
// nullptr: what a printing says of the platform it was printed on.
const PlatformFault* PlatformFaultIn(const std::string& release, const std::string& text);

// Reads a table in the form of platform-faults.txt. On a line that does not
// read, returns false with the line's number and what is wrong in `error`.
bool ReadPlatformFaults(const std::string& table, std::vector<PlatformFault>& faults, std::string& error);

const char* KindWord(PlatformFault::Kind kind);  // "steady", "some-runs", "flake"

}  // namespace moviehost
