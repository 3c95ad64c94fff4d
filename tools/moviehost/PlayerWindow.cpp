/*
 * Makes the player's one window and routes its paint requests to a movie view. MakeWindow notes
 * the time and creates the window; PaintWith then sets the view that WindowProc calls on WM_PAINT,
 * and null hands painting back to the system. WindowJson reports the place with the noted time, so
 * it follows MakeWindow.
 */
#include "PlayerWindow.h"

#include "MovieView.h"

namespace moviehost {

namespace {

cMovieView* g_paintingView = nullptr;  // the view whose Draw answers a paint request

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
        // No quit message is posted: RunChild learns of the closing from IsWindow.
        DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

const DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;

}  // namespace

SIZE FrameSize()
{
    RECT frame = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, kWindowStyle, FALSE);
    // The adjusted left and top are negative: borders 3 wide give -3 to 1027, so 1030.
    return {frame.right - frame.left, frame.bottom - frame.top};
}

uint64_t ClockMs()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100 ns units, 10000 to the millisecond.
    return ((uint64_t(now.dwHighDateTime) << 32) | now.dwLowDateTime) / 10000;
}

namespace {
uint64_t g_windowOpened = 0;  // when MakeWindow was called
}  // namespace

void PaintWith(cMovieView* view) { g_paintingView = view; }

HWND MakeWindow(int x, int y)
{
    // Taken before creation, so the window is never on screen earlier than the time reported.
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

nlohmann::json Rect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

nlohmann::json WindowJson(HWND hwnd)
{
    RECT r = {};
    // A destroyed window fails here and gives JSON null, which RunChild tests before adding
    // "others".
    if (!GetWindowRect(hwnd, &r)) return nullptr;
    return {{"rect", Rect(r)}, {"opened_ms", g_windowOpened}};
}

}  // namespace moviehost
