// Reads another program's window off the screen, as a person in front of it
// sees it: the test movie's quarters (red, green, blue, white) over the whole
// 800x600 rectangle of its client area, and black outside it.
//
//   ScreenProbe WINDOW_CLASS TIMEOUT_MS [SCREENSHOT.png]
//
// Prints "probe: waiting for WINDOW_CLASS" once it runs, so that a script
// starts the program under test only then; waits for the window and for the
// movie's first frame, prints one line a point and saves the client area to
// SCREENSHOT. Exit status 0 when every point shows its colour.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PlatformFaults.h"
#include "Screenshot.h"
#include "TestWindow.h"

using movietest::ColourName;
using movietest::ScreenPixel;

namespace {

struct Point {
    int x, y;
    const char* colour;
};
const Point kPoints[] = {
    // inside, near each corner of each quarter
    {8, 8, "red"},       {392, 292, "red"},     {408, 8, "green"},   {792, 292, "green"},
    {8, 308, "blue"},    {392, 592, "blue"},    {408, 308, "white"}, {792, 592, "white"},
    // outside: right of the rectangle, below it, and the far corner
    {815, 100, "black"}, {1000, 300, "black"}, {100, 615, "black"}, {600, 740, "black"},
    {1015, 760, "black"},
};

std::string At(HWND window, int x, int y) { return ColourName(ScreenPixel(window, x, y)); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: ScreenProbe WINDOW_CLASS TIMEOUT_MS [SCREENSHOT.png]\n");
        return 2;
    }
    const char* windowClass = argv[1];
    const DWORD timeout = static_cast<DWORD>(std::atol(argv[2]));
    std::printf("probe: waiting for %s\n", windowClass);
    std::fflush(stdout);

    const DWORD start = GetTickCount();
    HWND window = nullptr;
    while (!(window = FindWindowA(windowClass, nullptr)) && GetTickCount() - start < timeout) Sleep(20);
    if (!window) {
        std::printf("FAIL: no window of class %s within %lu ms\n", windowClass, static_cast<unsigned long>(timeout));
        return 1;
    }
    // The first frame comes a few tenths of a second after Play.
    while (!(At(window, 8, 8) == "red" && At(window, 792, 592) == "white") && GetTickCount() - start < timeout)
        Sleep(20);

    RECT client;
    GetClientRect(window, &client);
    std::printf("probe: client area %ldx%ld\n", client.right, client.bottom);
    int wrong = 0;
    const std::string failed = movietest::FailureLine(movietest::kWine10IgnoresTheRectangle);
    for (const Point& p : kPoints) {
        const std::string seen = At(window, p.x, p.y);
        const bool ok = seen == p.colour;
        wrong += ok ? 0 : 1;
        std::printf("%s at (%d, %d): %s%s%s\n", ok ? "ok  " : failed.c_str(), p.x, p.y, seen.c_str(),
                    ok ? "" : ", not ", ok ? "" : p.colour);
    }
    if (argc > 3) {
        std::string error;
        if (!moviehost::SaveClientScreenshot(window, argv[3], error))
            std::printf("probe: no screenshot: %s\n", error.c_str());
    }
    wrong = movietest::CountMarkedFailures(movietest::kWine10IgnoresTheRectangle, wrong,
                                           (std::string("ScreenProbe ") + windowClass).c_str(), [&](std::string& why) {
                                               return movietest::QuartersFillTheClientArea(
                                                   [&](int x, int y) { return At(window, x, y); }, why,
                                                   client.right, client.bottom);
                                           });
    return wrong ? 1 : 0;
}
