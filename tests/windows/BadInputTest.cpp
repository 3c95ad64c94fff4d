// Files and windows as users get them wrong, on the real platform: nothing may
// crash or hang, and a movie the platform cannot play reads as not playing.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MovieView.h"
#include "TestWindow.h"

using movietest::MediaPath;
using movietest::TestWindow;

namespace {

// a call that takes longer has hung: a generous outer limit, as a loaded
// machine stretches every call of the platform
constexpr DWORD kCallLimitMs = 60000;

std::string TempDir()
{
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    std::string dir = std::string(base) + "movie-bad-input";
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

std::vector<char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

template <class Call>
void Answers(const char* what, const std::string& file, Call call)
{
    const DWORD start = GetTickCount();
    call();
    EXPECT_LT(GetTickCount() - start, kCallLimitMs) << what << " on " << file;
}

// Plays `path` as a host does and returns whether it ever read as playing
// after Play, and whether it reads as not playing in the end.
struct Outcome {
    bool playedAfterPlay = false;
    bool endedOrNeverPlayed = false;
};

Outcome PlayAsHost(const std::string& path)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    Outcome outcome;
    Answers("SetMovie", path, [&] { view.SetMovie(path.c_str(), "bad"); });
    EXPECT_TRUE(view.IsShow());
    Answers("Play", path, [&] { view.Play(false, false); });
    window.Pump(400);
    Answers("Draw", path, [&] { view.Draw(); });
    Answers("IsPlaying", path, [&] { outcome.playedAfterPlay = view.IsPlaying(); });
    outcome.endedOrNeverPlayed = window.PumpUntil([&] { return !view.IsPlaying(); }, 30000) >= 0;
    window.SetView(nullptr);
    Answers("Stop", path, [&] { view.Stop(); });
    EXPECT_FALSE(view.IsPlaying());
    return outcome;
}

TEST(BadInputTest, FilesThePlatformCannotPlayReadAsNotPlaying)
{
    const std::string dir = TempDir();

    const std::vector<char> mp4 = ReadAll(MediaPath("quarters.mp4"));
    ASSERT_GT(mp4.size(), 1000u);
    WriteAll(dir + "\\cut.mp4", std::vector<char>(mp4.begin(), mp4.begin() + mp4.size() / 2));

    std::vector<char> noise(64 * 1024);
    unsigned state = 12345;
    for (char& c : noise) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 24);
    WriteAll(dir + "\\random.avi", noise);

    const std::string tooLong = dir + "\\" + std::string(300, 'x') + ".avi";

    struct Case {
        const char* what;
        std::string path;
    } const cases[] = {
        {"a file cut off half way", dir + "\\cut.mp4"},
        {"random bytes named .avi", dir + "\\random.avi"},
        {"a folder", dir},
        {"a path of 300 characters", tooLong},
        {"a file that does not exist", dir + "\\missing.mp4"},
        {"an empty path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // said as it begins: a test ended at its timeout shows which case it was in
        std::printf("case: %s\n", c.what);
        std::fflush(stdout);
        const DWORD start = GetTickCount();
        const Outcome outcome = PlayAsHost(c.path);
        EXPECT_TRUE(outcome.endedOrNeverPlayed) << "still reads as playing after 30 s";
        std::printf("case: %s: %lu ms\n", c.what, static_cast<unsigned long>(GetTickCount() - start));
    }
}

TEST(BadInputTest, PathInTheAnsiCodePageReachesThePlatformWhole)
{
    // "é" as the ANSI code page writes it, where it can
    char accented[8] = {};
    BOOL lossy = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, L"\u00e9", 1, accented, sizeof accented - 1, nullptr, &lossy);
    if (bytes <= 0 || lossy) GTEST_SKIP() << "code page " << GetACP() << " has no \u00e9";

    const std::string path = TempDir() + "\\caf" + accented + ".mp4";
    ASSERT_TRUE(CopyFileA(MediaPath("quarters.mp4").c_str(), path.c_str(), FALSE)) << path;

    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    view.SetMovie(path.c_str(), "accented");
    view.Play(false, false);
    window.PumpUntil([&] { return window.ColourAt(600, 450) == "white"; }, 30000);
    EXPECT_TRUE(view.IsPlaying()) << "code page " << GetACP();
    EXPECT_EQ(window.ColourAt(600, 450), "white");
    window.SetView(nullptr);
    view.Stop();
}

TEST(BadInputTest, WindowDestroyedByTheHostWhileAMovieIsSet)
{
    cMovieView view;
    HWND gone = nullptr;
    {
        TestWindow window;
        gone = window.Handle();
        view.Create(gone);
        view.SetMovie(MediaPath("quarters.mp4").c_str(), "orphan");
        view.Play(false, false);
        window.Pump(300);
    }  // the host destroys its window while the movie runs; the view still names it
    ASSERT_FALSE(IsWindow(gone));
    movietest::PumpThread(300);

    Answers("Draw", "a destroyed window", [&] { view.Draw(); });
    Answers("IsPlaying", "a destroyed window", [&] { view.IsPlaying(); });
    Answers("Stop", "a destroyed window", [&] { view.Stop(); });
    Answers("SetMovie", "a destroyed window", [&] { view.SetMovie(MediaPath("quarters.mp4").c_str(), "next"); });
    Answers("Draw", "a destroyed window", [&] { view.Draw(); });
    EXPECT_TRUE(view.IsShow());
    // Not Play: Wine 8.0's renderer divides by zero in its own thread when it
    // runs into a window that was gone before it was given, with direct calls
    // as much as through the module. A host gives the view a live window.
    Answers("Stop", "a destroyed window", [&] { view.Stop(); });
    EXPECT_FALSE(view.IsShow());

    // a new window, and the view plays again
    TestWindow window;
    window.SetView(&view);
    view.Create(window.Handle());
    view.SetMovie(MediaPath("quarters.mp4").c_str(), "again");
    view.Play(false, false);
    window.PumpUntil([&] { return window.ColourAt(600, 450) == "white"; }, 30000);
    EXPECT_TRUE(view.IsPlaying());
    EXPECT_EQ(window.ColourAt(600, 450), "white");
    window.SetView(nullptr);
    view.Stop();
}

}  // namespace
