// Pictures of what the screen shows of a window.
#pragma once

#include <windows.h>

#include <string>

namespace moviehost {

// Saves the client area of `window`, as it is on the screen, to a 24-bit BMP
// file. Returns false, with the reason in `error`, when it cannot.
bool SaveClientScreenshot(HWND window, const std::string& path, std::string& error);

// Share of points of a grid over the rectangle (client coordinates) whose
// colour on the screen is not the pure black of the window's background,
// from 0 to 1.
double ShareNotBlack(HWND window, const RECT& area);

}  // namespace moviehost
