// moviehost: a host program that plays movies through the movie module the
// way a game host does, and tells the person running it what happened.
//
//   moviehost [play] [--screenshot FILE.png] [--timeout S] [--] [FILE]
//   moviehost check [--screenshot DIR] [--report DIR] [--json] [--quick]
//                   [--game-dir DIR] [--timeout S] [--jobs N] [--] FILE...
//   moviehost list [--json] [--] [FILE]
//   moviehost report --out DIR [--] FILE.jsonl...
#include <windows.h>
#include <dshow.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BackgroundList.h"
#include "Batch.h"
#include "CheckCommand.h"
#include "ChildProcess.h"
#include "FactsJson.h"
#include "Json.h"
#include "Judge.h"
#include "ListCommand.h"
#include "MovieView.h"
#include "Report.h"
#include "ReportCommand.h"
#include "ReportMerge.h"
#include "Screenshot.h"
#include "SelfCheck.h"
#include "Text.h"
#include "Writer.h"

using namespace moviehost;

namespace {

constexpr int kClientWidth = 1024;  // bigger than the video's rectangle,
constexpr int kClientHeight = 768;  // so that what lies outside it shows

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

cMovieView* g_paintingView = nullptr;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT:
        if (g_paintingView) {
            // Draw opens and closes the paint cycle itself; when it has
            // nothing to draw the request is answered here.
            g_paintingView->Draw();
            ValidateRect(hwnd, nullptr);
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The players' window: its client area 1024x768, its frame as the system
// draws it around that.
const DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;

SIZE FrameSize()
{
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, kWindowStyle, FALSE);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// Milliseconds of the system's clock, which every process reads alike: the
// times a player's window was opened and gone, compared across players.
uint64_t ClockMs()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return ((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
}

uint64_t g_windowOpened = 0;  // when MakeWindow was called

// Its frame's top left corner at x, y.
HWND MakeWindow(int x, int y)
{
    g_windowOpened = ClockMs();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "moviehost";
    RegisterClassA(&wc);
    const SIZE frame = FrameSize();
    HWND hwnd = CreateWindowA("moviehost", "moviehost", kWindowStyle, x, y, frame.cx, frame.cy, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(hwnd);
    return hwnd;
}

// Where the window is on the screen, its frame's, and since when: a child's
// answer carries it, for a parent running several to show that none covered
// another.
nlohmann::json Rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

nlohmann::json WindowJson(HWND hwnd)
{
    RECT r = {};
    if (!GetWindowRect(hwnd, &r)) return nullptr;
    return {{"rect", Rect(r)}, {"opened_ms", g_windowOpened}};
}

struct Options {
    bool check = false;
    std::vector<std::string> files;  // UTF-8, as given
    std::string screenshot;          // a file for one movie, a folder for check
    std::string report;
    std::string junit, csv;  // files
    std::string gameDir;
    bool json = false;
    bool quick = false;
    double timeout = 0.0;  // 0: from the movie's length
    int jobs = 1;
    bool version = false;
};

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

// Sheet names never collide: the movie's own name, for people, and a hash of
// its full path, for two intro.avi in different folders. ASCII only, so that
// the report refers to them without escaping.
std::string SheetName(const std::string& file)
{
    const std::wstring wide = Wide(file);
    wchar_t buffer[32768];
    const DWORD n = GetFullPathNameW(wide.c_str(), 32768, buffer, nullptr);
    std::wstring full = n > 0 && n < 32768 ? std::wstring(buffer, n) : wide;
    CharLowerBuffW(&full[0], static_cast<DWORD>(full.size()));
    uint32_t hash = 2166136261u;  // FNV-1a
    for (wchar_t c : full) {
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    const size_t slash = file.find_last_of("\\/");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string safe;
    for (unsigned char c : base)
        safe += (std::isalnum(c) || c == '-' || c == '_' || c == '.') && c < 0x80 ? static_cast<char>(c) : '_';
    if (safe.size() > 60) safe.resize(60);
    return safe + Format("-%08x.png", hash);
}


// ---- Each file in a child process of its own ----
//
// The parent starts `moviehost check --child ... -- FILE` for each file, as
// many at once as --jobs says, each with its window in a slot of its own,
// shows the progress of the file whose turn it is to be written, and writes
// the answers in the order of the files; a child that dies or does not
// answer in time gives its file "does not play" with the cause, and the batch
// goes on with the next file.

#ifdef MOVIEHOST_TEST_FAULTS
// The test build's (moviehost-faults.exe, never installed):
// MOVIEHOST_TEST_CHILD_FAULT=crash:NAME,hang:NAME... makes the child checking
// a file of that name crash, or hang with a grandchild of its own, while its
// movie plays; "sleep" is that grandchild.
std::string TestFault()
{
    const char* fault = std::getenv("MOVIEHOST_TEST_CHILD_FAULT");
    return fault ? fault : "";
}

void MeetTestFault(const std::string& file)
{
    const size_t slash = file.find_last_of("\\/");
    const std::string name = file.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string faults = "," + TestFault() + ",";
    std::string kind;
    for (const char* k : {"crash", "hang"})
        if (faults.find(std::string(",") + k + ":" + name + ",") != std::string::npos) kind = k;
    if (kind == "crash") {
        // what a dying player leaves: half a line, and half an answer
        Out("some words of a player going down \x01\xff\xfe\n");
        Out(std::string(kChildLinePrefix) + "result {\"file\":\"x\",\"verd");
        *static_cast<volatile int*>(nullptr) = 1;
    } else if (kind == "hang") {
        wchar_t exe[32768];
        const DWORD n = GetModuleFileNameW(nullptr, exe, 32768);
        std::wstring command = L"\"" + std::wstring(exe, n) + L"\"";
        SetEnvironmentVariableW(L"MOVIEHOST_TEST_CHILD_FAULT", L"sleep");
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info;
        if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
        Sleep(INFINITE);
    }
}
#else
void MeetTestFault(const std::string&) {}
#endif

// What a child answers: what it saw of its file, and of its window.
std::string AnswerLine(const Facts& facts, const std::string& sheetShown, bool sheetInReport, bool windowClosed,
                       const nlohmann::json& window)
{
    const nlohmann::json answer = {{"facts", FactsToJson(facts)},
                                   {"sheet_shown", sheetShown},
                                   {"sheet_in_report", sheetInReport},
                                   {"window_closed", windowClosed},
                                   {"window", window}};
    return std::string(kChildLinePrefix) + "result " + JsonText(answer) + "\n";
}

bool Flag(const nlohmann::json& answer, const char* key)
{
    const auto v = answer.find(key);
    return v != answer.end() && v->is_boolean() && v->get<bool>();
}

std::string Text(const nlohmann::json& answer, const char* key)
{
    const auto v = answer.find(key);
    return v != answer.end() && v->is_string() ? v->get<std::string>() : std::string();
}

// The child: one file, as the parent asked for it, and its answer.
int RunChild()
{
    const std::vector<std::string> args = CommandLineArguments();
    CheckSettings settings;
    std::vector<std::wstring> sheets;
    std::wstring reportSheet, folder;
    std::string file;
    bool selfCheck = false, wait = false;
    int x = 0, y = 0;  // where its window goes
    for (size_t i = 3; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool value = i + 1 < args.size();
        if (arg == "--quick") {
            settings.quick = true;
        } else if (arg == "--index" && value) {
            settings.index = std::atoi(args[++i].c_str());
        } else if (arg == "--count" && value) {
            settings.count = std::atoi(args[++i].c_str());
        } else if (arg == "--timeout" && value) {
            settings.timeout = std::strtod(args[++i].c_str(), nullptr);
        } else if (arg == "--sheet" && value) {
            sheets.push_back(Wide(args[++i]));
        } else if (arg == "--report-sheet" && value) {
            reportSheet = Wide(args[++i]);
        } else if (arg == "--folder" && value) {
            folder = Wide(args[++i]);
        } else if (arg == "--self-check") {
            selfCheck = true;
        } else if (arg == "--at" && value) {
            std::sscanf(args[++i].c_str(), "%d,%d", &x, &y);
        } else if (arg == "--wait") {
            wait = true;
        } else if (arg == "--" && value) {
            file = args[++i];
        }
    }
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    if (selfCheck) {
        HWND hwnd = MakeWindow(x, y);
        Pump(hwnd, 100);
        const nlohmann::json window = WindowJson(hwnd);
        cMovieView* view = GetcMovieView();
        g_paintingView = view;
        const PlatformFacts found = CheckPlatform(hwnd, view);
        g_paintingView = nullptr;
        const nlohmann::json answer = {{"platform", PlatformToJson(found)}, {"window", window}};
        Out(std::string(kChildLinePrefix) + "result " + JsonText(answer) + "\n");
        // its window is left to the process's end, as a file's player's:
        // the first file's window waits for it to go, and destroying it
        // takes Wine 2 s
        return 0;
    }
    if (file.empty()) {
        Err("moviehost: check --child is moviehost's own: it needs -- FILE\n");
        return 2;
    }
    cMovieView* view = GetcMovieView();  // gives this thread COM, too
    if (wait) {
        // ready ahead of its turn: the graph's libraries loaded, then the word
        IGraphBuilder* graph = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                       reinterpret_cast<void**>(&graph))))
            graph->Release();
        std::string line;
        char c = 0;
        DWORD got = 0;
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        while (ReadFile(input, &c, 1, &got, nullptr) && got == 1 && c != '\n') line += c;
        if (line.compare(0, 3, "go ") != 0) return 0;  // the parent needs it no more
        nlohmann::json v;
        if (ParseJsonText(line.substr(3), v) && v.is_object()) {
            const auto at = v.find("at");
            if (at != v.end() && at->is_array() && at->size() == 2 && (*at)[0].is_number_integer() &&
                (*at)[1].is_number_integer()) {
                x = (*at)[0].get<int>();
                y = (*at)[1].get<int>();
            }
        }
    }
    settings.progress = false;  // the parent shows it, from these lines
    settings.onProgress = [&file](double position, double length) {
        Out(std::string(kChildLinePrefix) + Format("progress %.3f %.3f\n", position, length));
        MeetTestFault(file);
    };

    HWND hwnd = MakeWindow(x, y);
    Pump(hwnd, 100);
    nlohmann::json window = WindowJson(hwnd);
    g_paintingView = view;
    CheckResult result = CheckMovie(hwnd, view, file, settings);
    g_paintingView = nullptr;
    if (!window.is_null()) {
        // the platform's renderer windows beside it: where the platform put
        // them, where they were kept
        nlohmann::json others = nlohmann::json::array();
        for (const CheckResult::OtherWindow& w : result.otherWindows)
            others.push_back({{"placed", Rect(w.placed)}, {"kept", Rect(w.kept)}});
        window["others"] = others;
    }

    // The sheets are drawn here, where the frames are; one that cannot be
    // saved is a fact of the file's, for the check to judge with the rest.
    std::string sheetShown;
    bool inReport = false;
    if (!reportSheet.empty()) sheets.push_back(reportSheet);
    for (const std::wstring& sheet : sheets) {
        if (result.frames.empty()) break;
        std::string why;
        if (SaveContactSheet(result.frames, kVideoRect, file, sheet, why)) {
            if (sheet == reportSheet)
                inReport = true;
            else if (sheetShown.empty())
                sheetShown = Utf8(sheet);
        } else {
            result.facts.sheetsNotSaved.push_back(why);
        }
    }
    if (sheetShown.empty() && inReport) sheetShown = Utf8(reportSheet);
    const bool windowClosed = !IsWindow(hwnd);
    // The window is left as it is: the next file's opens over it, and this
    // process's end takes it away. (Under Wine, moving, hiding or destroying
    // a window that a renderer has drawn in takes 2 s.) Stop has run: nothing
    // is left for the module to release at exit.
    Out(AnswerLine(result.facts, sheetShown, inReport, windowClosed, window));
    return 0;
}

// The progress line the person watching reads, as the child reports it.
class ProgressLine {
public:
    ProgressLine(bool show, bool onErr, int index, int count)
        : show_(show), onErr_(onErr), console_(onErr ? ErrIsConsole() : OutIsConsole()), index_(index), count_(count)
    {
    }
    ~ProgressLine()
    {
        if (shown_) Write("\r                                                            \r");
    }
    void Show(double position, double length)
    {
        if (!show_) return;
        const std::string of = count_ > 1 ? Format(" (file %d of %d)", index_, count_) : "";
        const DWORD now = GetTickCount();
        if (console_) {
            Write(Format("\r  playing:    %s / %s%s   ", Seconds(position).c_str(), Seconds(length).c_str(), of.c_str()));
            shown_ = true;
        } else if (!written_ || now - last_ >= 1000) {
            written_ = true;
            last_ = now;
            Write(Format("  playing:    %s / %s%s\n", Seconds(position).c_str(), Seconds(length).c_str(), of.c_str()));
        }
    }

private:
    void Write(const std::string& text) { onErr_ ? Err(text) : Out(text); }
    const bool show_, onErr_, console_;
    const int index_, count_;
    bool shown_ = false, written_ = false;
    DWORD last_ = 0;
};

// One file in a child: its answer, or the judgement of its end.
struct ChildOutcome {
    FileRow row;
    bool sheetInReport = false;
    bool windowClosed = false;
};

std::string CurrentFolder()
{
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(n, L'\0');
    folder.resize(GetCurrentDirectoryW(n, &folder[0]));
    return Utf8(folder);
}

// Starts the child for one file, ahead of its turn: it gets its process and
// libraries ready and waits for its word (Go) to open its window.
std::unique_ptr<ChildProcess> StartChild(const Options& options, const std::string& file, size_t index, size_t count,
                                         const std::wstring& shotDir, const std::wstring& reportDir,
                                         const std::wstring& singleShot)
{
    std::vector<std::string> args = {"check", "--child", "--wait", "--index", Format("%u", static_cast<unsigned>(index)),
                                     "--count", Format("%u", static_cast<unsigned>(count))};
    if (options.quick) args.push_back("--quick");
    if (options.timeout > 0) args.insert(args.end(), {"--timeout", Format("%.3f", options.timeout)});
    const std::string name = SheetName(file);
    if (!singleShot.empty()) args.insert(args.end(), {"--sheet", Utf8(singleShot)});
    if (!shotDir.empty()) args.insert(args.end(), {"--sheet", Utf8(shotDir + L"\\" + Wide(name))});
    if (!reportDir.empty()) args.insert(args.end(), {"--report-sheet", Utf8(reportDir + L"\\" + Wide(name))});
    // The folder the files are relative to, as an argument: a process cannot
    // start in a folder whose path is longer than MAX_PATH, as a game's may be.
    args.insert(args.end(), {"--folder", CurrentFolder(), "--", file});
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->Start(args, options.timeout);
    return child;
}

// The outcome of a child told to go: its answer, or once it is `over`, the
// judgement of its end; false while neither is known. An answer it could not
// read waits for its end, which says more.
bool OutcomeOf(const Player& child, const std::string& file, const PlatformFacts& platform, bool over,
               ChildOutcome& outcome)
{
    Facts facts;
    std::string why;
    const nlohmann::json& answer = child.answer();
    const auto seen = child.answered() ? answer.find("facts") : answer.end();
    const bool read = child.answered() && seen != answer.end() && FactsFromJson(*seen, facts, why);
    if (!read) {
        if (!over) return false;
        facts = Facts();
        facts.path.file = file;
        facts.process = child.end();
        if (facts.process.end == ProcessFacts::End::kAnswered) facts.process.end = ProcessFacts::End::kExited;
    }
    // judged once, here, knowing what the platform does with every movie
    facts.platform = platform;
    outcome.row = RowOf(file, Judge(facts));
    outcome.row.seen = SeenOf(facts);
    outcome.row.hasSeen = true;
    if (read) {
        outcome.row.sheet = Text(answer, "sheet_shown");
        outcome.sheetInReport = Flag(answer, "sheet_in_report");
        outcome.windowClosed = Flag(answer, "window_closed");
    }
    return true;
}

// The platform's own check, in a child of its own before the files, its
// window at `at`: what comes out wrong with movies this program knows is the
// platform's. The child may still be ending when this returns.
PlatformFacts CheckPlatformInChild(Player& child, const ScreenRect& at)
{
    PlatformFacts platform;
    if (child.Start({"check", "--child", "--self-check", "--at", Format("%d,%d", at.left, at.top)}, 0.0))
        while (!child.Poll(nullptr) && !child.answered()) Sleep(20);
    std::string why;
    const nlohmann::json& answer = child.answer();
    const auto found = child.answered() ? answer.find("platform") : answer.end();
    if (found == answer.end() || !PlatformFromJson(*found, platform, why)) {
        platform = PlatformFacts();
        platform.process = child.end();
        if (platform.process.end == ProcessFacts::End::kAnswered) platform.process.end = ProcessFacts::End::kExited;
    }
    return platform;
}

// The desktop's work area, where the windows go: the screen without the
// taskbar's part of it.
ScreenRect WorkArea()
{
    RECT r;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
        r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ScreenRect area;
    area.left = r.left;
    area.top = r.top;
    area.right = r.right;
    area.bottom = r.bottom;
    return area;
}

// Whether the screen shows a window in `slot`: a small one at its bottom
// right corner, painted and read back off the screen. Under Wine the
// desktop's size is that of the X screen of the first program of the Wine
// session (its prefix's server), and a program on a smaller X screen beside
// it has slots that the desktop holds and its screen does not, which would
// read black.
bool ScreenShows(const ScreenRect& slot)
{
    const int size = 8;
    const COLORREF colour = RGB(0x12, 0x9A, 0x3C);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "moviehost-probe";
    RegisterClassA(&wc);
    const int x = slot.right - size, y = slot.bottom - size;
    HWND probe = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "moviehost-probe", "",
                                 WS_POPUP | WS_VISIBLE, x, y, size, size, nullptr, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
    if (!probe) return false;
    HBRUSH brush = CreateSolidBrush(colour);
    bool shown = false;
    // the window reaches the screen a little after it is made
    for (const DWORD start = GetTickCount(); !shown && GetTickCount() - start < 1000;) {
        Pump(probe, 20);
        HDC dc = GetDC(probe);
        RECT all = {0, 0, size, size};
        FillRect(dc, &all, brush);
        ReleaseDC(probe, dc);
        GdiFlush();
        HDC screen = GetDC(nullptr);
        shown = GetPixel(screen, x + size / 2, y + size / 2) == colour;
        ReleaseDC(nullptr, screen);
    }
    DestroyWindow(probe);
    DeleteObject(brush);
    return shown;
}

#ifdef MOVIEHOST_TEST_FAULTS
// The test build's: MOVIEHOST_TEST_WINDOW_LOG=FILE appends a JSON line a
// player once its process has ended: its file ("" for the platform's check),
// the slot it was given, when it was told to open its window there, its
// window as it read it (frame and opening time, null when it gave no answer),
// when the parent had its outcome and when it saw its process end, by which
// time the window was gone. MOVIEHOST_TEST_ANSWER_LOG=FILE appends a line a
// file: the player's answer, the platform's facts it was judged with and the
// JSON line written of it.
void AppendLine(const char* variable, const std::string& line)
{
    const char* path = std::getenv(variable);
    if (!path) return;
    HANDLE h = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(h);
}

class WindowLog {
public:
    void Write(const std::string& file, const ScreenRect& slot, uint64_t goMs, const Player& child,
               uint64_t outcomeMs) const
    {
        nlohmann::json window = nullptr;
        const nlohmann::json& answer = child.answer();
        if (child.answered() && answer.contains("window") && answer["window"].is_object()) window = answer["window"];
        const nlohmann::json line = {{"file", file},
                                     {"slot", {slot.left, slot.top, slot.right, slot.bottom}},
                                     {"go_ms", goMs},
                                     {"window", window},
                                     {"outcome_ms", outcomeMs},
                                     {"closed_ms", ClockMs()}};
        AppendLine("MOVIEHOST_TEST_WINDOW_LOG", JsonText(line) + "\n");
    }
};

void LogAnswer(const Player& child, const PlatformFacts& platform, const std::string& jsonLine)
{
    if (!child.answered()) return;
    nlohmann::json line;
    if (!ParseJsonText(jsonLine, line)) return;
    AppendLine("MOVIEHOST_TEST_ANSWER_LOG",
               JsonText(nlohmann::json{{"answer", child.answer()}, {"platform", PlatformToJson(platform)}, {"line", line}}) +
                   "\n");
}
#else
class WindowLog {
public:
    void Write(const std::string&, const ScreenRect&, uint64_t, const Player&, uint64_t) const {}
};
void LogAnswer(const Player&, const PlatformFacts&, const std::string&) {}
#endif

// A window of the platform's renderer that a player could not keep within
// its slot lay over the slots beside it: what was read there while it was
// open is not to be trusted, and the check says so (once its process ended).
void SayOtherWindowsOutside(const std::string& file, const ScreenRect& slot, const Player& child)
{
    if (!child.answered()) return;
    const nlohmann::json& answer = child.answer();
    const auto w = answer.find("window");
    if (w == answer.end() || !w->is_object() || !w->contains("others") || !(*w)["others"].is_array()) return;
    for (const nlohmann::json& other : (*w)["others"]) {
        const auto kept = other.find("kept");
        if (kept == other.end() || !kept->is_array() || kept->size() != 4) continue;
        bool numbers = true;
        for (const nlohmann::json& n : *kept) numbers = numbers && n.is_number();
        if (!numbers) continue;
        const double l = (*kept)[0], t = (*kept)[1], r = (*kept)[2], b = (*kept)[3];
        if (l >= slot.left && t >= slot.top && r <= slot.right && b <= slot.bottom) continue;
        Err(Format("moviehost: the platform opened a window of its own renderer for %s at %.0f,%.0f-%.0f,%.0f, "
                   "outside its window's place %d,%d-%d,%d, over those beside it: the files checked beside it "
                   "meanwhile may be judged by its picture; check them again with --jobs 1\n",
                   file.c_str(), l, t, r, b, slot.left, slot.top, slot.right, slot.bottom));
    }
}

// A document a writer writes whole into `path`; `what` ("report") names it
// on the standard output once written, or nothing when empty. A file that
// cannot be written is said, and the check goes on.
Sink FileSink(const std::wstring& path, const std::string& what)
{
    return [path, what](const std::string& text) {
        std::string error;
        if (!WriteUtf8File(path, text, error))
            Err("moviehost: " + error + "\n");
        else if (!what.empty())
            Out(what + ": " + Utf8(path) + "\n");
    };
}

int CheckFiles(const Options& options, const std::wstring& shotDir, const std::wstring& reportDir,
               const std::wstring& singleShot)
{
    const size_t count = options.files.size();
    // A slot a window: side by side, so that no player's window covers
    // another's, which it reads off the screen.
    const ScreenRect area = WorkArea();
    const SIZE frame = FrameSize();
    const SlotPlan plan = PlanSlots(area, frame.cx, frame.cy, options.jobs);
    std::vector<ScreenRect> slots = plan.slots;
    if (slots.size() > 1) {
        std::vector<ScreenRect> shown = {slots[0]};
        for (size_t s = 1; s < slots.size(); ++s)
            if (ScreenShows(slots[s])) shown.push_back(slots[s]);
        if (shown.size() < slots.size())
            Err(Format("moviehost: the desktop is %dx%d, but the screen shows %u of the %u windows side by side that it "
                       "holds (under Wine a desktop has the size of the screen of the first program in its prefix): "
                       "checking %u file%s at a time\n",
                       area.Width(), area.Height(), static_cast<unsigned>(shown.size()),
                       static_cast<unsigned>(slots.size()), static_cast<unsigned>(shown.size()),
                       shown.size() == 1 ? "" : "s"));
        slots = shown;
    }
    if (plan.fit < options.jobs) {
        const std::string holds = plan.fit == 0 ? std::string("holds no whole window")
                                                : Format("holds %d window%s", plan.fit, plan.fit == 1 ? "" : "s");
        Err(Format("moviehost: the desktop's %dx%d %s of %ldx%ld side by side, not the %d asked for (--jobs %d): "
                   "checking %u file%s at a time\n",
                   area.Width(), area.Height(), holds.c_str(), frame.cx, frame.cy, options.jobs, options.jobs,
                   static_cast<unsigned>(slots.size()), slots.size() == 1 ? "" : "s"));
    }
    const WindowLog log;

    // Each file's player is started ahead of its turn, one a slot, so that
    // a process's start (slow under Wine) falls within others' playing, the
    // first ones' within the platform's check. A player waits for its word,
    // and a slot, to open its window; the window stays until its process's
    // end, which the slot waits for (Wine takes 2 s to move, hide or destroy
    // a window that a renderer has drawn in).
    std::vector<std::unique_ptr<ChildProcess>> children(count);
    std::vector<bool> went(count, false), known(count, false);
    std::vector<uint64_t> wentAt(count, 0), knownAt(count, 0);  // for the window log
    const size_t kFree = static_cast<size_t>(-1), kSelf = static_cast<size_t>(-2);
    std::vector<size_t> holder(slots.size(), kFree);  // the file whose window a slot holds
    // the slot whose window is file i's, or slots.size()
    const auto slotOf = [&](size_t i) {
        return static_cast<size_t>(std::find(holder.begin(), holder.end(), i) - holder.begin());
    };
    size_t started = 0, end = count;                  // end: past the last file to check
    const auto startAhead = [&]() {
        size_t waiting = 0;
        for (size_t i = 0; i < started; ++i) waiting += children[i] && !went[i];
        for (; started < end && waiting < slots.size(); ++started, ++waiting)
            children[started] =
                StartChild(options, options.files[started], started + 1, count, shotDir, reportDir, singleShot);
    };
    startAhead();

    std::unique_ptr<ChildProcess> self(new ChildProcess);
    holder[0] = kSelf;
    const uint64_t selfAt = ClockMs();
    const PlatformFacts platform = CheckPlatformInChild(*self, slots[0]);
    const uint64_t platformAt = ClockMs();
    Writers writers;
    const bool talk = !options.json;
    const Sink out = [](const std::string& text) { Out(text); };
    if (talk)
        writers.Add(MakeTextWriter(out, options.check && count > 1));
    else
        writers.Add(MakeJsonLinesWriter(out));
    if (!reportDir.empty()) writers.Add(MakeHtmlWriter(FileSink(reportDir + L"\\index.html", talk ? "report" : "")));
    if (!options.junit.empty()) writers.Add(MakeJunitWriter(FileSink(Wide(options.junit), "")));
    if (!options.csv.empty()) writers.Add(MakeCsvWriter(FileSink(Wide(options.csv), "")));
    writers.Platform(JudgePlatform(platform));
    const std::string go = "go {\"at\":";

    InTurn<ChildOutcome> outcomes(count);
    // A slot whose window's process has ended is free again.
    const auto releaseEnded = [&](bool stop) {
        for (size_t s = 0; s < slots.size(); ++s) {
            if (holder[s] == kSelf) {
                if (stop) self->Stop();
                if (!self->Poll(nullptr)) continue;
                log.Write("", slots[s], selfAt, *self, platformAt);
                self.reset();
            } else if (holder[s] != kFree) {
                const size_t i = holder[s];
                if (!known[i] && !stop) continue;  // its own poll below looks at it
                if (stop) children[i]->Stop();
                if (!children[i]->Poll(nullptr)) continue;
                log.Write(options.files[i], slots[s], wentAt[i], *children[i], knownAt[i]);
                if (slots.size() > 1) SayOtherWindowsOutside(options.files[i], slots[s], *children[i]);
                if (i < outcomes.Next()) children[i].reset();  // written already
            } else {
                continue;
            }
            holder[s] = kFree;
        }
    };

    RunSummary summary;
    summary.given = count;
    size_t announced = kFree;
    std::unique_ptr<ProgressLine> progress;
    // the file whose turn it is to be written: named, and its progress shown
    const auto announce = [&](size_t head) {
        if (announced == head) return;
        announced = head;
        const std::string& file = options.files[head];
        if (talk)
            Out(count > 1 ? Format("file %u of %u: ", static_cast<unsigned>(head + 1), static_cast<unsigned>(count)) +
                                file + "\n"
                          : file + "\n");
        progress.reset(
            new ProgressLine(talk || ErrIsConsole(), !talk, static_cast<int>(head + 1), static_cast<int>(count)));
    };
    while (outcomes.Next() < end) {
        const size_t head = outcomes.Next();
        announce(head);
        releaseEnded(false);
        startAhead();
        // the free slots to the waiting players, in the order of the files
        for (size_t s = 0; s < slots.size(); ++s) {
            for (size_t i = head; holder[s] == kFree && i < started; ++i) {
                if (!children[i] || went[i]) continue;
                went[i] = true;
                if (children[i]->Poll(nullptr)) continue;  // it never started, or died waiting: no window for it
                wentAt[i] = ClockMs();
                children[i]->Go(go + Format("[%d,%d]}", slots[s].left, slots[s].top));
                holder[s] = i;
            }
        }
        // the players at work
        bool moved = false;
        for (size_t i = head; i < started; ++i) {
            if (!went[i] || known[i]) continue;
            const bool over = children[i]->Poll(
                i == head ? std::function<void(double, double)>(
                                [&progress](double position, double length) { progress->Show(position, length); })
                          : nullptr);
            ChildOutcome outcome;
            if (!OutcomeOf(*children[i], options.files[i], platform, over, outcome)) continue;
            known[i] = moved = true;
            knownAt[i] = ClockMs();
            if (outcome.windowClosed && i + 1 < end) {
                // the person closed the window: they want no more files
                // than those before it
                end = i + 1;
                for (size_t j = end; j < started; ++j) {
                    const size_t s = slotOf(j);
                    if (s < slots.size()) {
                        children[j]->Stop();
                        log.Write(options.files[j], slots[s], wentAt[j], *children[j], ClockMs());
                        holder[s] = kFree;
                    }
                    children[j].reset();
                }
                started = std::min(started, end);
            }
            outcomes.Put(i, std::move(outcome));
        }
        // what is next in turn, written
        while (outcomes.Ready() && outcomes.Next() < end) {
            const size_t i = outcomes.Next();
            const std::string& file = options.files[i];
            announce(i);
            ChildOutcome outcome = outcomes.Take();
            progress.reset();
            if (outcome.sheetInReport) outcome.row.sheetFile = SheetName(file);
            writers.File(outcome.row);
            if (children[i]) LogAnswer(*children[i], platform, JsonLine(file, outcome.row.judgement, outcome.row.sheet));
            summary.tally.Add(outcome.row.judgement.verdict);
            for (const Reason& r : outcome.row.judgement.reasons) summary.died += CodeNumber(r.code) / 100 == 6;
            if (slotOf(i) == slots.size()) children[i].reset();
            moved = true;
        }
        if (!moved) Sleep(20);
    }
    progress.reset();
    // The players that answered and are still ending: their graphs are
    // stopped, and only their windows are left.
    releaseEnded(true);
    children.clear();  // not needed: a window was closed
    writers.Summary(summary);
    return ExitStatus(summary.tally);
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
#ifdef MOVIEHOST_TEST_FAULTS
    if (TestFault() == "sleep") Sleep(INFINITE);  // a grandchild that a hung child left behind
#endif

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
