// The player's window, as a game host's: a 1024x768 client area on a black
// background, whose paint requests the movie view's Draw answers, at a place
// of the screen the check gives it.
#pragma once

#include <windows.h>

#include <cstdint>

#include <nlohmann/json.hpp>

class cMovieView;

namespace moviehost {

constexpr int kClientWidth = 1024;  // bigger than the video's rectangle,
constexpr int kClientHeight = 768;  // so that what lies outside it shows

// The window's frame as the system draws it around the client area.
SIZE FrameSize();
// Its frame's top left corner at x, y.
HWND MakeWindow(int x, int y);
// The view whose Draw answers the window's paint requests, or null.
void PaintWith(cMovieView* view);

// Milliseconds of the system's clock, which every process reads alike: the
// times a player's window was opened and gone, compared across players.
uint64_t ClockMs();

// [left, top, right, bottom]
nlohmann::json Rect(const RECT& r);
// Where the window is on the screen, its frame's, and since when: a player's
// answer carries it, for a parent running several to show that none covered
// another. Null when it is gone.
nlohmann::json WindowJson(HWND hwnd);

}  // namespace moviehost
