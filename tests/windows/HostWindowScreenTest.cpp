// What a plain GDI host (no Direct3D device) sees in its window around and
// after a movie, read off the screen: the facts the host guide states about
// the area outside the 800x600 rectangle and about Show(false).
//
// The host's window is filled with a colour of its own before the movie; each
// test says in one line what it counted, so that the guide can quote it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MovieView.h"
#include "PlatformFaults.h"
#include "TestWindow.h"

using movietest::MediaPath;
using movietest::TestWindow;

namespace {

const COLORREF kHostColour = RGB(255, 255, 0);
// Outside the rectangle: right of it, below it, and the far corner.
const POINT kOutside[] = {{900, 100}, {100, 700}, {1000, 740}};

void Fill(HWND hwnd, const RECT& area)
{
    HDC dc = GetDC(hwnd);
    HBRUSH brush = CreateSolidBrush(kHostColour);
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    ReleaseDC(hwnd, dc);
}

// The host's own painting of everything outside the rectangle.
void FillAround(HWND hwnd)
{
    const RECT right = {800, 0, movietest::kClientWidth, movietest::kClientHeight};
    const RECT below = {0, 600, 800, movietest::kClientHeight};
    Fill(hwnd, right);
    Fill(hwnd, below);
}

bool IsHostColour(COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) < 60; }
bool IsBlack(COLORREF c) { return GetRValue(c) < 40 && GetGValue(c) < 40 && GetBValue(c) < 40; }

// A picture of the rectangle: a grid of points, to tell whether it changed.
// Read off the screen in one copy, not point by point: 130 reads of a pixel
// each cost a round trip to the X server, seconds together on a busy machine,
// longer than the movie lasts.
std::vector<COLORREF> Picture(const TestWindow& window)
{
    POINT origin = {0, 0};
    ClientToScreen(window.Handle(), &origin);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 800;
    info.bmiHeader.biHeight = -600;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<COLORREF> points;
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, 800, 600, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* pixels = static_cast<const DWORD*>(bits);
        for (int y = 20; y < 600; y += 60)
            for (int x = 20; x < 800; x += 60) {
                const DWORD p = pixels[y * 800 + x];  // 0x00RRGGBB
                points.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
            }
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return points;
}

int Differing(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// A host's window whose class brush is the host's colour, so that an erase
// paints that colour and not black; its paint handler is the movie's Draw,
// then `after` if set.
class ColouredWindow {
public:
    explicit ColouredWindow(cMovieView& view) : view_(view)
    {
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = Proc;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = CreateSolidBrush(kHostColour);
            wc.lpszClassName = "ColouredHostWindow";
            RegisterClassA(&wc);
            registered = true;
        }
        RECT frame = {0, 0, movietest::kClientWidth, movietest::kClientHeight};
        const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
        AdjustWindowRect(&frame, style, FALSE);
        hwnd_ = CreateWindowA("ColouredHostWindow", "coloured host", style, 0, 0, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetForegroundWindow(hwnd_);
        UpdateWindow(hwnd_);
        Pump(300);
    }
    ~ColouredWindow() { DestroyWindow(hwnd_); }
    HWND Handle() const { return hwnd_; }
    COLORREF PixelAt(int x, int y) const { return movietest::ScreenPixel(hwnd_, x, y); }
    void Pump(DWORD ms)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            InvalidateRect(hwnd_, nullptr, FALSE);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            Sleep(20);
        }
    }
    void (*after)(HWND) = nullptr;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ColouredWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (msg == WM_PAINT && self) {
            self->view_.Draw();
            if (self->after) self->after(hwnd);
            ValidateRect(hwnd, nullptr);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    cMovieView& view_;
    HWND hwnd_ = nullptr;
};

struct Counts {
    int samples = 0, black = 0, host = 0;
};

// Samples the points outside the rectangle every 100 ms for `ms` by the
// clock, handling the window's messages in between (on a busy machine there
// are fewer samples, not a longer span: the movie does not wait).
Counts SampleOutside(ColouredWindow& window, DWORD ms)
{
    Counts c;
    for (const DWORD start = GetTickCount(); GetTickCount() - start < ms;) {
        window.Pump(100);
        for (const POINT& p : kOutside) {
            const COLORREF colour = window.PixelAt(p.x, p.y);
            ++c.samples;
            c.black += IsBlack(colour);
            c.host += IsHostColour(colour);
        }
    }
    return c;
}

TEST(HostWindowScreen, OutsideTheRectangleTurnsBlackUnlessTheHostPaintsItAfterDraw)
{
    cMovieView view;
    ColouredWindow window(view);
    for (const POINT& p : kOutside)
        ASSERT_TRUE(IsHostColour(window.PixelAt(p.x, p.y))) << "the host's colour is not on the screen to begin with";

    view.Create(window.Handle());
    view.SetMovie(MediaPath("quarters-6s.mp4").c_str(), "quarters");
    view.Play(false, false);
    const DWORD start = GetTickCount();
    while (movietest::ColourName(window.PixelAt(8, 8)) != "red" && GetTickCount() - start < 30000) window.Pump(20);
    ASSERT_EQ(movietest::ColourName(window.PixelAt(8, 8)), "red") << "no picture";

    // Wine 10's windowless renderer ignores the destination rectangle and
    // fills the whole client area with the picture: a known fault of that
    // platform (platform notes, wine10-rectangle), not of the module, whose
    // rectangle is 800x600 all the same; what outside it is then cannot be
    // told. Only there: anywhere else a picture beyond the rectangle fails the
    // test.
    const bool spilled = movietest::KnownPlatformFault(
        movietest::kWine10IgnoresTheRectangle,
        [&] {
            EXPECT_NE(movietest::ColourName(window.PixelAt(1000, 740)), "white") << "the picture beyond the rectangle";
            EXPECT_NE(movietest::ColourName(window.PixelAt(900, 100)), "green") << "the picture beyond the rectangle";
        },
        [&](std::string& why) {
            return movietest::QuartersFillTheClientArea(
                [&](int x, int y) { return movietest::ColourName(window.PixelAt(x, y)); }, why);
        });
    if (spilled) {
        view.Stop();
        return;
    }

    const Counts alone = SampleOutside(window, 1500);
    std::printf("Draw alone, class brush the host's colour: outside the rectangle black in %d, the host's colour "
                "in %d of %d samples\n",
                alone.black, alone.host, alone.samples);
    EXPECT_GE(alone.black * 10, alone.samples * 9) << "the area outside was expected to turn black";

    window.after = FillAround;
    const Counts painted = SampleOutside(window, 1500);
    std::printf("Draw, then the host's own FillRect around it: black in %d, the host's colour in %d of %d samples\n",
                painted.black, painted.host, painted.samples);
    // How often the host's paint wins the race with the renderer's wipe
    // depends on the machine's load (22 to 39 of 45 seen alone, 7 of 39 with
    // the whole suite running at once); without it, never.
    EXPECT_GT(painted.host, alone.host) << "the host's painting never showed in " << painted.samples << " samples";
    EXPECT_EQ(movietest::ColourName(window.PixelAt(8, 8)), "red") << "the movie is still inside the rectangle";
    view.Stop();
}

TEST(HostWindowScreen, AfterShowFalseTheRendererGoesOnDrawingAndStopLeavesTheLastPicture)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    // a test picture that moves from frame to frame, 4 s
    view.SetMovie(MediaPath("check-whole.mp4").c_str(), "moving");
    view.Play(false, false);
    const DWORD played = GetTickCount();
    // the movie on the screen: most of the grid no longer the window's black
    const auto shows = [&] {
        int black = 0;
        const std::vector<COLORREF> now = Picture(window);
        for (COLORREF c : now) black += IsBlack(c);
        return !now.empty() && black * 2 < static_cast<int>(now.size());
    };
    ASSERT_GE(window.PumpUntil(shows, 30000), 0) << "no picture within 30 s of Play";
    window.Pump(300);
    const std::vector<COLORREF> playing = Picture(window);

    // Ten samples 100 ms apart, all within the 4 s movie by the clock (it
    // does not wait for a busy machine), and IsPlaying asked before its end.
    view.Show(false);
    ASSERT_FALSE(view.IsShow());
    int changes = 0, samples = 0;
    std::vector<COLORREF> before = Picture(window);
    while (samples < 10 && GetTickCount() - played < 3000) {
        window.Pump(100);
        const std::vector<COLORREF> now = Picture(window);
        changes += Differing(before, now) > 3;
        ++samples;
        before = now;
    }
    const DWORD asked = GetTickCount() - played;
    const bool playingHidden = view.IsPlaying();
    int blackAfterHide = 0;
    for (COLORREF c : before) blackAfterHide += IsBlack(c);
    std::printf("after Show(false): the picture changed in %d of %d samples 100 ms apart; %d of %zu points black; "
                "IsPlaying asked %lu ms after Play\n",
                changes, samples, blackAfterHide, before.size(), static_cast<unsigned long>(asked));
    ASSERT_GE(samples, 3) << "only " << samples << " samples of the hidden movie before 3 s of its 4 s had gone";
    EXPECT_TRUE(playingHidden) << "IsPlaying false " << asked << " ms into a movie of 4 s";
    // how many samples see a new frame is the machine's (10 of 10 alone, 2 of
    // 6 beside a load of twice the cores, where the renderer drops frames);
    // one that stopped drawing at Show(false) would show at most its last one
    EXPECT_GE(changes, 2) << "the hidden movie was expected to go on reaching the screen";

    view.Stop();
    window.Pump(300);
    const std::vector<COLORREF> stopped = Picture(window);
    window.Pump(500);
    const int changedAfterStop = Differing(stopped, Picture(window));
    int blackAfterStop = 0;
    for (COLORREF c : stopped) blackAfterStop += IsBlack(c);
    std::printf("after Stop: %d of %zu points black, %d changed in the next 500 ms; %d differ from the playing picture\n",
                blackAfterStop, stopped.size(), changedAfterStop, Differing(playing, stopped));
    EXPECT_LT(blackAfterStop * 2, static_cast<int>(stopped.size())) << "the last picture was expected to stay";
    EXPECT_EQ(changedAfterStop, 0) << "nothing draws after Stop";
}

}  // namespace
