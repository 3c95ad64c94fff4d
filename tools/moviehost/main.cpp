// moviehost: a host program that plays movies through the movie module the
// way a game host does, and tells the person running it what happened.
//
//   moviehost [FILE] [--screenshot FILE.bmp] [--timeout SECONDS]
//   moviehost check FILE... [--screenshot DIR] [--timeout SECONDS]
//   moviehost list [--json] [--] [FILE]
#include <windows.h>
#include <io.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BackgroundList.h"
#include "ListCommand.h"
#include "MovieProbe.h"
#include "MovieView.h"
#include "Screenshot.h"

namespace {

constexpr int kClientWidth = 1024;  // bigger than the video's rectangle,
constexpr int kClientHeight = 768;  // so that what lies outside it shows
const RECT kVideoRect = {0, 0, 800, 600};

const char kUsage[] =
    "usage: moviehost [FILE] [--screenshot FILE.bmp] [--timeout SECONDS]\n"
    "       moviehost check FILE... [--screenshot DIR] [--timeout SECONDS]\n"
    "       moviehost list [--json] [--] [FILE]\n"
    "\n"
    "Plays movie files through Movie.dll exactly as a game host does (GetcMovieView,\n"
    "Create, SetMovie, Play, Draw on each paint request, IsPlaying polled, Stop) in a\n"
    "1024x768 window, and reports whether the platform rendered each file, its\n"
    "length, when its end was reached and whether a picture was drawn inside the\n"
    "800x600 rectangle. Without FILE it plays the sample movie made by the build.\n"
    "\n"
    "list reads a background list file (by default client_config\\permovie.ini of the\n"
    "current folder) with the module's own reading code and prints the entries a\n"
    "background set would load, with their line numbers, where and why reading stops,\n"
    "and what is probably a mistake; --json prints it as one JSON object. Its exit\n"
    "status is 1 when the file would not load as written.\n"
    "\n"
    "The exit status is 1 when a file would not play or entries would be ignored,\n"
    "2 for a usage error.\n";

// The movie view's position interface, read without a reference of our own:
// a derived class may name the protected member, and the pointer to it then
// works on the module's own view.
struct ViewFields : cMovieView {
    static constexpr IMediaPosition* cMovieView::*kPosition = &ViewFields::m_pMediaPosition;
};

bool ReadTimes(cMovieView* view, double& position, double& length)
{
    IMediaPosition* p = view->*ViewFields::kPosition;
    if (!p) return false;
    return SUCCEEDED(p->get_CurrentPosition(&position)) && SUCCEEDED(p->get_Duration(&length));
}

cMovieView* g_paintingView = nullptr;

// On a terminal the progress line is rewritten in place; into a file or a pipe
// it goes once a second, line by line.
const bool g_onTerminal = _isatty(_fileno(stdout)) != 0;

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

// Handles the window's messages for a while; false once the window is gone.
bool Pump(HWND hwnd, DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!IsWindow(hwnd)) return false;
        Sleep(5);
    } while (GetTickCount() - start < ms);
    return true;
}

struct Options {
    std::vector<std::string> files;
    std::string screenshot;  // a file for one movie, a folder for check
    double timeout = 0.0;    // 0: from the movie's length
    bool check = false;
};

struct Report {
    bool rendered = false;
    bool drawnInside = false;
    bool drawnOutside = false;
    bool reachedEnd = false;
    bool windowClosed = false;
    bool playsAsHostExpects() const { return rendered && drawnInside && reachedEnd; }
};

std::string Seconds(double s)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ShotPath(const Options& options, const std::string& movie)
{
    if (options.screenshot.empty()) return "";
    if (!options.check) return options.screenshot;
    std::string name = BaseName(movie);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot) + "-" + name.substr(dot + 1);
    return options.screenshot + "\\" + name + ".bmp";
}

Report PlayOne(HWND hwnd, cMovieView* view, const std::string& path, const Options& options)
{
    Report report;
    std::printf("%s\n", path.c_str());

    const moviehost::ProbeResult probe = moviehost::ProbeMovie(path);
    report.rendered = probe.rendered;
    if (probe.rendered && probe.why.empty())
        std::printf("  rendered:   yes\n");
    else if (probe.rendered)
        std::printf("  rendered:   yes, but %s\n", probe.why.c_str());
    else
        std::printf("  rendered:   no: %s\n", probe.why.c_str());
    if (probe.hasLength) std::printf("  length:     %s\n", Seconds(probe.length).c_str());
    std::fflush(stdout);

    // Exactly what a game host does.
    view->Create(hwnd);
    view->SetMovie(path.c_str(), BaseName(path).c_str());
    const bool playingBeforePlay = view->IsPlaying();
    view->Play(false, false);
    g_paintingView = view;

    const double timeout = options.timeout > 0 ? options.timeout : probe.hasLength ? probe.length * 1.5 + 5.0 : 15.0;
    const double shotAt = probe.hasLength ? std::fmin(1.0, probe.length / 2) : 1.0;
    const DWORD start = GetTickCount();
    bool looked = false;
    double elapsed = 0.0;
    double lastProgress = -1.0;
    while (true) {
        InvalidateRect(hwnd, nullptr, FALSE);  // a paint request, as a game's frame makes
        if (!Pump(hwnd, 40)) {
            report.windowClosed = true;
            break;
        }
        elapsed = (GetTickCount() - start) / 1000.0;
        if (!looked && elapsed >= shotAt) {
            looked = true;
            report.drawnInside = moviehost::ShareNotBlack(hwnd, kVideoRect) > 0.0;
            const RECT right = {800, 0, kClientWidth, kClientHeight};
            const RECT below = {0, 600, 800, kClientHeight};
            report.drawnOutside =
                moviehost::ShareNotBlack(hwnd, right) > 0.0 || moviehost::ShareNotBlack(hwnd, below) > 0.0;
            const std::string shot = ShotPath(options, path);
            if (!shot.empty()) {
                std::string error;
                const char* start = g_onTerminal ? "\r" : "";
                if (moviehost::SaveClientScreenshot(hwnd, shot, error))
                    std::printf("%s  screenshot: %s\n", start, shot.c_str());
                else
                    std::printf("%s  screenshot: not saved: %s\n", start, error.c_str());
            }
        }
        const bool playing = view->IsPlaying();
        double position = 0.0, length = 0.0;
        if (ReadTimes(view, position, length)) {
            if (g_onTerminal) {
                std::printf("\r  playing:    %s / %s   ", Seconds(position).c_str(), Seconds(length).c_str());
            } else if (elapsed - lastProgress >= 1.0) {
                lastProgress = elapsed;
                std::printf("  playing:    %s / %s\n", Seconds(position).c_str(), Seconds(length).c_str());
            }
            std::fflush(stdout);
        }
        if (!playing) {
            report.reachedEnd = looked || elapsed > 0.2;
            break;
        }
        if (elapsed > timeout) break;
    }
    if (g_onTerminal) std::printf("\r                                              \r");

    if (report.windowClosed)
        std::printf("  end:        window closed after %s\n", Seconds(elapsed).c_str());
    else if (!playingBeforePlay)
        std::printf("  end:        the module never read it as playing (IsPlaying false at once)\n");
    else if (report.reachedEnd)
        std::printf("  end:        reached %s after Play\n", Seconds(elapsed).c_str());
    else
        std::printf("  end:        not reached within %s (IsPlaying still true)\n", Seconds(timeout).c_str());
    if (!looked)
        std::printf("  picture:    none looked for: playback ended at once\n");
    else
        std::printf("  picture:    %s inside the 800x600 rectangle, %s outside it\n",
                    report.drawnInside ? "drawn" : "nothing drawn", report.drawnOutside ? "something drawn" : "nothing");
    report.reachedEnd = report.reachedEnd && playingBeforePlay;

    g_paintingView = nullptr;
    view->Stop();
    // The renderer leaves its last frame on the window: paint it black again,
    // or the next file would be judged by this one's picture.
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
    Pump(hwnd, 50);
    std::printf("  result:     %s\n", report.playsAsHostExpects() ? "plays" : "would not play");
    std::fflush(stdout);
    return report;
}

std::string SampleMovie()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    dir = dir.substr(0, dir.find_last_of("\\/"));  // bin
    dir = dir.substr(0, dir.find_last_of("\\/"));
    return dir + "\\media\\sample.mp4";
}

bool ParseArguments(int argc, char** argv, Options& options, std::string& error)
{
    int i = 1;
    if (i < argc && std::strcmp(argv[i], "check") == 0) {
        options.check = true;
        ++i;
    } else if (i < argc && std::strcmp(argv[i], "play") == 0) {
        ++i;
    }
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--screenshot" || arg == "--timeout") {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            const std::string value = argv[++i];
            if (arg == "--screenshot") {
                options.screenshot = value;
            } else {
                char* end = nullptr;
                options.timeout = std::strtod(value.c_str(), &end);
                if (!end || *end || options.timeout <= 0) {
                    error = "--timeout needs a number of seconds, not '" + value + "'";
                    return false;
                }
            }
        } else if (arg == "--help" || arg == "-h") {
            error.clear();
            return false;
        } else if (!arg.empty() && arg[0] == '-' && arg.size() > 1) {
            error = "unknown option " + arg;
            return false;
        } else {
            options.files.push_back(arg);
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
    if (options.check && !options.screenshot.empty()) {
        const DWORD attributes = GetFileAttributesA(options.screenshot.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES && !CreateDirectoryA(options.screenshot.c_str(), nullptr)) {
            error = "cannot make the screenshot folder " + options.screenshot;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0) return moviehost::RunList(argc - 2, argv + 2, kUsage);

    Options options;
    std::string error;
    if (!ParseArguments(argc, argv, options, error)) {
        if (error.empty()) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "moviehost: %s\n\n%s", error.c_str(), kUsage);
        return 2;
    }

    HWND hwnd = MakeWindow();
    Pump(hwnd, 100);
    cMovieView* view = GetcMovieView();  // gives this thread COM, too

    int failed = 0;
    for (const std::string& file : options.files) {
        const Report report = PlayOne(hwnd, view, file, options);
        if (!report.playsAsHostExpects()) ++failed;
        if (report.windowClosed) break;
    }
    if (options.check && options.files.size() > 1)
        std::printf("%d of %zu files would not play\n", failed, options.files.size());

    // Stop has run for every movie: nothing is left for the module to release
    // when it is unloaded at exit.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return failed ? 1 : 0;
}
