// moviehost: a host program that plays movies through the movie module the
// way a game host does, and tells the person running it what happened.
//
//   moviehost [play] [--screenshot FILE.png] [--timeout S] [--] [FILE]
//   moviehost check [--screenshot DIR] [--report DIR] [--json] [--quick]
//                   [--game-dir DIR] [--timeout S] [--] FILE...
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
#include "Judge.h"
#include "ListCommand.h"
#include "MovieView.h"
#include "Report.h"
#include "ReportCommand.h"
#include "ReportMerge.h"
#include "Screenshot.h"
#include "SelfCheck.h"
#include "Text.h"

using namespace moviehost;

namespace {

constexpr int kClientWidth = 1024;  // bigger than the video's rectangle,
constexpr int kClientHeight = 768;  // so that what lies outside it shows

const char kUsage[] =
    "usage: moviehost [play] [--screenshot FILE.png] [--timeout S] [--] [FILE]\n"
    "       moviehost check [--screenshot DIR] [--report DIR] [--json] [--quick]\n"
    "                       [--game-dir DIR] [--timeout S] [--] FILE...\n"
    "       moviehost list [--json] [--] [FILE]\n"
    "       moviehost report --out DIR [--] FILE.jsonl...\n"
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
    "  --quick        judges from the graph and the first frames, without playing to\n"
    "                 the end (the end check is left out)\n"
    "  --game-dir DIR the files are relative to DIR, as the game passes them; the\n"
    "                 path checks apply to those relative paths\n"
    "  --timeout S    waits at most S seconds for a movie's end\n"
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

HWND MakeWindow()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "moviehost";
    RegisterClassA(&wc);
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    AdjustWindowRect(&frame, style, FALSE);
    HWND hwnd = CreateWindowA("moviehost", "moviehost", style, 0, 0, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    UpdateWindow(hwnd);
    return hwnd;
}

struct Options {
    bool check = false;
    std::vector<std::string> files;  // UTF-8, as given
    std::string screenshot;          // a file for one movie, a folder for check
    std::string report;
    std::string gameDir;
    bool json = false;
    bool quick = false;
    double timeout = 0.0;  // 0: from the movie's length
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
        } else if (arg == "--screenshot" || arg == "--timeout" || arg == "--report" || arg == "--game-dir") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = arg + " needs a value";
                return false;
            }
            if (!options.check && (arg == "--report" || arg == "--game-dir")) {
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
// The parent starts `moviehost check --child ... -- FILE` for each file in
// turn, shows its progress, and writes its answer; a child that dies or does
// not answer in time gives its file "does not play" with the cause, and the
// batch goes on with the next file.

// Test-only: MOVIEHOST_TEST_CHILD_FAULT=crash:NAME,hang:NAME... makes the
// child checking a file of that name crash, or hang with a grandchild of its
// own, while its movie plays; "sleep" is that grandchild. Nothing else reads it.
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

// What a child answers: its judgement, for the JSON line, the report and the
// summary, and the lines it wrote of it, for a person.
std::string AnswerLine(const Judgement& judgement, const std::string& text, const std::string& sheetShown,
                       bool sheetInReport, bool windowClosed)
{
    return std::string(kChildLinePrefix) + "result {\"judgement\":" + JudgementJson(judgement) +
           ",\"text\":" + JsonString(text) + ",\"sheet_shown\":" + JsonString(sheetShown) +
           ",\"sheet_in_report\":" + (sheetInReport ? "true" : "false") +
           ",\"window_closed\":" + (windowClosed ? "true" : "false") + "}\n";
}

bool Flag(const JsonValue& answer, const char* key)
{
    const JsonValue* v = answer.Find(key);
    return v && v->type == JsonValue::Type::Bool && v->boolean;
}

// The child: one file, as the parent asked for it, and its answer.
int RunChild()
{
    const std::vector<std::string> args = CommandLineArguments();
    CheckSettings settings;
    std::vector<std::wstring> sheets;
    std::wstring reportSheet, folder;
    std::string file;
    PlatformFacts platform;
    bool selfCheck = false, wait = false;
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
        } else if (arg == "--wait") {
            wait = true;
        } else if (arg == "--" && value) {
            file = args[++i];
        }
    }
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    if (selfCheck) {
        HWND hwnd = MakeWindow();
        Pump(hwnd, 100);
        cMovieView* view = GetcMovieView();
        g_paintingView = view;
        const PlatformFacts found = CheckPlatform(hwnd, view);
        g_paintingView = nullptr;
        Out(std::string(kChildLinePrefix) + "result {\"platform\":" + PlatformJson(found) + "}\n");
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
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
        JsonValue v;
        if (ParseJson(line.substr(3), v)) PlatformFromJson(v, platform);
    }
    settings.progress = false;  // the parent shows it, from these lines
    settings.onProgress = [&file](double position, double length) {
        Out(std::string(kChildLinePrefix) + Format("progress %.3f %.3f\n", position, length));
        MeetTestFault(file);
    };

    HWND hwnd = MakeWindow();
    Pump(hwnd, 100);
    g_paintingView = view;
    CheckResult result = CheckMovie(hwnd, view, file, settings);
    g_paintingView = nullptr;
    // judged knowing what the platform does with every movie
    result.facts.platform = platform;
    result.judgement = Judge(result.facts);
    Judgement& judgement = result.judgement;

    std::string sheetShown;
    bool inReport = false;
    if (!reportSheet.empty()) sheets.push_back(reportSheet);
    for (const std::wstring& sheet : sheets) {
        if (result.frames.empty()) break;
        std::string why;
        const std::string title = file + "  -  " + VerdictWords(judgement.verdict);
        if (SaveContactSheet(result.frames, kVideoRect, title, sheet, why)) {
            if (sheet == reportSheet)
                inReport = true;
            else if (sheetShown.empty())
                sheetShown = Utf8(sheet);
        } else {
            judgement.notes.push_back({ReasonCode::kSheetNotSaved, {why}, {}});
        }
    }
    if (sheetShown.empty() && inReport) sheetShown = Utf8(reportSheet);
    const bool windowClosed = !IsWindow(hwnd);
    // The window is left as it is: the next file's opens over it, and this
    // process's end takes it away. (Under Wine, moving, hiding or destroying
    // a window that a renderer has drawn in takes 2 s.) Stop has run: nothing
    // is left for the module to release at exit.
    Out(AnswerLine(judgement, TextBlock(result.facts, judgement, sheetShown), sheetShown, inReport, windowClosed));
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
    Judgement judgement;
    std::string text;  // the lines a person reads under the file's name
    std::string sheetShown;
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

// Its turn: the child is told what the platform does and checks its file;
// its answer, or the judgement of its end. It may still be ending when this
// returns (its window is gone by then).
ChildOutcome CheckInChild(const Options& options, ChildProcess& child, const std::string& file, size_t index,
                          size_t count, const PlatformFacts& platform)
{
    ChildOutcome outcome;
    {
        const bool talk = !options.json;
        ProgressLine progress(talk || ErrIsConsole(), !talk, static_cast<int>(index), static_cast<int>(count));
        child.Go("go " + PlatformJson(platform));
        while (!child.Poll([&progress](double position, double length) { progress.Show(position, length); }) &&
               !child.answered())
            Sleep(20);
    }
    if (child.answered()) {
        const JsonValue& answer = child.answer();
        const JsonValue* judgement = answer.Find("judgement");
        if (judgement && JudgementFromJson(*judgement, outcome.judgement)) {
            outcome.text = answer.String("text");
            outcome.sheetShown = answer.String("sheet_shown");
            outcome.sheetInReport = Flag(answer, "sheet_in_report");
            outcome.windowClosed = Flag(answer, "window_closed");
            return outcome;
        }
        while (!child.Poll(nullptr)) Sleep(20);  // an answer it could not read: its end says more
    }
    Facts facts;
    facts.path.file = file;
    facts.process = child.end();
    if (facts.process.end == ProcessFacts::End::kAnswered) facts.process.end = ProcessFacts::End::kExited;
    outcome.judgement = Judge(facts);
    outcome.text = TextBlock(facts, outcome.judgement, "");
    return outcome;
}

// The platform's own check, in a child of its own before the files: what
// comes out wrong with movies this program knows is the platform's. The
// child may still be ending when this returns.
PlatformFacts CheckPlatformInChild(ChildProcess& child)
{
    PlatformFacts platform;
    if (child.Start({"check", "--child", "--self-check"}, 0.0))
        while (!child.Poll(nullptr) && !child.answered()) Sleep(20);
    const JsonValue* found = child.answered() ? child.answer().Find("platform") : nullptr;
    if (!found || !PlatformFromJson(*found, platform)) {
        platform = PlatformFacts();
        platform.process = child.end();
        if (platform.process.end == ProcessFacts::End::kAnswered) platform.process.end = ProcessFacts::End::kExited;
    }
    return platform;
}

int CheckFiles(const Options& options, const std::wstring& shotDir, const std::wstring& reportDir,
               const std::wstring& singleShot)
{
    const size_t count = options.files.size();
    // Each child is started one file ahead, so that a process's start falls
    // within the previous file's playing; the first one's within the
    // platform's check. Only one has a window at a time.
    std::unique_ptr<ChildProcess> next = StartChild(options, options.files[0], 1, count, shotDir, reportDir, singleShot);
    std::vector<std::unique_ptr<ChildProcess>> ending;  // answered, and still stopping
    ending.emplace_back(new ChildProcess);
    const PlatformFacts platform = CheckPlatformInChild(*ending.back());
    const Judgement platformJudgement = JudgePlatform(platform);
    if (options.json) {
        Out(PlatformJsonLine(platformJudgement.verdict == Verdict::kPlays, platformJudgement.reasons));
    } else {
        // said once, before the files; a platform that passes says nothing
        for (const Reason& r : platformJudgement.reasons) Out("platform:   " + Words(r) + "\n");
        for (const Reason& r : platformJudgement.notes) Out("platform:   " + Words(r) + "\n");
    }

    std::vector<ReportRow> rows;
    Tally tally;
    int died = 0;
    const bool talk = !options.json;
    std::string error;
    for (size_t i = 0; i < count; ++i) {
        const std::string& file = options.files[i];
        if (talk)
            Out(count > 1 ? Format("file %u of %u: ", static_cast<unsigned>(i + 1), static_cast<unsigned>(count)) + file + "\n"
                          : file + "\n");
        std::unique_ptr<ChildProcess> child = std::move(next);
        if (i + 1 < count) next = StartChild(options, options.files[i + 1], i + 2, count, shotDir, reportDir, singleShot);
        ChildOutcome outcome = CheckInChild(options, *child, file, i + 1, count, platform);
        ending.push_back(std::move(child));
        for (auto& c : ending) c->Poll(nullptr);
        Out(talk ? outcome.text : JsonLine(file, outcome.judgement, outcome.sheetShown));
        tally.Add(outcome.judgement.verdict);
        for (const Reason& r : outcome.judgement.reasons) died += CodeNumber(r.code) / 100 == 6;
        // the row as its JSON line reads back: a report merged from the lines is this one
        rows.push_back(RowAsWritten(file, outcome.judgement, outcome.sheetInReport ? SheetName(file) : std::string()));
        // the person closed the window: they want no more files
        if (outcome.windowClosed) break;
    }
    // The children that answered end with their jobs when these go: their
    // graphs are stopped, and only their windows are left.
    next.reset();  // not needed: a window was closed
    if (talk && options.check && count > 1) {
        std::string summary = SummaryLine(tally, count);
        if (died) summary.insert(summary.size() - 1, Format(" (%d of them in a player that died or hung)", died));
        Out(summary);
    }
    if (!reportDir.empty()) {
        if (WriteUtf8File(reportDir + L"\\index.html", ReportPage(rows), error)) {
            if (talk) Out("report: " + Utf8(reportDir) + "\\index.html\n");
        } else {
            Err("moviehost: " + error + "\n");
        }
    }
    return ExitStatus(tally);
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
    if (TestFault() == "sleep") Sleep(INFINITE);  // a grandchild that a hung child left behind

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
