/*
 * Asks Windows for the usable desktop rectangle, and tests a slot by reading one pixel of a small
 * coloured topmost window back off the screen.
 */
#include "Desktop.h"

#include <windows.h>

#include "CheckCommand.h"

namespace moviehost {

ScreenRect WorkArea()
{
    RECT r;
    // If the query fails, the whole primary screen stands in, taskbar included.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
        r = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ScreenRect area;
    area.left = r.left;
    area.top = r.top;
    area.right = r.right;
    area.bottom = r.bottom;
    return area;
}

bool ScreenShows(const ScreenRect& slot)
{
    const int size = 8;
    const COLORREF colour = RGB(0x12, 0x9A, 0x3C);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "moviehost-probe";
    // The class outlives the call, so later calls fail to register it again and use the existing
    // one.
    RegisterClassA(&wc);
    // Right and bottom are exclusive: a slot ending at 800 puts the probe on pixels 792 to 799.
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
        // GDI batches drawing; unflushed, the fill could come after the pixel is read.
        GdiFlush();
        HDC screen = GetDC(nullptr);
        // Off the screen GetPixel gives CLR_INVALID, which never equals the colour.
        shown = GetPixel(screen, x + size / 2, y + size / 2) == colour;
        ReleaseDC(nullptr, screen);
    }
    DestroyWindow(probe);
    DeleteObject(brush);
    return shown;
}

}  // namespace moviehost
