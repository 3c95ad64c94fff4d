// The movie view on the real platform, against the same platform calls made
// directly in this program on the same kind of objects:
//   - per frame: IsPlaying + Draw against get_CurrentPosition, get_Duration,
//     BeginPaint, RepaintVideo, EndPaint on the view's own interfaces, on a
//     movie long enough that every row runs while it plays;
//   - SetMovie to the first frame on the screen (a pixel inside the 800x600
//     rectangle no longer the window's black), and Play to IsPlaying turning
//     false, over several runs, module and direct runs alternating.
//
// Usage: MovieBench.exe [RUNS [MOVIE [LONG_MOVIE]]]   (default 10 runs of
//        each, the bench's 2 s H.264 movie made by the build beside bin/, and
//        its 30 s one for the per-frame rows)
#include <windows.h>
#include <dshow.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MovieView.h"

namespace {

// The view's playback interfaces, which are protected, read through a
// pointer to member of a derived class.
struct ViewFields : cMovieView {
    static constexpr IMediaPosition* cMovieView::*kPosition = &ViewFields::m_pMediaPosition;
    static constexpr IVMRWindowlessControl* cMovieView::*kWindowless = &ViewFields::m_pWindowlessControl;
};

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;
// Inside the top left quarter of the stretched picture, which is red.
constexpr int kProbeX = 200;
constexpr int kProbeY = 150;

double g_tick = 0;  // seconds per performance counter tick

// Times are kept as counter values and only their differences become seconds:
// once the renderer has run on a thread, the thread's x87 unit computes with a
// 24-bit mantissa, and seconds since boot would then be rounded to 1/4096 s.
long long Now()
{
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return c.QuadPart;
}

double Since(long long start) { return static_cast<double>(Now() - start) * g_tick; }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The same calls the module makes for one movie, made here directly.
struct DirectMovie {
    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IMediaSeeking* seeking = nullptr;
    IMediaPosition* position = nullptr;
    IBasicAudio* audio = nullptr;
    IVMRWindowlessControl* windowless = nullptr;

    void Set(HWND hwnd, const char* path)
    {
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                         reinterpret_cast<void**>(&graph));
        if (!graph) return;
        IBaseFilter* renderer = nullptr;
        CoCreateInstance(CLSID_VideoMixingRenderer, nullptr, CLSCTX_INPROC, IID_IBaseFilter,
                         reinterpret_cast<void**>(&renderer));
        if (renderer) {
            if (SUCCEEDED(graph->AddFilter(renderer, L"Video Mixing Renderer"))) {
                IVMRFilterConfig* config = nullptr;
                if (SUCCEEDED(renderer->QueryInterface(IID_IVMRFilterConfig, reinterpret_cast<void**>(&config))) &&
                    config) {
                    config->SetRenderingMode(VMRMode_Windowless);
                    config->Release();
                }
                if (SUCCEEDED(renderer->QueryInterface(IID_IVMRWindowlessControl,
                                                       reinterpret_cast<void**>(&windowless))) &&
                    windowless) {
                    windowless->SetVideoClippingWindow(hwnd);
                    windowless->SetBorderColor(0);
                } else {
                    windowless = nullptr;
                }
            }
            renderer->Release();
        }
        WCHAR wide[256] = {};
        MultiByteToWideChar(CP_ACP, 0, path, -1, wide, 255);
        graph->RenderFile(wide, nullptr);
        graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
        graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
        graph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
        graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
        graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
        if (windowless) {
            RECT dest;
            SetRect(&dest, 0, 0, 800, 600);
            windowless->SetVideoPosition(nullptr, &dest);
        }
    }

    void Play()
    {
        if (control) control->Run();
    }

    bool IsPlaying()
    {
        if (!position) return false;
        REFTIME now = 0, length = 0;
        if (FAILED(position->get_CurrentPosition(&now)) || FAILED(position->get_Duration(&length))) return false;
        return now < length;
    }

    void Draw(HWND hwnd)
    {
        if (!windowless) return;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        windowless->RepaintVideo(hwnd, hdc);
        EndPaint(hwnd, &ps);
    }

    template <class I>
    static void Drop(I*& p)
    {
        if (p) p->Release();
        p = nullptr;
    }

    void Release()
    {
        // the module's order: the renderer's control, the graph's interfaces, the graph
        Drop(windowless);
        Drop(position);
        Drop(audio);
        Drop(seeking);
        Drop(control);
        Drop(events);
        Drop(graph);
    }
};

// Who answers the window's paint requests: the module's view, the direct
// movie, or nobody (the window then paints its black background).
cMovieView* g_paintView = nullptr;
DirectMovie* g_paintDirect = nullptr;

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        if (g_paintView && (g_paintView->*ViewFields::kWindowless)) {
            g_paintView->Draw();
            ValidateRect(hwnd, nullptr);
        } else if (g_paintDirect && g_paintDirect->windowless) {
            g_paintDirect->Draw(hwnd);
            ValidateRect(hwnd, nullptr);
        } else {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
        }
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
    wc.lpszClassName = "MovieBenchWindow";
    RegisterClassA(&wc);
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    AdjustWindowRect(&frame, style, FALSE);
    HWND hwnd = CreateWindowA(wc.lpszClassName, "movie bench", style, 0, 0, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(hwnd);
    UpdateWindow(hwnd);
    return hwnd;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void PumpFor(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        Pump();
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

COLORREF ScreenPixel(HWND hwnd, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(hwnd, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

bool IsBlack(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 60; }

// Paints the client area black and waits until the screen shows it, so that
// the next movie's first frame is the first thing that is not black.
bool ClearWindow(HWND hwnd)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        HDC dc = GetDC(hwnd);
        RECT all = {0, 0, kClientWidth, kClientHeight};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(hwnd, dc);
        PumpFor(10);
        if (IsBlack(ScreenPixel(hwnd, kProbeX, kProbeY))) return true;
    }
    return false;
}

struct Run {
    double firstFrame = -1;  // SetMovie to the first frame on the screen, s
    double end = -1;         // Play to IsPlaying false, s
};

// One movie: SetMovie, Play, then, as a host's loop does, messages handled,
// a repaint asked for every 40 ms, the screen watched and IsPlaying polled.
template <class SetMovie, class Play, class IsPlaying>
Run Measure(HWND hwnd, SetMovie setMovie, Play play, IsPlaying isPlaying)
{
    Run r;
    const long long start = Now();
    setMovie();
    const long long playAt = Now();
    play();
    long long lastRepaint = 0;
    while (Since(start) < 15.0) {
        if (lastRepaint == 0 || Since(lastRepaint) >= 0.040) {
            InvalidateRect(hwnd, nullptr, FALSE);
            lastRepaint = Now();
        }
        Pump();
        if (r.firstFrame < 0 && !IsBlack(ScreenPixel(hwnd, kProbeX, kProbeY))) r.firstFrame = Since(start);
        if (r.end < 0 && !isPlaying()) r.end = Since(playAt);
        if (r.firstFrame >= 0 && r.end >= 0) break;
        Sleep(1);
    }
    return r;
}

void Summary(const char* what, const std::vector<double>& module, const std::vector<double>& direct)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < module.size(); ++i) ratios.push_back(module[i] / direct[i]);
    auto lo = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    auto hi = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf("| %s | %zu | %.1f (%.1f - %.1f) | %.1f (%.1f - %.1f) | %.3f | %.3f - %.3f |\n", what, module.size(),
                Median(module) * 1e3, lo(module) * 1e3, hi(module) * 1e3, Median(direct) * 1e3, lo(direct) * 1e3,
                hi(direct) * 1e3, Median(module) / Median(direct), lo(ratios), hi(ratios));
}

std::string BenchMovie(const char* name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    dir = dir.substr(0, dir.find_last_of("\\/"));  // bin
    dir = dir.substr(0, dir.find_last_of("\\/"));  // build tree
    return dir + "\\bench-media\\" + name;
}

// Times `calls` calls of each variant per repetition, repetitions alternating
// which goes first; prints one row of ns per call, the ratio, and where the
// movie stood when the row ended. False if the movie had ended by then: the
// row then timed calls on a finished graph.
template <class Module, class Direct>
bool FrameRow(const char* what, IMediaPosition* position, Module viaModule, Direct direct)
{
    // Draw costs a few hundred microseconds under Wine and varies a lot from
    // call to call: many short repetitions keep the median steady.
    const int calls = 100;
    const int reps = 61;
    auto batch = [&](auto& body) {
        const long long t0 = Now();
        for (int i = 0; i < calls; ++i) body();
        return Since(t0) / calls;
    };
    batch(viaModule);
    batch(direct);
    std::vector<double> m, d, r;
    for (int i = 0; i < reps; ++i) {
        double tm, td;
        if (i % 2 == 0) {
            tm = batch(viaModule);
            td = batch(direct);
        } else {
            td = batch(direct);
            tm = batch(viaModule);
        }
        m.push_back(tm);
        d.push_back(td);
        r.push_back(tm / td);
        Pump();
    }
    REFTIME now = 0, length = 0;
    position->get_CurrentPosition(&now);
    position->get_Duration(&length);
    const bool playing = now < length;
    std::printf("| %s | %d x %d | %.0f | %.0f | %.3f | %.3f - %.3f | %.2f of %.2f s |\n", what, reps, calls,
                Median(m) * 1e9, Median(d) * 1e9, Median(r), *std::min_element(r.begin(), r.end()),
                *std::max_element(r.begin(), r.end()), now, length);
    return playing;
}

void FrameBench(HWND hwnd, cMovieView* view, const std::string& movie)
{
    view->SetMovie(movie.c_str(), "bench");
    view->Play(false, false);
    PumpFor(300);
    IMediaPosition* position = view->*ViewFields::kPosition;
    IVMRWindowlessControl* windowless = view->*ViewFields::kWindowless;
    if (!position || !windowless) {
        std::printf("the movie gave no position or windowless control: no per-frame figures\n");
        view->Stop();
        return;
    }
    volatile bool sink = false;
    auto isPlaying = [&] { sink = view->IsPlaying(); };
    auto positionCalls = [&] {
        REFTIME now = 0, length = 0;
        position->get_CurrentPosition(&now);
        position->get_Duration(&length);
        sink = now < length;
    };
    auto draw = [&] { view->Draw(); };
    auto paintCalls = [&] {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        windowless->RepaintVideo(hwnd, hdc);
        EndPaint(hwnd, &ps);
    };
    std::printf("\n## Per frame: cMovieView::IsPlaying and Draw against the same platform calls, %s playing\n\n",
                movie.c_str());
    std::printf("| what | reps x calls | through the view, ns/call | direct, ns/call | ratio (median) | ratio range | "
                "movie at the row's end |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    bool playing = FrameRow("IsPlaying / get_CurrentPosition + get_Duration", position, isPlaying, positionCalls);
    playing = FrameRow("Draw / BeginPaint + RepaintVideo + EndPaint", position, draw, paintCalls) && playing;
    playing = FrameRow("IsPlaying + Draw / all five", position, [&] { isPlaying(); draw(); },
                       [&] { positionCalls(); paintCalls(); }) &&
              playing;
    if (!playing) std::printf("\n(the movie ended before the rows did: take a longer movie)\n");
    view->Stop();
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    g_tick = 1.0 / static_cast<double>(f.QuadPart);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const std::string movie = argc > 2 ? argv[2] : BenchMovie("quarters.mp4");
    const std::string longMovie = argc > 3 ? argv[3] : BenchMovie("quarters-30s.mp4");
    for (const std::string& m : {movie, longMovie}) {
        if (GetFileAttributesA(m.c_str()) == INVALID_FILE_ATTRIBUTES) {
            std::fprintf(stderr, "no movie at %s\n", m.c_str());
            return 2;
        }
    }

    cMovieView* view = GetcMovieView();  // initialises COM for this thread
    HWND hwnd = MakeWindow();
    view->Create(hwnd);
    PumpFor(300);

    FrameBench(hwnd, view, longMovie);

    // A first movie of each kind, not counted: the platform loads its
    // libraries and decoders on first use.
    std::vector<double> firstModule, firstDirect, endModule, endDirect;
    auto moduleRun = [&] {
        if (!ClearWindow(hwnd)) std::fprintf(stderr, "the window did not turn black\n");
        g_paintView = view;
        const Run r = Measure(
            hwnd, [&] { view->SetMovie(movie.c_str(), "bench"); }, [&] { view->Play(false, false); },
            [&] { return view->IsPlaying(); });
        view->Stop();
        g_paintView = nullptr;
        return r;
    };
    auto directRun = [&] {
        if (!ClearWindow(hwnd)) std::fprintf(stderr, "the window did not turn black\n");
        DirectMovie direct;
        g_paintDirect = &direct;
        const Run r = Measure(
            hwnd, [&] { direct.Set(hwnd, movie.c_str()); }, [&] { direct.Play(); },
            [&] { return direct.IsPlaying(); });
        direct.Release();
        g_paintDirect = nullptr;
        return r;
    };
    moduleRun();
    directRun();
    bool complete = true;
    for (int i = 0; i < runs; ++i) {
        Run m, d;
        if (i % 2 == 0) {
            m = moduleRun();
            d = directRun();
        } else {
            d = directRun();
            m = moduleRun();
        }
        std::fprintf(stderr, "run %d: module first frame %.1f ms, end %.1f ms; direct first frame %.1f ms, end %.1f ms\n",
                     i + 1, m.firstFrame * 1e3, m.end * 1e3, d.firstFrame * 1e3, d.end * 1e3);
        if (m.firstFrame < 0 || m.end < 0 || d.firstFrame < 0 || d.end < 0) {
            complete = false;
            continue;
        }
        firstModule.push_back(m.firstFrame);
        firstDirect.push_back(d.firstFrame);
        endModule.push_back(m.end);
        endDirect.push_back(d.end);
    }
    DestroyWindow(hwnd);
    PumpFor(50);

    std::printf("\n## On the real platform: %s\n\n", movie.c_str());
    if (firstModule.empty()) {
        std::printf("no run completed: no first frame seen or the movie never ended\n");
        return 1;
    }
    std::printf("| what | runs | through the module, ms: median (range) | direct, ms: median (range) | ratio of medians | "
                "ratio range over the pairs |\n");
    std::printf("|---|---:|---:|---:|---:|---:|\n");
    Summary("SetMovie to the first frame on the screen", firstModule, firstDirect);
    Summary("Play to IsPlaying false", endModule, endDirect);
    if (!complete) std::printf("\n(some runs did not complete and are left out; see the log on stderr)\n");
    return 0;
}
