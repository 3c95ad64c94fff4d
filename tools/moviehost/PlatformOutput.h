// Where the platform's own libraries print in a player process.
#pragma once

#include <windows.h>

#include <string>

namespace moviehost {

// Under Wine on Linux, the platform's Linux libraries (GStreamer, the C
// library, LLVM's code generator) print to the Linux standard error the
// process was started with, which Wine leaves the parent's, not to the
// standard handles the process was given (Wine gives a new process /dev/null
// for a standard handle that is a pipe); so the words that name a known fault
// of the platform, when one ends a player, reached a terminal and not the
// parent that judges the player. A player sends them to a file of its own
// instead (PlatformOutputFile of its process id), which outlives its death,
// and its parent reads that file with the rest of what the player printed.
// Returns whether it did; elsewhere (Windows, Wine on another system) it
// changes nothing.
bool PlatformPrintsToItsFile();

// The file the platform's printing of the process `processId` goes to: in
// the temporary folder, named for the process.
std::wstring PlatformOutputFile(DWORD processId);

// What the platform printed in the process `processId`, at most `most` bytes
// of its end; the file is removed. Empty when there is none.
std::string TakePlatformOutput(DWORD processId, size_t most);

// The test build's: writes `line` to the Linux standard error as the
// platform's libraries do (Linux's write(2, ...)), below Windows' handles.
// False where there is no Wine on Linux.
bool PrintAsThePlatform(const std::string& line);

}  // namespace moviehost
