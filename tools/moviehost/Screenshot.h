// Pictures of what the screen shows of a window: frames read back from the
// screen, the share of the movie's rectangle they show picture in, and the
// contact sheet that puts several of them side by side in a PNG file.
#pragma once

#include <windows.h>
#include <strmif.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Compare.h"

namespace moviehost {

struct Frame {
    Picture client;     // the window's client area as the screen shows it
    double at = 0.0;    // seconds after Play
};

// Reads the client area of `window` from the screen.
bool CaptureClient(HWND window, Picture& picture);

// The frame the renderer holds now, as the movie's own pixels; false where the
// renderer cannot give it (Wine 8's answers E_NOTIMPL).
bool CurrentImage(IVMRWindowlessControl* windowless, Picture& image);

// Share of `rect` (client coordinates) where the screen shows picture, from 0
// to 1. The window's background is pure black; the renderer's output is not
// (even a black movie reaches the screen as about (17, 15, 17) under Wine), so
// a point that is pure black is background, unless the renderer's own image,
// stretched over the rectangle, is dark at that point too: then it is the
// movie's own black that a renderer putting out pure black has drawn.
double Coverage(const Picture& client, const RECT& rect, const Picture* image);

// Whether anything but the background shows outside `rect`.
bool DrawnOutside(const Picture& client, const RECT& rect);

// Saves the client area of `window`, as the screen shows it, to a PNG file
// (`path` in UTF-8). Returns false, with the reason in `error`, when it cannot.
bool SaveClientScreenshot(HWND window, const std::string& path, std::string& error);

// Writes the frames side by side, each labelled with its time and with
// `rect` outlined, under a title line, as PNG through the platform's imaging
// component. Returns false, with the reason in `error`, when it cannot.
bool SaveContactSheet(const std::vector<Frame>& frames, const RECT& rect, const std::string& title,
                      const std::wstring& path, std::string& error);

}  // namespace moviehost
