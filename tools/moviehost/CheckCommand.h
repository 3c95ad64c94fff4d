// One movie file through the module exactly as a game host plays it, and the
// verdict a content maker reads: plays, partial or does not play, with reasons.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class cMovieView;

namespace moviehost {

extern const char kPlays[];
extern const char kPartial[];
extern const char kDoesNotPlay[];

struct CheckSettings {
    bool quick = false;      // decide from the graph and the first frames, without playing to the end
    double timeout = 0.0;    // 0: from the movie's length
    bool progress = true;    // a progress line while the movie plays
    bool progressOnErr = false;
    int index = 1, count = 1;  // "file 3 of 25"
};

struct CheckResult {
    std::string file;  // as given, UTF-8
    std::string verdict = kDoesNotPlay;
    std::vector<std::string> reasons;
    std::vector<std::string> warnings;
    std::vector<std::string> details;  // "rendered:   yes" and the like, in order, for people
    bool hasLength = false;
    double length = 0.0;
    bool hasEnd = false;
    double end = 0.0;  // seconds after Play when IsPlaying read false
    bool hasCoverage = false;
    double coverage = 0.0;
    std::vector<struct Frame> frames;  // sampled frames, for the sheet
};

// The window is the host's: 1024x768 client area, black background.
CheckResult CheckMovie(HWND window, cMovieView* view, const std::string& file, const CheckSettings& settings);

// Pumps the window's messages for `ms`; false once the window is gone.
bool Pump(HWND window, DWORD ms);

extern const RECT kVideoRect;

}  // namespace moviehost
