// The platform checks itself before the files: movies whose pictures and
// lengths are known (an uncompressed AVI this program writes, and an H.264
// MP4 shipped beside it) go through the same check, and what comes out wrong
// with them is the platform's, not any file's.
#pragma once

#include <windows.h>

#include <string>

#include "Facts.h"

class cMovieView;

namespace moviehost {

// Plays the test movies in `window` through `view` and says what this
// platform does with them. Run in a child process of its own, as the files are.
PlatformFacts CheckPlatform(HWND window, cMovieView* view);

// Writes the uncompressed test movie: four quarters of known colours (red top
// left, green top right, blue bottom left, white bottom right), 160x120,
// 25 frames a second, `frames` frames.
bool WriteTestAvi(const std::wstring& path, int frames, std::string& error);

}  // namespace moviehost
