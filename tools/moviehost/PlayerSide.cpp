#include "PlayerSide.h"

#include <windows.h>
#include <dshow.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Batch.h"
#include "CheckCommand.h"
#include "FactsJson.h"
#include "Json.h"
#include "MovieView.h"
#include "PlatformFaultRegistry.h"
#include "PlatformOutput.h"
#include "PlayerWindow.h"
#include "Screenshot.h"
#include "SelfCheck.h"
#include "Text.h"
#include "cli/Commands.h"

namespace moviehost {

namespace {

#ifdef MOVIEHOST_TEST_FAULTS
// The test build's (moviehost-faults.exe, never installed):
// MOVIEHOST_TEST_CHILD_FAULT=crash:NAME,hang:NAME... makes the child checking
// a file of that name crash, or hang with a grandchild of its own, while its
// movie plays; "sleep" is that grandchild. video-meta:NAME makes it end as
// the known platform fault wine10-video-meta ends one: GStreamer's words on
// the Linux standard error (the table's sample), then exit code 1.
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
    for (const char* k : {"crash", "hang", "video-meta"})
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
    } else if (kind == "video-meta") {
        const PlatformFault* fault = FindPlatformFault("wine10-video-meta");
        if (fault) PrintAsThePlatform(fault->sample);
        ExitProcess(1);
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

}  // namespace

int RunChild()
{
    const std::vector<std::string> args = CommandLineArguments();
    ChildOptions given;
    std::string error;
    if (!ParseChild(std::vector<std::string>(args.begin() + std::min<size_t>(3, args.size()), args.end()), given,
                    error)) {
        Err("moviehost: " + error + "\n");
        return 2;
    }
    // what the platform prints as it ends a player is what names its fault
    PlatformPrintsToItsFile();
    CheckSettings settings;
    settings.quick = given.quick;
    settings.index = given.index;
    settings.count = given.count;
    settings.timeout = given.timeout;
    std::vector<std::wstring> sheets;
    for (const std::string& sheet : given.sheets) sheets.push_back(Wide(sheet));
    std::wstring reportSheet = Wide(given.reportSheet), folder = Wide(given.folder);
    const std::string file = given.file;
    const bool selfCheck = given.selfCheck, wait = given.wait;
    int x = given.x, y = given.y;  // where its window goes
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
    if (selfCheck) {
        HWND hwnd = MakeWindow(x, y);
        Pump(hwnd, 100);
        const nlohmann::json window = WindowJson(hwnd);
        cMovieView* view = GetcMovieView();
        PaintWith(view);
        const PlatformFacts found = CheckPlatform(hwnd, view);
        PaintWith(nullptr);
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
            // the machine's speed, measured by the platform's check since this player started
            const auto speed = v.find("speed");
            if (speed != v.end() && speed->is_number()) settings.speed = speed->get<double>();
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
    PaintWith(view);
    CheckResult result = CheckMovie(hwnd, view, file, settings);
    PaintWith(nullptr);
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


bool IsTestSleeper()
{
#ifdef MOVIEHOST_TEST_FAULTS
    return TestFault() == "sleep";
#else
    return false;
#endif
}

}  // namespace moviehost
