// The movie's own frames as moviehost's reference decoder gets them from the
// real platform's decoders: right where the platform's renderer draws the
// same file skewed, at their times, and a reason in words where there is no
// frame to be had.
#include <windows.h>

#include <gtest/gtest.h>

#include "Compare.h"
#include "MovieProbe.h"
#include "MovieView.h"
#include "PlatformFaults.h"
#include "Reference.h"
#include "TestWindow.h"
#include "Text.h"

using namespace moviehost;

namespace {

struct Com {
    Com() { CoInitialize(nullptr); }
    ~Com() { CoUninitialize(); }
};

std::wstring Media(const char* name) { return Wide(movietest::MediaPath(name)); }

std::string Named(uint32_t rgb)
{
    return movietest::ColourName(RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// The quarters of the test pictures: red top left, green top right, blue
// bottom left, white bottom right; `at` reads a point given in shares of the
// picture's size.
void ExpectQuarters(const std::function<uint32_t(double, double)>& at, const std::string& what)
{
    EXPECT_EQ(Named(at(0.25, 0.25)), "red") << what;
    EXPECT_EQ(Named(at(0.75, 0.25)), "green") << what;
    EXPECT_EQ(Named(at(0.25, 0.75)), "blue") << what;
    EXPECT_EQ(Named(at(0.75, 0.75)), "white") << what;
    // near the corners too: a skewed picture's rows drift furthest there
    EXPECT_EQ(Named(at(0.03, 0.97)), "blue") << what;
    EXPECT_EQ(Named(at(0.97, 0.97)), "white") << what;
    EXPECT_EQ(Named(at(0.47, 0.47)), "red") << what;
    EXPECT_EQ(Named(at(0.53, 0.53)), "white") << what;
}

}  // namespace

// H.264 whose width is not a multiple of 8, which this platform's renderer
// draws as diagonal stripes; and the uncompressed AVI and plain H.264 that it
// draws right. The frame, at its own size and stretched over the 800x600
// rectangle, has the quarters at their places.
TEST(MoviehostReferenceTest, FramesAreTheMoviesOwn)
{
    Com com;
    struct Case {
        const char* file;
        int width, height;
    } cases[] = {
        {"quarters-854x480.mp4", 854, 480}, {"quarters-853x479.mp4", 853, 479}, {"quarters-250x170.mp4", 250, 170},
        {"quarters.avi", 320, 240},         {"quarters.mp4", 320, 240},
    };
    for (const Case& c : cases) {
        ReferenceDecoder decoder;
        ASSERT_TRUE(decoder.Open(Media(c.file))) << c.file << ": " << decoder.Why();
        EXPECT_EQ(decoder.Width(), c.width) << c.file;
        EXPECT_EQ(decoder.Height(), c.height) << c.file;
        Picture frame;
        ASSERT_TRUE(decoder.FrameAt(1.0, frame)) << c.file << ": " << decoder.Why();
        ASSERT_EQ(frame.width, c.width) << c.file;
        ASSERT_EQ(frame.height, c.height) << c.file;
        ExpectQuarters([&](double x, double y) { return frame.at(int(x * c.width), int(y * c.height)); },
                       std::string(c.file) + " at its own size");
        const Expected e = Expect(frame, 800, 600);
        ASSERT_EQ(e.width, 200);
        ASSERT_EQ(e.height, 150);
        ExpectQuarters([&](double x, double y) { return e.centre[size_t(y * 150) * 200 + size_t(x * 200)]; },
                       std::string(c.file) + " stretched to 800x600");
    }
}

// Every frame of a 2 s movie at 25 frames a second, from the start, in order,
// each at its own time; and a run ends when asked to, leaving the file free.
TEST(MoviehostReferenceTest, RunHandsOutEveryFrameAtItsTime)
{
    Com com;
    // the machine's speed: how long this whole run of 50 frames takes
    const DWORD wholeStart = GetTickCount();
    ReferenceDecoder decoder;
    ASSERT_TRUE(decoder.Open(Media("quarters.mp4"))) << decoder.Why();
    std::vector<double> starts;
    int taken = 0;
    const bool ran = decoder.Run(
        [&](double start) {
            starts.push_back(start);
            return starts.size() % 10 == 1 ? ReferenceDecoder::Want::Take : ReferenceDecoder::Want::Skip;
        },
        [&](double, const Picture& f) {
            ++taken;
            EXPECT_EQ(f.width, 320);
        },
        30.0);
    const DWORD whole = GetTickCount() - wholeStart;
    ASSERT_TRUE(ran) << decoder.Why();
    ASSERT_EQ(starts.size(), 50u);
    EXPECT_EQ(taken, 5);
    // x264's file starts its frames two frames in (the delay of its
    // B-frames, which the file's edit list takes back): the platform keeps
    // the file's own times, as it does when it plays the file
    EXPECT_NEAR(starts[0], 0.08, 0.002);
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_NEAR(starts[i], starts[0] + i * 0.04, 0.002) << "frame " << i;

    ReferenceDecoder stopping;
    ASSERT_TRUE(stopping.Open(Media("quarters-6s.mp4"))) << stopping.Why();
    int asked = 0;
    const DWORD start = GetTickCount();
    EXPECT_TRUE(stopping.Run(
        [&](double s) { return ++asked, s >= 0.5 ? ReferenceDecoder::Want::Stop : ReferenceDecoder::Want::Skip; },
        [](double, const Picture&) {}, 30.0));
    EXPECT_EQ(asked, 12);  // 0.08 s to 0.52 s, and not one frame more
    // opened and stopped after 12 frames of 150: about as long as the whole
    // run of 50 above took on this machine, at its present load, and far
    // less than the 150 frames to the end would take
    const DWORD stopped = GetTickCount() - start;
    std::printf("the whole run of 50 frames: %lu ms; opened and stopped after 12 of 150: %lu ms\n",
                static_cast<unsigned long>(whole), static_cast<unsigned long>(stopped));
    EXPECT_LT(stopped, 2 * whole + 1000) << "a run asked to stop went on (the whole run of 50 frames took " << whole
                                         << " ms)";
    // a second run of one opening is refused in words
    EXPECT_FALSE(stopping.Run([](double) { return ReferenceDecoder::Want::Take; }, [](double, const Picture&) {}, 5.0));
    EXPECT_FALSE(stopping.Why().empty());
}

// No frame to be had: a file with no video, a file that is not a movie, one
// that does not exist, and MPEG-1, which Wine 8 has no decoder for. Each says
// why in words, and nothing is left open.
TEST(MoviehostReferenceTest, NoFrameSaysWhy)
{
    Com com;
    const std::string dir = movietest::MediaPath("");
    const std::string noVideo = dir + "reference-sound-only.wav";
    const std::string notAMovie = dir + "reference-not-a-movie.mp4";
    {
        // a second of silence as a WAV file, and text under a movie's name
        std::string wav = "RIFF";
        auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav.push_back(char(v >> (8 * i))); };
        auto u16 = [&](uint16_t v) { wav.push_back(char(v)), wav.push_back(char(v >> 8)); };
        u32(36 + 16000);
        wav += "WAVEfmt ";
        u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
        wav += "data";
        u32(16000);
        wav.append(16000, '\0');
        for (const auto& [path, content] : {std::pair<std::string, std::string>{noVideo, wav},
                                            {notAMovie, "this is a list of things to do, not a movie\n"}}) {
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_TRUE(f) << path;
            fwrite(content.data(), 1, content.size(), f);
            fclose(f);
        }
    }
    std::vector<std::string> files = {noVideo, notAMovie, dir + "no-such-movie.mp4"};
    const bool wine8 = WineVersion().rfind("8.", 0) == 0;
    if (wine8) files.push_back(movietest::MediaPath("quarters-mpeg1.mpg"));
    for (const std::string& file : files) {
        ReferenceDecoder decoder;
        EXPECT_FALSE(decoder.Open(Wide(file))) << file;
        EXPECT_FALSE(decoder.Why().empty()) << file;
        Picture frame;
        EXPECT_FALSE(decoder.FrameAt(0.5, frame)) << file;
        EXPECT_TRUE(frame.pixels.empty()) << file;
        std::printf("%s: %s\n", file.c_str(), decoder.Why().c_str());
    }
    // the graph let go of the files
    EXPECT_TRUE(DeleteFileA(noVideo.c_str()));
    EXPECT_TRUE(DeleteFileA(notAMovie.c_str()));
}

// The module's picture on the screen, looked at as check looks at it and held
// against the frames: the comparison says what a person reads off the screen
// at the quarters. On Wine 8 the 854x480 file is drawn as diagonal stripes
// (the renderer's fault with widths that are not a multiple of 8), and the
// comparison calls it garbled; where a platform draws it right, it must find
// nothing, and so at 800x600, where the reference decoder and the renderer
// turn the file's colours into RGB by different matrices. A platform that stretches the picture over the whole client area
// has that known fault's mark.
TEST(MoviehostReferenceTest, TheComparisonSaysWhatTheScreenShows)
{
    Com com;
    for (const char* name : {"quarters.mp4", "quarters-854x480.mp4", "quarters-800x600.mp4"}) {
        SCOPED_TRACE(name);
        // the platform's decoder ends the process playing this one now and
        // then (in 1 of 6 runs of this test): nothing after it would run
        if (std::string(name) == "quarters-854x480.mp4" &&
            movietest::KnownPlatformCrash(movietest::kWine10VideoMetaEndsTheProcess))
            continue;
        movietest::TestWindow window;
        cMovieView view;
        view.Create(window.Handle());
        window.SetView(&view);
        view.SetMovie(movietest::MediaPath(name).c_str(), "quarters");
        view.Play(false, false);
        const DWORD start = GetTickCount();
        window.PumpUntil([&] { return window.ColourAt(200, 150) != "black"; }, 30000);
        window.Pump(200);

        // the quarters' colours near the corners of each quarter of the rectangle
        struct Point {
            int x, y;
            const char* colour;
        } const points[] = {{8, 8, "red"},      {392, 292, "red"},    {408, 8, "green"},     {792, 292, "green"},
                            {8, 308, "blue"},   {392, 592, "blue"},   {408, 308, "white"},   {792, 592, "white"},
                            {200, 150, "red"},  {600, 150, "green"},  {200, 450, "blue"},    {600, 450, "white"}};
        bool right = true;
        for (const Point& p : points) right = right && window.ColourAt(p.x, p.y) == p.colour;

        // the movie stands still: its time is that since Play
        PictureWatch watch;
        const RECT rect = {0, 0, 800, 600};
        for (int i = 0; i < 5; ++i) {
            const double t = (GetTickCount() - start) / 1000.0;
            watch.Look(window.Handle(), rect, t, t, 2.0, true);
            window.Pump(110);
        }
        // read while the picture is up: whether it fills the client area, the
        // signature of the platform's ignored rectangle
        std::string fillsWhy;
        const bool fills = movietest::QuartersFillTheClientArea(
            [&](int x, int y) { return window.ColourAt(x, y); }, fillsWhy);
        view.Stop();
        // compared as Facts() compares, with the test's own budget for the
        // decoding: Facts() gives it 10 s and the movie's time, which a
        // machine running the whole suite at once has been seen to need
        // more of (the decoding took longer than 11 s)
        PictureFacts facts;
        facts.compared = watch.Compare(Media(name), 60.0);
        facts.notComparedWhy = watch.Why();
        facts.samples = watch.Samples();
        ASSERT_TRUE(facts.compared) << facts.notComparedWhy;
        ASSERT_GE(facts.samples.size(), 4u);
        const PictureSummary s = Summarise(facts.samples);
        std::printf("%s: the screen shows the quarters %s; %d of %d looks differ from the frames, the worst matching "
                    "%.0f%%\n",
                    name, right ? "right" : "wrong", s.wrong, s.samples, s.worstShare * 100);
        // wherever the picture is wrong, the comparison never calls it right
        if (!right) {
            EXPECT_NE(s.fault, PictureFault::None);
            EXPECT_EQ(s.wrong, s.samples);
        }
        // A picture stretched over the whole client area is partly right in
        // the rectangle: the comparison finds damage, not a garbled picture.
        movietest::KnownPlatformFault(
            movietest::kWine10IgnoresTheRectangle,
            [&] {
                if (right) {
                    EXPECT_EQ(s.fault, PictureFault::None);
                    EXPECT_GE(s.worstShare, kRightShare);
                } else {
                    EXPECT_EQ(s.fault, PictureFault::Garbled);
                }
            },
            [&](std::string& why) {
                why = fillsWhy;
                return fills;
            });
    }
}
