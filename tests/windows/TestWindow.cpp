/*
 * Puts a window on the real desktop and reads colours back off the screen. The constructor creates
 * the window and stores its object in the window's user data, where WindowProc looks it up. Pump
 * marks the whole client area invalid at intervals and lets PumpThread dispatch the resulting
 * WM_PAINT, which WindowProc hands to the view, else to the paint function. Painting therefore
 * happens only while messages are being pumped.
 */
#include "TestWindow.h"

#include <cstdio>

#include "MovieView.h"

namespace movietest {

namespace {

const char kClassName[] = "MovieTestWindow";

void RegisterOnce(WNDPROC proc)
{
    // The class stays registered for the whole process, so later windows reuse it.
    static bool registered = false;
    if (registered) return;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    RegisterClassA(&wc);
    registered = true;
}

}  // namespace

TestWindow::TestWindow()
{
    RegisterOnce(WindowProc);
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    // The adjusted rectangle can start at negative coordinates, so the window's size is taken as
    // right minus left and bottom minus top.
    AdjustWindowRect(&frame, style, FALSE);
    hwnd_ = CreateWindowA(kClassName, "movie test", style, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                          nullptr, nullptr, GetModuleHandleA(nullptr), this);
    // Messages sent during CreateWindowA arrive before this, find a null pointer and go to
    // DefWindowProcA.
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetForegroundWindow(hwnd_);
    UpdateWindow(hwnd_);
    Pump(200);
}

TestWindow::~TestWindow()
{
    if (hwnd_) DestroyWindow(hwnd_);
    PumpThread(50);
}

LRESULT CALLBACK TestWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_PAINT && self) {
        ++self->paintRequests;
        if (self->view_ || self->paint_) {
            // Draw opens and closes the paint cycle itself; when it has
            // nothing to draw the request still has to be answered.
            if (self->view_)
                self->view_->Draw();
            else
                self->paint_();
            // An area left invalid would bring WM_PAINT back at once, and PumpThread's inner loop
            // would not run dry.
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

void TestWindow::Pump(DWORD ms)
{
    const DWORD start = GetTickCount();
    DWORD lastRepaint = 0;
    do {
        const DWORD now = GetTickCount() - start;
        // Zero means no repaint yet, so even Pump(0) asks for one. A first request at 0 ms is
        // stored as 1, and the next is due from 41 ms.
        if (now - lastRepaint >= 40 || lastRepaint == 0) {
            InvalidateRect(hwnd_, nullptr, FALSE);
            lastRepaint = now ? now : 1;
        }
        PumpThread(5);
    } while (GetTickCount() - start < ms);
}

COLORREF TestWindow::PixelAt(int x, int y) const { return ScreenPixel(hwnd_, x, y); }

std::string TestWindow::ColourAt(int x, int y) const { return ColourName(PixelAt(x, y)); }

COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(window, &p);
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

std::string ColourName(COLORREF c)
{
    const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // Levels from 91 to 159 are neither on nor off, so (200,120,40) is "other". Black also needs a
    // sum below 60: (40,40,40) is "other" too.
    auto on = [](int v) { return v >= 160; };
    auto off = [](int v) { return v <= 90; };
    if (on(r) && off(g) && off(b)) return "red";
    if (off(r) && on(g) && off(b)) return "green";
    if (off(r) && off(g) && on(b)) return "blue";
    if (on(r) && on(g) && on(b)) return "white";
    if (off(r) && off(g) && off(b) && r + g + b < 60) return "black";
    char text[48];
    std::snprintf(text, sizeof text, "other (%d,%d,%d)", r, g, b);
    return text;
}

std::string MediaPath(const char* name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    // From C:\tree\bin\test.exe the two cuts leave C:\tree, then C:\tree\media\name.
    dir = dir.substr(0, dir.find_last_of("\\/"));     // bin
    dir = dir.substr(0, dir.find_last_of("\\/"));     // build tree
    return dir + "\\media\\" + name;
}

void PumpThread(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

}  // namespace movietest
