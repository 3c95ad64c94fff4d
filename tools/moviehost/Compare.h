// What the screen shows of the movie's rectangle against the movie's own frame
// for the same moment: the share of points that show what the frame holds, and
// from a series of such samples, what a person saw when they differ (a garbled
// picture, a frame held while the movie moved on, damage in places).
//
// Platform-free: the pictures come from the screen and from the reference
// decoder, and nothing here knows where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace moviehost {

// Pixels top-down, 0x00RRGGBB.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// The rectangle is looked at one point in every kGridStep x kGridStep pixels,
// at the centre of each cell (200x150 points of the 800x600 rectangle).
constexpr int kGridStep = 4;

// The points of `rect` (left, top, width, height in `client`'s pixels) as the
// screen shows them; a point outside `client` reads as pure black.
Picture GridOf(const Picture& client, int left, int top, int width, int height);

// What the renderer may show at each point when it stretches `frame` over a
// `width` x `height` rectangle: for each channel, the lowest and highest
// value of the frame's pixels around the point (a stretch blends neighbours,
// and renderers round the mapping of their edges differently), and the value
// at the point itself.
struct Expected {
    int width = 0, height = 0;  // in grid points
    std::vector<uint32_t> low, high, centre;
};
Expected Expect(const Picture& frame, int width, int height);

// How the platform's renderer turns the frame's values into the screen's:
// as they are (FFV1, HuffYUV on Wine 8), or squeezed into 16..235 (most
// decoders hand the renderer limited-range colour). A point matches in
// either: the two differ by 20 at most, less than the tolerance.
enum class ColourRange { Full, Limited };

// The screen's value for a frame's channel value `v` in `range`.
int OnScreen(int v, ColourRange range);

// The two ways of turning a movie's YUV into RGB that decoders and renderers
// choose between when the file does not say which: BT.601 (standard
// definition) and BT.709 (high definition, which some take for any picture
// more than 576 lines high). The reference decoder and the platform's
// renderer may choose differently for one file (measured on Wine 8: an
// untagged 800x600 H.264 of the four test quarters, drawn right, matched its
// reference frame in three quarters only, and in all four in the other
// matrix's colours): the same picture in slightly other colours, not a fault
// a comparison may call damage.
enum class Matrix { Bt601, Bt709 };

// The frame as it would be had its YUV been turned into RGB with `to`
// instead of `from` (full-range values, clamped).
Picture Rematrixed(const Picture& frame, Matrix from, Matrix to);

struct PictureMatch {
    double share = 0.0;        // of the points showing what the frame holds there
    double blocksWrong = 0.0;  // of the 10x10 blocks of the rectangle, those where a quarter of the points or more differ
    // Of the points, those pure black on the screen where the frame is black
    // too: the movie's own black, drawn by a renderer that puts out exact
    // values. 0 when the renderer shows that it lifts black (limited range):
    // its pure black is then none of the movie's.
    double blackShown = 0.0;
    double covered = 0.0;      // of the points, those showing picture: not pure black, or the movie's own black
};

// The screen's grid (from GridOf) against the frame (from Expect, the same size).
PictureMatch Match(const Picture& grid, const Expected& expected);

// The share of points at which two grids agree within a few values: two
// frames of one movie, or the screen at two moments. With `lit`, a screen's
// grid of the same size, only the points where it shows something count (1
// when there are none): what the movie does where the screen shows nothing
// is no hold a person sees.
double Sameness(const Picture& a, const Picture& b, const Picture* lit = nullptr);

// Per channel, how far the screen may lie from the frame's values around a
// point, mapped. Measured on Wine 8 over right pictures of eighteen files of
// six codecs: at 24, 99.2% of a sample's points match or more; at 18, down to
// 97.6%; at 12, down to 88% (the renderer's colour conversion and stretching
// blend more than the neighbours' range). Skewed pictures match 13% at most
// (25% for four plain quarters).
constexpr int kChannelTolerance = 24;

// A sample is right when at least this share of its points match: below the
// worst right sample measured (99.2%), above the damaged ones (83%).
constexpr double kRightShare = 0.97;

// Below this share of blocks with differences, a wrong picture is damaged in
// places; at or above it, the whole picture is wrong: garbled. Measured:
// damaged samples 14% to 21%, skewed ones 95% (a skewed picture of four
// plain quarters, where shifted rows often land on their own colour, 50%).
constexpr double kGarbledBlocks = 0.4;

// Two grids of the same frame agree at this share of points or more: the
// screen kept its picture, or the movie did not move.
constexpr double kSameShare = 0.995;

// A screen holding one picture this long while the movie moves on is a fault
// a person sees (shorter holds are a busy machine's).
constexpr double kHeldSeconds = 1.0;

// One moment of the screen against the movie's frame for that moment.
struct PictureSample {
    double at = 0.0;      // seconds after Play
    double stream = 0.0;  // the movie's own time then
    PictureMatch match;
    bool sameAsBefore = false;   // the screen shows what it showed at the sample before
    bool movieMoved = false;     // ... while the movie's frames for the two moments differ
    // The best share of an older frame of the movie, from before the lag a
    // frame takes to the screen up to kLateSeconds before the moment, and how
    // long before the moment that frame ended (0 when none was held against
    // it): a look that shows an older frame of the movie right is late, the
    // renderer behind on a busy machine, not a picture damaged.
    double lateShare = 0.0;
    double lateBy = 0.0;
};

// How far behind the movie an older frame on the screen is still taken for
// lateness: beyond it, a person sees a frame held (kHeldSeconds).
constexpr double kLateSeconds = 1.0;

enum class PictureFault {
    None,     // every sample shows the movie's frame
    Garbled,  // the whole picture is wrong (rows shifted into diagonal stripes, wrong colours)
    Held,     // the screen kept one frame while the movie moved on
    Damaged,  // the picture is wrong in places (smears, blocks)
};

struct PictureSummary {
    int samples = 0;        // compared
    int wrong = 0;          // of them, below kRightShare and no older frame shown right
    int late = 0;           // of them, showing an older frame of the movie right
    double latest = 0.0;    // the most one of those was behind, seconds
    PictureFault fault = PictureFault::None;
    double worstShare = 1.0;     // the lowest share of a sample
    double heldFor = 0.0;        // the longest hold, seconds (Held)
    double heldFrom = 0.0;       // ... from this many seconds after Play
    double firstWrongAt = 0.0;   // seconds after Play, of the first sample of the fault named
    double firstWrongShare = 0.0;  // ... and its share: below kRightShare (0 for a hold of right samples only)
};

// What a person saw over the samples, in time order. A hold of kHeldSeconds
// or more is named first: what follows a held frame differs anyway; then a
// garbled picture, then damage. Samples within a hold, long or short, are
// late rather than garbled or damaged.
PictureSummary Summarise(const std::vector<PictureSample>& samples);

}  // namespace moviehost
