// The desktop the players' windows go on: its work area, and whether the
// screen shows a place of it.
#pragma once

#include "Batch.h"

namespace moviehost {

// The desktop's work area, where the windows go: the screen without the
// taskbar's part of it.
ScreenRect WorkArea();

// Whether the screen shows a window in `slot`: a small one at its bottom
// right corner, painted and read back off the screen. Under Wine the
// desktop's size is that of the X screen of the first program of the Wine
// session (its prefix's server), and a program on a smaller X screen beside
// it has slots that the desktop holds and its screen does not, which would
// read black.
bool ScreenShows(const ScreenRect& slot);

}  // namespace moviehost
