// Runs the Direct3D 9 sample host (samples/d3d9host) and reads what its window
// shows on the screen, the way a person in front of it sees it:
//
//   D3DHostScreenCheck D3D9HOST.exe MOVIE [SHOTS_FOLDER]
//
// The movie is the test picture of four coloured quarters. Every 40 ms the
// check reads the centres of the four quarters of the 800x600 rectangle and
// two points outside it, and names what it sees: the host's scene (its clear
// colour), the movie, or something else. It passes when the host's scene came
// first, then the movie with nothing of the scene between its first and last
// sighting (the host presented nothing over it) and the host's colour around
// it in at least a quarter of the samples, then the host's scene again after the movie, and the host ended by
// itself with status 0. With SHOTS_FOLDER it saves a picture of the window
// at each change of what it sees (NN-what.png), to look at.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Screenshot.h"

namespace {

// The colours samples/d3d9host uses.
const COLORREF kClearColour = RGB(32, 96, 160);
const COLORREF kSurroundColour = RGB(96, 48, 16);

bool Near(COLORREF got, COLORREF want, int tolerance)
{
    return std::abs(GetRValue(got) - GetRValue(want)) <= tolerance &&
           std::abs(GetGValue(got) - GetGValue(want)) <= tolerance &&
           std::abs(GetBValue(got) - GetBValue(want)) <= tolerance;
}

enum class Seen { Nothing, Scene, Movie, Other };

const char* Name(Seen seen)
{
    switch (seen) {
    case Seen::Nothing: return "no window";
    case Seen::Scene: return "scene";
    case Seen::Movie: return "movie";
    default: return "other";
    }
}

struct Sample {
    DWORD ms;
    Seen seen;
    bool surroundPainted;
    COLORREF centre;
};

// The points read, in client coordinates: the centres of the movie's
// quarters (red, lime, blue, white in the test picture), clear of the
// triangle the scene turns in the middle of the window.
struct Point {
    int x, y;
};
const Point kQuarters[4] = {{100, 75}, {700, 75}, {100, 525}, {700, 525}};
const COLORREF kQuarterColours[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
const Point kOutside[2] = {{950, 300}, {400, 700}};

COLORREF ScreenPixel(HDC screen, HWND hwnd, Point p)
{
    POINT at = {p.x, p.y};
    ClientToScreen(hwnd, &at);
    return GetPixel(screen, at.x, at.y);
}

Sample Read(HWND hwnd, DWORD ms)
{
    Sample sample = {ms, Seen::Nothing, false, 0};
    if (!hwnd) return sample;
    HDC screen = GetDC(nullptr);
    COLORREF quarters[4];
    for (int i = 0; i < 4; ++i) quarters[i] = ScreenPixel(screen, hwnd, kQuarters[i]);
    bool movie = true, scene = true;
    for (int i = 0; i < 4; ++i) {
        movie = movie && Near(quarters[i], kQuarterColours[i], 60);
        scene = scene && Near(quarters[i], kClearColour, 8);
    }
    sample.seen = movie ? Seen::Movie : scene ? Seen::Scene : Seen::Other;
    sample.surroundPainted = true;
    for (const Point& p : kOutside)
        sample.surroundPainted = sample.surroundPainted && Near(ScreenPixel(screen, hwnd, p), kSurroundColour, 8);
    sample.centre = quarters[0];
    ReleaseDC(nullptr, screen);
    return sample;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: D3DHostScreenCheck D3D9HOST.exe MOVIE [SHOTS_FOLDER]\n");
        return 2;
    }
    std::string command = std::string("\"") + argv[1] + "\" \"" + argv[2] + "\" 1.5";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(argv[1], &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::printf("FAIL: could not start %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }

    std::vector<Sample> samples;
    const DWORD start = GetTickCount();
    bool ended = false;
    while (GetTickCount() - start < 60000) {
        if (WaitForSingleObject(process.hProcess, 40) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        HWND hwnd = FindWindowA("d3d9host", nullptr);
        samples.push_back(Read(hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr, GetTickCount() - start));
        const size_t n = samples.size();
        if (argc > 3 && samples[n - 1].seen != Seen::Nothing && (n == 1 || samples[n - 2].seen != samples[n - 1].seen)) {
            char path[MAX_PATH];
            std::snprintf(path, sizeof path, "%s\\%02u-%s.png", argv[3], static_cast<unsigned>(n),
                          Name(samples[n - 1].seen));
            std::string error;
            if (!moviehost::SaveClientScreenshot(hwnd, path, error)) std::printf("%s: %s\n", path, error.c_str());
        }
    }
    DWORD status = 1;
    if (!ended) {
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // The timeline, condensed to runs of the same sighting.
    std::printf("seen on the screen (ms after start: what, samples):\n");
    for (size_t i = 0; i < samples.size();) {
        size_t j = i;
        int painted = 0;
        while (j < samples.size() && samples[j].seen == samples[i].seen) painted += samples[j++].surroundPainted;
        std::printf("  %6lu: %s x%u", static_cast<unsigned long>(samples[i].ms), Name(samples[i].seen),
                    static_cast<unsigned>(j - i));
        if (samples[i].seen == Seen::Movie) std::printf(", surround painted in %d", painted);
        if (samples[i].seen == Seen::Other)
            std::printf(", first (%d,%d,%d) at the red quarter", GetRValue(samples[i].centre),
                        GetGValue(samples[i].centre), GetBValue(samples[i].centre));
        std::printf("\n");
        i = j;
    }

    int failures = 0;
    auto fail = [&](const char* what) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    };
    if (!ended) fail("the host did not end within 60 s");
    if (ended && status != 0) {
        std::printf("FAIL: the host ended with status %lu\n", static_cast<unsigned long>(status));
        ++failures;
    }
    size_t firstScene = samples.size(), firstMovie = samples.size(), lastMovie = 0, lastScene = 0;
    int movieSamples = 0, paintedDuringMovie = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i].seen == Seen::Scene) {
            if (firstScene == samples.size()) firstScene = i;
            lastScene = i;
        }
        if (samples[i].seen == Seen::Movie) {
            if (firstMovie == samples.size()) firstMovie = i;
            lastMovie = i;
            ++movieSamples;
            paintedDuringMovie += samples[i].surroundPainted;
        }
    }
    if (firstScene == samples.size()) fail("the host's scene never showed");
    if (firstMovie == samples.size()) fail("the movie never showed in the 800x600 rectangle");
    if (failures == 0) {
        if (firstScene > firstMovie) fail("the movie showed before the host's scene");
        for (size_t i = firstMovie; i <= lastMovie; ++i)
            if (samples[i].seen == Seen::Scene) {
                fail("the host's scene showed while the movie played");
                break;
            }
        // The renderer wipes the area between the host's paints: a busy
        // machine catches more of the black, none of the host's colour only
        // when the host does not paint there.
        if (paintedDuringMovie * 4 < movieSamples) fail("the area outside the rectangle was not painted during the movie");
        if (lastScene < lastMovie) fail("the host's scene did not come back after the movie");
    }
    if (failures) return 1;
    std::printf("d3d9host: scene, movie (%d samples, surround painted in %d), scene again; status 0\n", movieSamples,
                paintedDuringMovie);
    return 0;
}
