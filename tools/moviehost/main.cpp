// moviehost: a host program that plays movies through the movie module the
// way a game host does, and tells the person running it what happened.
//
// Its commands and options are those of the table in cli/Commands.cpp;
// moviehost --help lists them. main dispatches: the commands' work is in
// CheckRun (check and play), PlayerSide (the player processes check starts),
// ListCommand and ReportCommand.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Batch.h"
#include "CheckRun.h"
#include "ListCommand.h"
#include "PlayerSide.h"
#include "ReportCommand.h"
#include "Text.h"
#include "cli/Commands.h"

using namespace moviehost;

namespace {

std::string SampleMovie()
{
    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::string dir = Utf8(exe);
    dir = dir.substr(0, dir.find_last_of("\\/"));  // bin
    dir = dir.substr(0, dir.find_last_of("\\/"));
    return dir + "\\media\\sample.mp4";
}

// A folder given on the command line, as a full path: the checks may change
// the current folder to the game's.
bool PrepareFolder(const std::string& given, const char* what, std::wstring& full, std::string& error)
{
    const std::wstring wide = Wide(given);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectoryW(wide.c_str(), nullptr)) {
        error = Format("cannot make the %s folder %s", what, given.c_str());
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = Format("the %s folder %s is a file", what, given.c_str());
        return false;
    }
    wchar_t buffer[32768];
    const DWORD n = GetFullPathNameW(wide.c_str(), 32768, buffer, nullptr);
    full = n > 0 && n < 32768 ? std::wstring(buffer, n) : wide;
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    return true;
}

std::vector<std::string> Expand(const std::string& file)
{
    if (file.find_first_of("*?") == std::string::npos) return {file};
    const std::wstring pattern = Wide(file);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {file};  // no match: said of the name as given
    const size_t slash = file.find_last_of("\\/");
    const std::string dir = slash == std::string::npos ? "" : file.substr(0, slash + 1);
    std::vector<std::string> names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(Utf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    std::vector<std::string> matches;
    for (const std::string& name : names) matches.push_back(dir + name);
    return matches.empty() ? std::vector<std::string>{file} : matches;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "list") == 0 || std::strcmp(argv[1], "report") == 0)) {
        const std::vector<std::string> args = CommandLineArguments();
        const std::vector<std::string> rest(args.begin() + std::min<size_t>(2, args.size()), args.end());
        return std::strcmp(argv[1], "list") == 0 ? moviehost::RunList(rest) : moviehost::RunReport(rest);
    }
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0 && std::strcmp(argv[2], "--child") == 0) return RunChild();
    if (IsTestSleeper()) Sleep(INFINITE);  // a grandchild that a hung player of the test build left behind

    CheckOptions options;
    std::string error;
    const std::vector<std::string> args = CommandLineArguments();
    switch (ParsePlayOrCheck(std::vector<std::string>(args.begin() + std::min<size_t>(1, args.size()), args.end()),
                             options, error)) {
    case Parsed::kRun:
        break;
    case Parsed::kShow:
        Out(error);
        return 0;
    case Parsed::kVersion:
        Out("moviehost " MOVIEHOST_VERSION "\n");
        return 0;
    case Parsed::kError:
        // a line that says what is wrong, and where the help is, rather
        // than the whole help in front of it
        Err(error);
        return 2;
    }
    if (options.files.empty()) options.files.push_back(SampleMovie());
    std::wstring shotDir, reportDir;
    if (options.check && !options.screenshot.empty() && !PrepareFolder(options.screenshot, "screenshot", shotDir, error)) {
        Err("moviehost: " + error + "\n");
        return 2;
    }
    if (!options.report.empty() && !PrepareFolder(options.report, "report", reportDir, error)) {
        Err("moviehost: " + error + "\n");
        return 2;
    }
    std::wstring singleShot;
    if (!options.check && !options.screenshot.empty()) {
        wchar_t buffer[32768];
        const std::wstring wide = Wide(options.screenshot);
        const DWORD n = GetFullPathNameW(wide.c_str(), 32768, buffer, nullptr);
        singleShot = n > 0 && n < 32768 ? std::wstring(buffer, n) : wide;
    }
    if (!options.gameDir.empty() && !SetCurrentDirectoryW(Wide(options.gameDir).c_str())) {
        Err("moviehost: cannot use the game folder " + options.gameDir + ": it does not exist\n");
        return 2;
    }

    // Windows' command interpreter hands "movies\*.avi" over as it is: expand
    // it the way a Linux shell would have, in name order, in the game's folder
    // when there is one
    std::vector<std::string> files;
    for (const std::string& file : options.files) {
        const std::vector<std::string> matches = Expand(file);
        files.insert(files.end(), matches.begin(), matches.end());
    }
    options.files = files;

    return CheckFiles(options, shotDir, reportDir, singleShot);
}
