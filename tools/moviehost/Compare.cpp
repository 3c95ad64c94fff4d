#include "Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace moviehost {

namespace {

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// A frame's point is black where a person sees black: the decoders' own
// black lies a little above zero.
bool Dark(uint32_t c) { return Channel(c, 16) < 32 && Channel(c, 8) < 32 && Channel(c, 0) < 32; }

// The frame's black, flat around a point: no blend of a neighbour reaches it.
bool Flat(uint32_t high) { return Channel(high, 16) <= 2 && Channel(high, 8) <= 2 && Channel(high, 0) <= 2; }

// The screen's value for black in limited range, about 16 a channel.
bool Lifted(uint32_t c)
{
    for (int shift = 16; shift >= 0; shift -= 8)
        if (Channel(c, shift) < 8 || Channel(c, shift) > 40) return false;
    return true;
}

// Points of the frame's flat black drawn lifted that tell a limited-range
// renderer, of the 30000 a rectangle has: more than the stray few of a blend.
constexpr size_t kLiftedEvidence = 20;

// Grid points are blocks of this many points a side when damage is looked for:
// 40x40 pixels of the rectangle, the size of a smear a person notices.
constexpr int kBlockPoints = 10;
constexpr double kBlockWrongShare = 0.25;

// Two grids agree at a point when no channel differs by more than this: the
// same frame read twice from the screen is equal to the bit.
constexpr int kSameTolerance = 3;

}  // namespace

Picture GridOf(const Picture& client, int left, int top, int width, int height)
{
    Picture grid;
    grid.width = std::max(0, width / kGridStep);
    grid.height = std::max(0, height / kGridStep);
    grid.pixels.assign(static_cast<size_t>(grid.width) * grid.height, 0);
    for (int gy = 0; gy < grid.height; ++gy)
        for (int gx = 0; gx < grid.width; ++gx) {
            const int x = left + gx * kGridStep + kGridStep / 2, y = top + gy * kGridStep + kGridStep / 2;
            if (x >= 0 && y >= 0 && x < client.width && y < client.height)
                grid.pixels[static_cast<size_t>(gy) * grid.width + gx] = client.at(x, y);
        }
    return grid;
}

Expected Expect(const Picture& frame, int width, int height)
{
    Expected e;
    if (frame.width <= 0 || frame.height <= 0 || width < kGridStep || height < kGridStep) return e;  // expects nothing
    e.width = width / kGridStep;
    e.height = height / kGridStep;
    const size_t n = static_cast<size_t>(e.width) * e.height;
    e.low.assign(n, 0);
    e.high.assign(n, 0);
    e.centre.assign(n, 0);
    // frame pixels per rectangle pixel, and the reach around a point: half a
    // stretched pixel (what a blend takes in) and one pixel more (where
    // renderers differ in placing the edges)
    const double sx = static_cast<double>(frame.width) / width, sy = static_cast<double>(frame.height) / height;
    const double rx = 0.5 * sx + 1.0, ry = 0.5 * sy + 1.0;
    for (int gy = 0; gy < e.height; ++gy) {
        const double fy = (gy * kGridStep + kGridStep / 2 + 0.5) * sy - 0.5;
        const int y0 = std::max(0, static_cast<int>(std::floor(fy - ry))),
                  y1 = std::min(frame.height - 1, static_cast<int>(std::ceil(fy + ry)));
        const int yc = std::min(frame.height - 1, std::max(0, static_cast<int>(std::lround(fy))));
        for (int gx = 0; gx < e.width; ++gx) {
            const double fx = (gx * kGridStep + kGridStep / 2 + 0.5) * sx - 0.5;
            const int x0 = std::max(0, static_cast<int>(std::floor(fx - rx))),
                      x1 = std::min(frame.width - 1, static_cast<int>(std::ceil(fx + rx)));
            const int xc = std::min(frame.width - 1, std::max(0, static_cast<int>(std::lround(fx))));
            int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const uint32_t c = frame.at(x, y);
                    for (int k = 0; k < 3; ++k) {
                        const int v = Channel(c, 16 - 8 * k);
                        lo[k] = std::min(lo[k], v);
                        hi[k] = std::max(hi[k], v);
                    }
                }
            const size_t i = static_cast<size_t>(gy) * e.width + gx;
            e.low[i] = static_cast<uint32_t>(lo[0] << 16 | lo[1] << 8 | lo[2]);
            e.high[i] = static_cast<uint32_t>(hi[0] << 16 | hi[1] << 8 | hi[2]);
            e.centre[i] = frame.at(xc, yc);
        }
    }
    return e;
}

int OnScreen(int v, ColourRange range)
{
    if (range == ColourRange::Full) return v;
    return 16 + (v * 219 + 127) / 255;
}

Picture Rematrixed(const Picture& frame, Matrix from, Matrix to)
{
    // the luma weights of red and blue
    auto weights = [](Matrix m, double& kr, double& kb) {
        kr = m == Matrix::Bt601 ? 0.299 : 0.2126;
        kb = m == Matrix::Bt601 ? 0.114 : 0.0722;
    };
    double fr, fb, tr, tb;
    weights(from, fr, fb);
    weights(to, tr, tb);
    // Rounded half up, as lround rounds 0..255, but without calling it: this
    // runs three times a pixel of every frame held against the screen, and
    // MinGW's lround (four changes of the x87 control word a call) took most
    // of the reference decoding's time budget.
    auto clamp = [](double v) { return static_cast<uint32_t>(std::min(255.0, std::max(0.0, v)) + 0.5); };
    Picture out = frame;
    for (uint32_t& c : out.pixels) {
        const double r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
        const double y = fr * r + (1 - fr - fb) * g + fb * b;
        const double cb = (b - y) / (2 * (1 - fb)), cr = (r - y) / (2 * (1 - fr));
        const double r2 = y + 2 * (1 - tr) * cr, b2 = y + 2 * (1 - tb) * cb;
        const double g2 = (y - tr * r2 - tb * b2) / (1 - tr - tb);
        c = clamp(r2) << 16 | clamp(g2) << 8 | clamp(b2);
    }
    return out;
}

PictureMatch Match(const Picture& grid, const Expected& expected)
{
    PictureMatch m;
    if (grid.width != expected.width || grid.height != expected.height || grid.pixels.empty()) return m;
    const int blocksX = (grid.width + kBlockPoints - 1) / kBlockPoints,
              blocksY = (grid.height + kBlockPoints - 1) / kBlockPoints;
    std::vector<int> blockWrong(static_cast<size_t>(blocksX) * blocksY, 0), blockAll(blockWrong.size(), 0);
    size_t matched = 0, black = 0, lit = 0, blackAsBlack = 0, blackLifted = 0;
    for (int y = 0; y < grid.height; ++y)
        for (int x = 0; x < grid.width; ++x) {
            const size_t i = static_cast<size_t>(y) * grid.width + x;
            const uint32_t s = grid.pixels[i];
            // the frame's values in either range, and the tolerance around them
            bool ok = true;
            for (int shift = 16; shift >= 0 && ok; shift -= 8) {
                const int v = Channel(s, shift), l = Channel(expected.low[i], shift), h = Channel(expected.high[i], shift);
                const int lo = std::min(l, OnScreen(l, ColourRange::Limited)),
                          hi = std::max(h, OnScreen(h, ColourRange::Limited));
                ok = v >= lo - kChannelTolerance && v <= hi + kChannelTolerance;
            }
            // a renderer that puts out exact values draws the movie's own
            // black as pure black
            const bool blackThere = s == 0 && Dark(expected.centre[i]);
            if (blackThere) ++black;
            if (s != 0) ++lit;
            // where the frame is black all around the point, how the renderer draws black
            if (Flat(expected.high[i])) {
                if (s == 0)
                    ++blackAsBlack;
                else if (Lifted(s))
                    ++blackLifted;
            }
            ok = ok || blackThere;
            if (ok) ++matched;
            const size_t b = static_cast<size_t>(y / kBlockPoints) * blocksX + x / kBlockPoints;
            ++blockAll[b];
            if (!ok) ++blockWrong[b];
        }
    int wrongBlocks = 0;
    for (size_t b = 0; b < blockAll.size(); ++b)
        if (blockWrong[b] >= kBlockWrongShare * blockAll[b]) ++wrongBlocks;
    const double n = static_cast<double>(grid.pixels.size());
    m.share = matched / n;
    m.blocksWrong = static_cast<double>(wrongBlocks) / blockAll.size();
    // A renderer that lifts the movie's black (limited range) draws none of
    // it pure black: pure black is then no picture, whatever the frame holds.
    if (blackLifted >= kLiftedEvidence) black = 0;
    m.blackShown = black / n;
    m.covered = (lit + black) / n;
    return m;
}

double Sameness(const Picture& a, const Picture& b, const Picture* lit)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return 0.0;
    if (lit && (lit->width != a.width || lit->height != a.height)) return 0.0;
    size_t same = 0, looked = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        if (lit && lit->pixels[i] == 0) continue;
        ++looked;
        bool ok = true;
        for (int shift = 16; shift >= 0 && ok; shift -= 8)
            ok = std::abs(Channel(a.pixels[i], shift) - Channel(b.pixels[i], shift)) <= kSameTolerance;
        if (ok) ++same;
    }
    return looked ? static_cast<double>(same) / looked : 1.0;
}

PictureSummary Summarise(const std::vector<PictureSample>& samples)
{
    PictureSummary s;
    s.samples = static_cast<int>(samples.size());
    if (samples.empty()) return s;

    // holds: runs of samples each showing what the one before showed; the
    // hold counts from the last sample before the movie first moved within
    // the run (until then the screen was right to stay: a slow movie's frame
    // lasts), to the run's end
    std::vector<bool> inHold(samples.size(), false);
    for (size_t i = 0; i < samples.size();) {
        size_t j = i, moved = 0;
        while (j + 1 < samples.size() && samples[j + 1].sameAsBefore) {
            ++j;
            if (!moved && samples[j].movieMoved) moved = j;
        }
        if (moved) {
            const double length = samples[j].at - samples[moved - 1].at;
            if (length >= kHeldSeconds - 1e-9 && length > s.heldFor) {
                s.heldFor = length;
                s.heldFrom = samples[moved - 1].at;
            }
            // a shorter hold is a busy machine's: what the screen shows
            // then is late, not wrong
            for (size_t k = moved; k <= j; ++k) inHold[k] = true;
        }
        i = j + 1;
    }

    // The sample a fault is named by is the first of that fault's own: a
    // right sample inside a short hold, or a damaged one beside a garbled
    // picture, says nothing of the fault named.
    int garbled = 0, damaged = 0;
    const PictureSample* firstGarbled = nullptr;
    const PictureSample* firstDamaged = nullptr;
    const PictureSample* firstHeld = nullptr;
    for (size_t i = 0; i < samples.size(); ++i) {
        const PictureMatch& m = samples[i].match;
        s.worstShare = std::min(s.worstShare, m.share);
        if (m.share >= kRightShare && !inHold[i]) continue;
        if (m.share < kRightShare && samples[i].lateShare >= kRightShare) {
            // an older frame of the movie, right: the renderer was behind
            ++s.late;
            s.latest = std::max(s.latest, samples[i].lateBy);
            continue;
        }
        if (m.share < kRightShare) ++s.wrong;
        if (inHold[i]) {
            if (!firstHeld && m.share < kRightShare) firstHeld = &samples[i];
            continue;
        }
        const bool isGarbled = m.blocksWrong >= kGarbledBlocks;
        ++(isGarbled ? garbled : damaged);
        const PictureSample*& first = isGarbled ? firstGarbled : firstDamaged;
        if (!first) first = &samples[i];
    }
    const PictureSample* named = nullptr;
    if (s.heldFor > 0.0) {
        s.fault = PictureFault::Held;
        named = firstHeld;
    } else if (garbled > 0 && garbled >= damaged) {
        s.fault = PictureFault::Garbled;
        named = firstGarbled;
    } else if (damaged > 0) {
        s.fault = PictureFault::Damaged;
        named = firstDamaged;
    }
    if (named) {
        s.firstWrongAt = named->at;
        s.firstWrongShare = named->match.share;
    }
    return s;
}

}  // namespace moviehost
