// The movie view on the real platform: a real filter graph, a real renderer,
// a real window, pixels read off the screen.
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "MovieView.h"
#include "PlatformFaults.h"
#include "TestWindow.h"

using movietest::MediaPath;
using movietest::TestWindow;

namespace {

// Each movie shows red, green, blue and white quarters (top left, top right,
// bottom left, bottom right) at 320x240: seen over the whole 800x600
// rectangle, it has been scaled into it.
class PlaybackTest : public ::testing::TestWithParam<const char*> {
protected:
    std::string Movie() const { return MediaPath(GetParam()); }
};

TEST_P(PlaybackTest, VideoFillsTheRectangleAndNothingOutsideIt)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    view.SetMovie(Movie().c_str(), "quarters");
    view.Play(false, false);
    // the first frame comes a few tenths of a second after Play; a busy
    // machine may take longer
    window.PumpUntil([&] { return window.ColourAt(8, 8) == "red" && window.ColourAt(792, 592) == "white"; }, 30000);

    struct Point {
        int x, y;
        const char* colour;
    } const points[] = {
        // inside, near each corner of each quarter
        {8, 8, "red"},       {392, 292, "red"},     {408, 8, "green"},   {792, 292, "green"},
        {8, 308, "blue"},    {392, 592, "blue"},    {408, 308, "white"}, {792, 592, "white"},
        // outside: right of the rectangle, below it, and the far corner
        {815, 100, "black"}, {1000, 300, "black"}, {100, 615, "black"}, {600, 740, "black"},
        {1015, 760, "black"},
    };
    const auto checkPoints = [&] {
        for (const Point& p : points)
            EXPECT_EQ(window.ColourAt(p.x, p.y), p.colour) << "at (" << p.x << ", " << p.y << ")";
    };
    if (std::string(GetParam()).find(".avi") != std::string::npos)
        movietest::KnownPlatformFault(movietest::kWine10AviInAWindowOfItsOwn, checkPoints,
                                      movietest::ActiveMovieWindowShows);
    else
        movietest::KnownPlatformFault(movietest::kWine10IgnoresTheRectangle, checkPoints, [&](std::string& why) {
            return movietest::QuartersFillTheClientArea([&](int x, int y) { return window.ColourAt(x, y); }, why);
        });
    EXPECT_GT(window.paintRequests, 0);
    view.Stop();
}

TEST_P(PlaybackTest, PlaysFromSetToEndAndLoopRestartsNothing)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    view.SetMovie(Movie().c_str(), "quarters");
    EXPECT_TRUE(view.IsShow());
    EXPECT_TRUE(view.IsPlaying()) << "a set movie before its end reads as playing";

    view.Loop(true);
    view.Play(false, false);
    window.Pump(500);
    EXPECT_TRUE(view.IsPlaying());

    // a 2 s movie: its end arrives about 2 s after Play
    const long untilEnd = window.PumpUntil([&] { return !view.IsPlaying(); }, 30000);
    EXPECT_GE(untilEnd, 0) << "never reached its end";
    EXPECT_GE(untilEnd + 500, 1500);

    window.Pump(1000);
    EXPECT_FALSE(view.IsPlaying()) << "the loop flag restarted the movie";
    EXPECT_TRUE(view.IsLoop());

    // Play at the end runs the graph from where it stands: still the end
    view.Play(false, false);
    window.Pump(500);
    EXPECT_FALSE(view.IsPlaying()) << "Play after the end started the movie again";
    view.Stop();
}

INSTANTIATE_TEST_SUITE_P(UncompressedAndH264, PlaybackTest, ::testing::Values("quarters.avi", "quarters.mp4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find(".avi") != std::string::npos ? "Avi" : "Mp4";
                         });

TEST(MovieViewOnWine, StopHidesTheViewAndEndsPlayback)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    view.SetMovie(MediaPath("quarters.avi").c_str(), "quarters");
    view.Play(false, false);
    window.Pump(300);
    view.Stop();
    EXPECT_FALSE(view.IsShow());
    EXPECT_FALSE(view.IsPlaying());
    view.Play(false, false);
    window.Pump(200);
    EXPECT_FALSE(view.IsPlaying());

    // and the next movie plays again in the same view
    view.SetMovie(MediaPath("quarters.mp4").c_str(), "again");
    view.Play(false, false);
    window.PumpUntil([&] { return window.ColourAt(600, 450) == "white"; }, 30000);
    EXPECT_TRUE(view.IsPlaying());
    EXPECT_EQ(window.ColourAt(600, 450), "white");
    view.Stop();
}

TEST(MovieViewOnWine, MissingFileCrashesNothing)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    window.SetView(&view);
    view.SetMovie(MediaPath("no such movie.avi").c_str(), "missing");
    EXPECT_TRUE(view.IsShow());
    EXPECT_FALSE(view.IsPlaying());
    view.Play(false, false);
    window.Pump(300);
    EXPECT_FALSE(view.IsPlaying());
    view.Stop();
    EXPECT_FALSE(view.IsShow());
}

TEST(MovieViewOnWine, CopyHoldsTheMovieOfItsOwn)
{
    TestWindow window;
    cMovieView view;
    view.Create(window.Handle());
    view.SetMovie(MediaPath("quarters.avi").c_str(), "quarters");
    view.Play(false, false);
    window.Pump(300);

    cMovieView copy(view);
    window.SetView(&copy);
    view.Stop();  // gives up the source's references only
    window.Pump(300);
    EXPECT_TRUE(copy.IsPlaying());
    EXPECT_GE(window.PumpUntil([&] { return !copy.IsPlaying(); }, 30000), 0);

    cMovieView assigned;
    assigned = copy;
    copy.Stop();
    EXPECT_FALSE(assigned.IsPlaying()) << "the movie had ended; the graph is still there";
    window.SetView(nullptr);
    assigned.Stop();
}

}  // namespace
