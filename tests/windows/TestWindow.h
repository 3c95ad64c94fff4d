// A host's window for tests on the real platform: bigger than the video's
// 800x600 rectangle, painted black, with the movie view's Draw in its paint
// handler the way a game host calls it. Pixels are read off the screen, that
// is what a person in front of it would see.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class cMovieView;

namespace movietest {

constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;

class TestWindow {
public:
    TestWindow();
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND Handle() const { return hwnd_; }

    // The view whose Draw answers the window's paint requests (null: none).
    void SetView(cMovieView* view) { view_ = view; }
    // Or what answers them in its place, such as a view's Draw reached
    // through another interface.
    void SetPaint(std::function<void()> paint) { paint_ = std::move(paint); }

    // Handles messages for `ms` milliseconds, asking for a repaint every 40 ms.
    void Pump(DWORD ms);
    // Handles messages until `done` returns true or `ms` have passed; returns
    // the milliseconds it took, or -1 on timeout.
    template <class Done>
    long PumpUntil(Done done, DWORD ms)
    {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < ms) {
            if (done()) return static_cast<long>(GetTickCount() - start);
            Pump(20);
        }
        return done() ? static_cast<long>(GetTickCount() - start) : -1;
    }

    // Colour at client coordinates, read from the screen.
    COLORREF PixelAt(int x, int y) const;
    // Rough name of that colour: "red", "green", "blue", "white", "black" or
    // "other (r,g,b)".
    std::string ColourAt(int x, int y) const;

    int paintRequests = 0;

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    cMovieView* view_ = nullptr;
    std::function<void()> paint_;
};

// Colour at client coordinates of any window, this program's or another's,
// read from the screen.
COLORREF ScreenPixel(HWND window, int x, int y);
// Rough name of a colour: "red", "green", "blue", "white", "black" or
// "other (r,g,b)".
std::string ColourName(COLORREF c);

// A file of the test media (made by the build beside bin/, in media/).
std::string MediaPath(const char* name);

// Sleeps while handling the thread's messages (COM's apartment needs them).
void PumpThread(DWORD ms);

}  // namespace movietest
