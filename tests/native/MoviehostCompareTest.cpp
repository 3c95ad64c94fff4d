// moviehost's comparison of the screen with the movie's own frame, on small
// pictures made to show each thing a person can see: the platform's limited
// range, a picture skewed row by row, a frame held, the movie's own black, a
// damaged block; each threshold from both sides.
#include "Compare.h"

#include <gtest/gtest.h>

#include <functional>

using namespace moviehost;

namespace {

uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

Picture Make(int w, int h, const std::function<uint32_t(int, int)>& colour)
{
    Picture p;
    p.width = w;
    p.height = h;
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    return p;
}

// The test pictures' quarters: red, green, blue, white.
uint32_t Quarter(int x, int y, int w, int h)
{
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!bottom) return right ? Rgb(0, 255, 0) : Rgb(255, 0, 0);
    return right ? Rgb(255, 255, 255) : Rgb(0, 0, 255);
}

Picture Quarters(int w, int h)
{
    return Make(w, h, [=](int x, int y) { return Quarter(x, y, w, h); });
}

// A moving frame: a bar whose place depends on `t`, over a gradient.
Picture Moving(int w, int h, int t)
{
    return Make(w, h, [=](int x, int y) {
        if (x >= (t * 37) % w && x < (t * 37) % w + w / 5) return Rgb(250, 250, 40);
        return Rgb(x * 255 / w, y * 255 / h, 128);
    });
}

// The screen as a renderer draws a frame stretched over the 800x600
// rectangle (nearest pixel), each value put through `map`.
Picture Screen(const Picture& frame, const std::function<uint32_t(uint32_t)>& map = [](uint32_t c) { return c; })
{
    return Make(800, 600, [&](int x, int y) { return map(frame.at(x * frame.width / 800, y * frame.height / 600)); });
}

uint32_t Limited(uint32_t c)
{
    auto ch = [&](int shift) { return OnScreen((c >> shift) & 0xFF, ColourRange::Limited); };
    return Rgb(ch(16), ch(8), ch(0));
}

PictureMatch MatchOf(const Picture& screen, const Picture& frame)
{
    return Match(GridOf(screen, 0, 0, 800, 600), Expect(frame, 800, 600));
}

}  // namespace

TEST(MoviehostCompareTest, GridAndExpectationTakeTheRectanglesPoints)
{
    // points at the centre of each 4x4 cell; outside the client area, black
    const Picture client = Make(802, 10, [](int x, int y) { return Rgb(x & 0xFF, y, 7); });
    const Picture grid = GridOf(client, 0, 0, 800, 600);
    ASSERT_EQ(grid.width, 200);
    ASSERT_EQ(grid.height, 150);
    EXPECT_EQ(grid.at(0, 0), Rgb(2, 2, 7));
    EXPECT_EQ(grid.at(199, 1), Rgb(798 & 0xFF, 6, 7));
    EXPECT_EQ(grid.at(5, 2), 0u);  // y = 10, below the client area

    // a stretched frame: the centre value, and at an edge both colours
    const Expected e = Expect(Quarters(320, 240), 800, 600);
    ASSERT_EQ(e.width, 200);
    EXPECT_EQ(e.centre[0], Rgb(255, 0, 0));
    EXPECT_EQ(e.centre[149 * 200 + 199], Rgb(255, 255, 255));
    const size_t edge = 40 * 200 + 99;  // x = 398, beside the middle line at 400
    EXPECT_EQ(e.low[edge], Rgb(0, 0, 0));
    EXPECT_EQ(e.high[edge], Rgb(255, 255, 0));
    // a frame of no size expects nothing, and matches nothing
    EXPECT_EQ(Match(grid, Expect(Picture{}, 800, 600)).share, 0.0);
    EXPECT_EQ(OnScreen(0, ColourRange::Limited), 16);
    EXPECT_EQ(OnScreen(255, ColourRange::Limited), 235);
    EXPECT_EQ(OnScreen(77, ColourRange::Full), 77);
}

// The same frame drawn as it is and in limited range both match, each in its
// own range; the tolerance is the edge between matching and not.
TEST(MoviehostCompareTest, RightPicturesMatchInEitherRange)
{
    for (const Picture& frame : {Quarters(320, 240), Quarters(854, 480), Moving(250, 170, 3), Moving(1920, 1080, 5)}) {
        const PictureMatch full = MatchOf(Screen(frame), frame);
        EXPECT_EQ(full.share, 1.0) << frame.width;
        EXPECT_EQ(full.blocksWrong, 0.0);
        EXPECT_EQ(MatchOf(Screen(frame, Limited), frame).share, 1.0) << frame.width;
    }
    // the edge of the tolerance, beyond both ranges: a dark grey frame's
    // value 40 is 40 in full range and 50 in limited; a white one's 255 and 235
    struct Case {
        int frame, screen;
        bool matches;
    } cases[] = {
        {40, 40 - kChannelTolerance, true},  {40, 39 - kChannelTolerance, false},
        {40, 50 + kChannelTolerance, true},  {40, 51 + kChannelTolerance, false},
        {255, 235 - kChannelTolerance, true}, {255, 234 - kChannelTolerance, false},
        {0, 0, true},  // pure black over black
    };
    for (const Case& c : cases) {
        const Picture frame = Make(64, 48, [&](int, int) { return Rgb(c.frame, c.frame, c.frame); });
        const Picture screen = Make(800, 600, [&](int, int) { return Rgb(c.screen, c.screen, c.screen); });
        EXPECT_EQ(MatchOf(screen, frame).share, c.matches ? 1.0 : 0.0) << c.frame << " shown as " << c.screen;
        // one channel off is enough
        const Picture oneOff = Make(800, 600, [&](int, int) { return Rgb(c.frame, c.screen, c.frame); });
        EXPECT_EQ(MatchOf(oneOff, frame).share, c.matches ? 1.0 : 0.0) << c.frame << " shown as " << c.screen;
    }
}

// Rows shifted further the lower they lie, as a renderer reading a picture
// with the wrong row length draws it: diagonal stripes, wrong everywhere.
TEST(MoviehostCompareTest, ASkewedPictureIsWrongEverywhere)
{
    for (const Picture& frame : {Quarters(854, 480), Moving(854, 480, 4)}) {
        const Picture skewed = Make(854, 480, [&](int x, int y) {
            const long i = static_cast<long>(y) * 856 + x;  // rows two pixels longer than the picture's
            return frame.at(static_cast<int>(i % 854), static_cast<int>(i / 854) % 480);
        });
        const PictureMatch m = MatchOf(Screen(skewed), frame);
        EXPECT_LT(m.share, 0.7);
        EXPECT_GE(m.blocksWrong, kGarbledBlocks);
    }
    const Picture frame = Quarters(854, 480);
    // a shift of one frame pixel is within what renderers differ in
    const Picture nudged = Make(854, 480, [&](int x, int y) { return frame.at(x > 0 ? x - 1 : 0, y); });
    EXPECT_EQ(MatchOf(Screen(nudged), frame).share, 1.0);
}

// One file's YUV turned into RGB with BT.709 by one decoder and with BT.601
// by the renderer: the saturated colours differ by more than the tolerance
// (green 215 against 255), and the frame in the other matrix's colours
// matches again. Neither matrix makes a skewed picture right.
TEST(MoviehostCompareTest, TheOtherMatrixGivesTheSamePictureInOtherColours)
{
    const Picture drawn = Make(800, 600, [](int x, int y) {
        const uint32_t colours[] = {Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),   Rgb(255, 255, 255),
                                    Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(40, 120, 200)};
        return colours[(x / 200) + 4 * (y / 300)];
    });
    const Picture asBt709 = Rematrixed(drawn, Matrix::Bt601, Matrix::Bt709);
    EXPECT_EQ(asBt709.at(300, 100), Rgb(0, 215, 0)) << std::hex << asBt709.at(300, 100);
    EXPECT_LT(MatchOf(drawn, asBt709).share, kRightShare);
    EXPECT_GE(MatchOf(drawn, Rematrixed(asBt709, Matrix::Bt709, Matrix::Bt601)).share, kRightShare);
    EXPECT_GE(MatchOf(Screen(drawn, Limited), Rematrixed(asBt709, Matrix::Bt709, Matrix::Bt601)).share, kRightShare);
    // grey is grey in either
    EXPECT_EQ(Rematrixed(Make(1, 1, [](int, int) { return Rgb(90, 90, 90); }), Matrix::Bt709, Matrix::Bt601).at(0, 0),
              Rgb(90, 90, 90));

    const Picture frame = Quarters(854, 480);
    const Picture skewed = Make(854, 480, [&](int x, int y) {
        const long i = static_cast<long>(y) * 856 + x;
        return frame.at(static_cast<int>(i % 854), static_cast<int>(i / 854) % 480);
    });
    for (const Matrix from : {Matrix::Bt601, Matrix::Bt709}) {
        const Matrix to = from == Matrix::Bt601 ? Matrix::Bt709 : Matrix::Bt601;
        EXPECT_LT(MatchOf(Screen(skewed), Rematrixed(frame, from, to)).share, 0.7);
    }
}

// A block of the picture smeared magenta: wrong in that block, right elsewhere.
// Below kRightShare the sample is wrong, and damaged rather than garbled.
TEST(MoviehostCompareTest, ADamagedBlockIsWrongInPlaces)
{
    const Picture frame = Moving(640, 480, 2);
    const Picture drawn = Screen(frame);
    struct Case {
        int size;  // the smear's side in rectangle pixels
        bool wrong;
    } cases[] = {{80, false}, {100, false}, {160, true}, {320, true}};
    for (const Case& c : cases) {
        const Picture screen = Make(800, 600, [&](int x, int y) {
            if (x >= 200 && x < 200 + c.size && y >= 100 && y < 100 + c.size) return Rgb(255, 0, 255);
            return drawn.at(x, y);
        });
        const PictureMatch m = MatchOf(screen, frame);
        EXPECT_EQ(m.share < kRightShare, c.wrong) << c.size << ": " << m.share;
        EXPECT_GT(m.blocksWrong, 0.0) << c.size;
        EXPECT_LT(m.blocksWrong, kGarbledBlocks) << c.size;
    }
}

// The movie's own black, drawn pure black by a renderer that puts out exact
// values, is picture; pure black where the frame has colour is not.
TEST(MoviehostCompareTest, TheMoviesOwnBlackIsPicture)
{
    const Picture letterbox = Make(640, 480, [](int x, int y) {
        return y < 60 || y >= 420 ? Rgb(0, 0, 0) : Rgb(x * 255 / 640, 200, 90);
    });
    const PictureMatch exact = MatchOf(Screen(letterbox), letterbox);
    EXPECT_EQ(exact.share, 1.0);
    EXPECT_EQ(exact.covered, 1.0);
    EXPECT_NEAR(exact.blackShown, 0.25, 0.01);

    // a renderer that lifts black (limited range) draws none of it pure
    // black: the right half missing from the screen is not the movie's own
    // black, though the frame is black there too
    const Picture limited = Screen(letterbox, Limited), exactly = Screen(letterbox);
    const Picture halfDrawn = Make(800, 600, [&](int x, int y) { return x < 400 ? limited.at(x, y) : 0u; });
    const PictureMatch lifted = MatchOf(halfDrawn, letterbox);
    EXPECT_EQ(lifted.blackShown, 0.0);
    EXPECT_NEAR(lifted.covered, 0.5, 0.01);
    // drawn exact, the same half is missing picture only where the frame has some
    const Picture halfExact = Make(800, 600, [&](int x, int y) { return x < 400 ? exactly.at(x, y) : 0u; });
    EXPECT_NEAR(MatchOf(halfExact, letterbox).covered, 0.5 + 0.5 * 0.25, 0.01);

    // the same screen where the frame is not black there: no picture
    const Picture grey = Make(640, 480, [](int, int) { return Rgb(90, 90, 90); });
    const PictureMatch missing = MatchOf(Screen(letterbox), grey);
    EXPECT_NEAR(missing.covered, 0.75, 0.01);
    EXPECT_EQ(missing.blackShown, 0.0);
    EXPECT_LT(missing.share, kRightShare);
}

TEST(MoviehostCompareTest, SamenessIsEqualityWithinAFewValues)
{
    const Picture a = Moving(200, 150, 1);
    Picture b = a;
    EXPECT_EQ(Sameness(a, b), 1.0);
    for (uint32_t& p : b.pixels) p = (p & 0xFFFF00) | ((p & 0xFF) + 3);
    EXPECT_EQ(Sameness(a, b), 1.0);
    for (uint32_t& p : b.pixels) p = (p & 0xFFFF00) | ((p & 0xFF) + 1);
    EXPECT_EQ(Sameness(a, b), 0.0);
    EXPECT_LT(Sameness(a, Moving(200, 150, 2)), kSameShare);
    EXPECT_EQ(Sameness(a, Moving(100, 150, 1)), 0.0);  // sizes differ

    // only where a screen shows something: a movie moving in its dark part
    const Picture top = Make(200, 150, [](int, int y) { return y < 75 ? Rgb(9, 9, 9) : 0u; });
    Picture movedBelow = a;
    for (int y = 75; y < 150; ++y)
        for (int x = 0; x < 200; ++x) movedBelow.pixels[static_cast<size_t>(y) * 200 + x] ^= 0x808080;
    EXPECT_EQ(Sameness(a, movedBelow, &top), 1.0);
    EXPECT_NEAR(Sameness(a, movedBelow), 0.5, 0.001);
    EXPECT_EQ(Sameness(a, movedBelow, &movedBelow), 0.5);
    const Picture nothing = Make(200, 150, [](int, int) { return 0u; });
    EXPECT_EQ(Sameness(a, b, &nothing), 1.0);  // nothing shown
}

// What a person saw over a run of samples, every 0.25 s.
TEST(MoviehostCompareTest, SummaryNamesWhatThePersonSaw)
{
    auto right = [] { PictureMatch m; m.share = 1.0; return m; };
    auto wrong = [](double blocks) { PictureMatch m; m.share = 0.5; m.blocksWrong = blocks; return m; };
    // one sample: its match, whether the screen showed the same as at the
    // sample before, whether the movie had moved since
    struct Step {
        PictureMatch match;
        bool same, moved;
        double lateShare = 0.0, lateBy = 0.0;
    };
    // a wrong look whose older frame matched, or did not, that long before
    auto lateRight = [&](double by) { return Step{wrong(0.1), false, true, 1.0, by}; };
    auto lateWrong = [&] { return Step{wrong(0.1), false, true, 0.6, 0.3}; };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        PictureFault fault;
        double heldFor;
        int wrong;
        // the sample the fault is named by, when it matters: its moment and share
        double namedAt = -1.0, namedShare = -1.0;
        int late = 0;  // samples late by an older frame shown right
    } cases[] = {
        {"right all along", {{right(), false, false}, {right(), false, true}, {right(), false, true}}, PictureFault::None, 0, 0},
        {"garbled", {{wrong(0.95), false, false}, {wrong(0.9), false, true}}, PictureFault::Garbled, 0, 2},
        {"just below the garbled blocks", {{wrong(kGarbledBlocks - 0.01), false, false}}, PictureFault::Damaged, 0, 1},
        {"at the garbled blocks", {{wrong(kGarbledBlocks), false, false}}, PictureFault::Garbled, 0, 1},
        {"damaged in the middle",
         {{right(), false, false}, {wrong(0.2), false, true}, {wrong(0.3), false, true}, {right(), false, true}},
         PictureFault::Damaged, 0, 2, 0.75, 0.5},
        // a short hold of right samples, then damage: the damage is named
        // by its own sample, never by a right one (damaged with 0% differing)
        {"a short hold, then damage",
         {{right(), false, false}, {right(), true, true}, {right(), true, true}, {right(), false, true},
          {wrong(0.1), false, true}},
         PictureFault::Damaged, 0, 1, 1.5, 0.5},
        // an older frame of the movie, right: the renderer was behind
        {"late, not damaged",
         {{right(), false, false}, lateRight(0.5), lateRight(0.75), {right(), false, true}},
         PictureFault::None, 0, 0, -1, -1, 2},
        {"late by a frame that does not match either",
         {{right(), false, false}, lateWrong(), {right(), false, true}}, PictureFault::Damaged, 0, 1, 0.75, 0.5},
        // damage beside a garbled picture: the garbled sample names it
        {"damaged, then more garbled",
         {{wrong(0.1), false, false}, {wrong(0.9), false, true}, {wrong(0.9), false, true}},
         PictureFault::Garbled, 0, 3, 0.75, 0.5},
        // 1.0 s of one picture (five samples) while the movie moved: held
        {"held",
         {{right(), false, false}, {right(), true, true}, {wrong(0.5), true, true}, {wrong(0.5), true, true},
          {wrong(0.5), true, true}, {right(), false, true}},
         PictureFault::Held, 1.0, 3},
        // 0.75 s: a busy machine's, and what it shows meanwhile is late, not damaged
        {"held too short",
         {{right(), false, false}, {wrong(0.2), true, true}, {wrong(0.2), true, true}, {wrong(0.2), true, true}, {right(), false, true}},
         PictureFault::None, 0, 3},
        // a slow movie: the screen keeps a frame as long as the movie does,
        // and changes a moment after the movie's next frame
        {"a frame a second",
         {{right(), false, false}, {right(), true, false}, {right(), true, false}, {right(), true, false},
          {right(), true, true}, {right(), false, false}, {right(), true, false}},
         PictureFault::None, 0, 0},
        // a still picture: the movie did not move either
        {"still",
         {{right(), false, false}, {right(), true, false}, {right(), true, false}, {right(), true, false},
          {right(), true, false}, {right(), true, false}},
         PictureFault::None, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<PictureSample> samples;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            PictureSample s;
            s.at = 0.5 + 0.25 * i;
            s.stream = s.at;
            s.match = c.steps[i].match;
            s.sameAsBefore = c.steps[i].same;
            s.movieMoved = c.steps[i].moved;
            s.lateShare = c.steps[i].lateShare;
            s.lateBy = c.steps[i].lateBy;
            samples.push_back(s);
        }
        const PictureSummary sum = Summarise(samples);
        EXPECT_EQ(sum.fault, c.fault) << c.what;
        EXPECT_DOUBLE_EQ(sum.heldFor, c.heldFor) << c.what;
        EXPECT_EQ(sum.wrong, c.wrong) << c.what;
        EXPECT_EQ(sum.late, c.late) << c.what;
        if (c.late) EXPECT_DOUBLE_EQ(sum.latest, 0.75) << c.what;
        EXPECT_EQ(sum.samples, static_cast<int>(c.steps.size())) << c.what;
        if (c.fault != PictureFault::None) EXPECT_GT(sum.firstWrongAt, 0.0) << c.what;
        if (c.fault == PictureFault::Held) EXPECT_DOUBLE_EQ(sum.heldFrom, 0.5) << c.what;
        if (c.fault == PictureFault::Damaged || c.fault == PictureFault::Garbled)
            EXPECT_LT(sum.firstWrongShare, kRightShare) << c.what << ": named by a sample that is right";
        if (c.namedAt >= 0) {
            EXPECT_DOUBLE_EQ(sum.firstWrongAt, c.namedAt) << c.what;
            EXPECT_DOUBLE_EQ(sum.firstWrongShare, c.namedShare) << c.what;
        }
    }
    EXPECT_EQ(Summarise({}).fault, PictureFault::None);
}
