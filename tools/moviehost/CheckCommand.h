// One movie file through the module exactly as a game host plays it: what
// is seen on the way (the facts), and nothing concluded from them: the check
// that started the player judges them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Facts.h"
#include "Reasons.h"
#include "Screenshot.h"

class cMovieView;

namespace moviehost {

struct CheckSettings {
    bool quick = false;      // decide from the graph and the first frames, without playing to the end
    double timeout = 0.0;    // 0: from the movie's length
    double speed = 1.0;      // the machine's speed, for the time limits (Budgets.h)
    bool progress = true;    // a progress line while the movie plays
    bool progressOnErr = false;
    int index = 1, count = 1;  // "file 3 of 25"
    // told the position and the length while the movie plays (a child tells its parent)
    std::function<void(double position, double length)> onProgress;
};

struct CheckResult {
    Facts facts;
    std::vector<Frame> frames;  // sampled frames, for the sheet
    // A window of a renderer of the platform's own (not the module's): where
    // the platform placed it, and where it was kept, beside the host's
    struct OtherWindow {
        RECT placed, kept;
    };
    std::vector<OtherWindow> otherWindows;
};

// The window is the host's: 1024x768 client area, black background.
CheckResult CheckMovie(HWND window, cMovieView* view, const std::string& file, const CheckSettings& settings);

// What the file's own header says (no platform call but reading the file):
// the parent reads it too for a player that gave no answer, whose likely
// cause the header may show.
ContainerFacts ReadContainerFile(const std::string& file);

// Pumps the window's messages for `ms`; false once the window is gone.
bool Pump(HWND window, DWORD ms);

extern const RECT kVideoRect;

}  // namespace moviehost
