// moviehost: a host program that plays movies through the movie module the
// way a game host does, and tells the person running it what happened.
//
//   moviehost [play] [--screenshot FILE.png] [--timeout S] [--] [FILE]
//   moviehost check [--screenshot DIR] [--report DIR] [--json] [--quick]
//                   [--junit FILE] [--csv FILE] [--game-dir DIR] [--timeout S] [--jobs N] [--] FILE...
//   moviehost list [--json] [--] [FILE]
//   moviehost report --out DIR [--junit FILE] [--csv FILE] [--] FILE.jsonl...
//
// main dispatches: the commands' work is in CheckRun (check and play),
// PlayerSide (the player processes check starts), ListCommand and
// ReportCommand.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Batch.h"
#include "CheckOptions.h"
#include "CheckRun.h"
#include "ListCommand.h"
#include "PlayerSide.h"
#include "ReportCommand.h"
#include "Text.h"

using namespace moviehost;

namespace {

const char kUsage[] =
    "usage: moviehost [play] [--screenshot FILE.png] [--timeout S] [--] [FILE]\n"
    "       moviehost check [--screenshot DIR] [--report DIR] [--json] [--quick]\n"
    "                       [--junit FILE] [--csv FILE]\n"
    "                       [--game-dir DIR] [--timeout S] [--jobs N] [--] FILE...\n"
    "       moviehost list [--json] [--] [FILE]\n"
    "       moviehost report --out DIR [--junit FILE] [--csv FILE] [--] FILE.jsonl...\n"
    "       moviehost --version\n"
    "\n"
    "Plays movie files through Movie.dll exactly as a game host does (GetcMovieView,\n"
    "Create, SetMovie, Play, Draw on each paint request, IsPlaying polled, Stop) in a\n"
    "1024x768 window, and says of each: \"plays\", \"partial\" (it plays, but a player\n"
    "would see a fault: part of the 800x600 rectangle without picture, the video in\n"
    "another window, an end well before the length, a sound stream that cannot be\n"
    "decoded) or \"does not play\", with the reasons. play (the same as no command)\n"
    "checks one movie so, in the window for the person watching; without FILE it\n"
    "plays the sample movie made by the build.\n"
    "\n"
    "  --screenshot   one movie: a PNG contact sheet of it; check: a folder for one\n"
    "                 sheet a file (frames over the movie's length, each with its time,\n"
    "                 the 800x600 rectangle outlined)\n"
    "  --report DIR   writes DIR\\index.html, a row and a contact sheet a file, for a browser\n"
    "  --json         one JSON object a file, a line each, on standard output\n"
    "  --junit FILE   check: writes FILE as JUnit XML, a test case a file, for CI\n"
    "  --csv FILE     check: writes FILE as CSV, a row a file\n"
    "  --quick        judges from the graph and the first frames, without playing to\n"
    "                 the end (the end check is left out)\n"
    "  --game-dir DIR the files are relative to DIR, as the game passes them; the\n"
    "                 path checks apply to those relative paths\n"
    "  --timeout S    waits at most S seconds for a movie's end\n"
    "  --jobs N       check: N files at once (1 to 64, default 1), each in a player\n"
    "                 and a window of its own, side by side from the desktop's top\n"
    "                 left corner, none over another. A desktop too small for N\n"
    "                 windows gets as many as it holds, and the check says so:\n"
    "                 the verdicts do not depend on N, only the time taken does.\n"
    "                 Output comes in the order of the files, whatever order they\n"
    "                 finish in. The check reads each window's picture off the\n"
    "                 screen: while it runs keep every other window off those\n"
    "                 windows, do not move or minimise them, and let nothing come\n"
    "                 on top of them (notifications, a screen saver, the lock screen)\n"
    "  --             ends the options: every argument after it is a file, even\n"
    "                 one that begins with -\n"
    "  --version      prints moviehost's version\n"
    "\n"
    "list reads a background list file (by default client_config\\permovie.ini of the\n"
    "current folder) with the module's own reading code and prints the entries a\n"
    "background set would load, with their line numbers, where and why reading stops,\n"
    "and what is probably a mistake; --json prints it as one JSON object. Its exit\n"
    "status is 1 when the file would not load as written.\n"
    "\n"
    "report builds one report (DIR\\index.html and the contact sheets) from the\n"
    "JSON lines of several check --json runs; moviehost report --help says more.\n"
    "\n"
    "The exit status is 1 when a file would not play or entries would be ignored,\n"
    "2 for a usage error.\n";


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

bool ParseArguments(const std::vector<std::string>& args, Options& options, std::string& error)
{
    size_t i = 1;
    if (i < args.size() && args[i] == "check") {
        options.check = true;
        ++i;
    } else if (i < args.size() && args[i] == "play") {
        ++i;
    }
    bool filesOnly = false;
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty()) {
            error = "an empty argument is neither an option nor a file";
            return false;
        }
        if (filesOnly || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            error.clear();
            return false;
        } else if (arg == "--version") {
            options.version = true;
            return true;
        } else if (arg == "--json" || arg == "--quick") {
            if (!options.check) {
                error = arg + " belongs to 'moviehost check'";
                return false;
            }
            (arg == "--json" ? options.json : options.quick) = true;
        } else if (arg == "--screenshot" || arg == "--timeout" || arg == "--report" || arg == "--game-dir" ||
                   arg == "--jobs" || arg == "--junit" || arg == "--csv") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg + " needs a value";
                return false;
            }
            if (!options.check && (arg == "--report" || arg == "--game-dir" || arg == "--jobs" || arg == "--junit" ||
                                   arg == "--csv")) {
                error = arg + " belongs to 'moviehost check'";
                return false;
            }
            const std::string& value = args[++i];
            if (arg == "--screenshot") {
                options.screenshot = value;
            } else if (arg == "--report") {
                options.report = value;
            } else if (arg == "--game-dir") {
                options.gameDir = value;
            } else if (arg == "--junit" || arg == "--csv") {
                (arg == "--junit" ? options.junit : options.csv) = value;
            } else if (arg == "--jobs") {
                if (!ParseJobs(value, options.jobs)) {
                    error = Format("--jobs needs a whole number of files at once, from 1 to %d, not '", kJobsMax) +
                            value + "'";
                    return false;
                }
            } else {
                char* end = nullptr;
                options.timeout = std::strtod(value.c_str(), &end);
                if (!end || *end || !(options.timeout > 0)) {
                    error = "--timeout needs a number of seconds, not '" + value + "'";
                    return false;
                }
            }
        } else {
            error = "unknown option " + arg + "; put -- before file names that begin with -";
            return false;
        }
    }
    if (options.check && options.files.empty()) {
        error = "check needs at least one movie file";
        return false;
    }
    if (!options.check && options.files.size() > 1) {
        error = "give one movie to play, or use 'moviehost check FILE...'";
        return false;
    }
    if (options.files.empty()) options.files.push_back(SampleMovie());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return moviehost::RunList(argc - 2, argv + 2, kUsage);
    if (argc >= 2 && std::strcmp(argv[1], "report") == 0) {
        const std::vector<std::string> args = CommandLineArguments();
        return moviehost::RunReport(std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0 && std::strcmp(argv[2], "--child") == 0) return RunChild();
    if (IsTestSleeper()) Sleep(INFINITE);  // a grandchild that a hung player of the test build left behind

    Options options;
    std::string error;
    if (!ParseArguments(CommandLineArguments(), options, error)) {
        if (error.empty()) {
            Out(kUsage);
            return 0;
        }
        // a line that says what is wrong, and where the help is, rather
        // than the whole help in front of it
        Err("moviehost: " + error + "\nmoviehost --help lists the commands and options\n");
        return 2;
    }
    if (options.version) {
        Out("moviehost " MOVIEHOST_VERSION "\n");
        return 0;
    }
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
