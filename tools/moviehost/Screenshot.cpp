#include "Screenshot.h"

#include <cstdio>
#include <vector>

namespace moviehost {

bool SaveClientScreenshot(HWND window, const std::string& path, std::string& error)
{
    RECT client;
    GetClientRect(window, &client);
    const int width = client.right, height = client.bottom;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    SelectObject(memory, previous);

    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;  // bottom-up, as BMP files store it
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> pixels(static_cast<size_t>(stride) * height);
    const int lines = GetDIBits(memory, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (lines != height) {
        error = "could not read the screen";
        return false;
    }

    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(&file, sizeof file, 1, out) == 1 && std::fwrite(&info, sizeof info, 1, out) == 1 &&
                         std::fwrite(pixels.data(), pixels.size(), 1, out) == 1;
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

double ShareNotBlack(HWND window, const RECT& area)
{
    HDC screen = GetDC(nullptr);
    int seen = 0, lit = 0;
    const int steps = 16;
    for (int i = 0; i < steps; ++i) {
        for (int j = 0; j < steps; ++j) {
            POINT p = {area.left + (2 * i + 1) * (area.right - area.left) / (2 * steps),
                       area.top + (2 * j + 1) * (area.bottom - area.top) / (2 * steps)};
            ClientToScreen(window, &p);
            const COLORREF c = GetPixel(screen, p.x, p.y);
            ++seen;
            // the window's background is pure black; a decoded video's black is
            // not quite (16, 16, 16 in studio range), so any other value is video
            if (c != CLR_INVALID && c != RGB(0, 0, 0)) ++lit;
        }
    }
    ReleaseDC(nullptr, screen);
    return seen ? static_cast<double>(lit) / seen : 0.0;
}

}  // namespace moviehost
