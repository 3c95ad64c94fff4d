// The movie's own frames, decoded without the renderer: what the screen
// should show at a moment of the movie, to hold the screen against.
//
// The frames come from the platform's own decoders, through a graph of
// moviehost's: the file's source, whatever decoder the platform puts in
// between, the sample grabber asking for 32-bit RGB, and the null renderer,
// with no clock, so that the graph decodes as fast as it can. The renderer
// that the module uses is not in it: what goes wrong in drawing (a picture
// whose width is not a multiple of 8, drawn skewed) does not reach these
// frames. On Wine 8 they came out right for H.264 at 854x480, 853x479 and
// 250x170 (the four quarters in their colours and places) and for
// uncompressed AVI; see the platform notes.
//
// What this path covers: every file whose video the platform can decode to
// RGB through its source and decoders (what it plays at all, in practice).
// Where it cannot (no source for the file, no video, or no decoder that gives
// RGB), Open says why, and the check compares no picture: it falls back to
// the coverage of the rectangle and says "picture not compared".
//
// One graph at a time, made after the module's graph is released, and let go
// of before Open returns false or the object is destroyed: a check in one
// process never holds two decoders of a file at once. Frames are handed out
// one at a time and only when wanted: its memory is that of the decoder and
// of one frame.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "Compare.h"
#include "Facts.h"

struct IGraphBuilder;
struct ISampleGrabber;
struct IMediaControl;
struct IMediaEvent;

namespace moviehost {

class ReferenceDecoder {
public:
    ReferenceDecoder() = default;
    ReferenceDecoder(const ReferenceDecoder&) = delete;
    ReferenceDecoder& operator=(const ReferenceDecoder&) = delete;
    ~ReferenceDecoder();

    // Builds the graph for `path`. False, with the reason in Why(), when the
    // platform cannot decode the file's video to RGB. Needs COM on the thread.
    bool Open(const std::wstring& path);

    // In words, why there are no frames: empty while Open has not failed.
    const std::string& Why() const { return why_; }

    // The frames' own size.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // What Run does with a frame starting at a given time (seconds of the
    // movie's own time): pass it by, hand it over, or end the run.
    enum class Want { Skip, Take, Stop };

    // Decodes from the start, as fast as the decoder goes, asking `want` of
    // each frame and handing those it takes to `take` (on the decoder's
    // thread: the caller waits meanwhile), until `want` says Stop, the movie
    // ends, or `budget` seconds of wall time have passed. True when it ended
    // on Stop or at the movie's end; false on the budget or a failure, with
    // the reason in Why(). Once per Open.
    bool Run(const std::function<Want(double start)>& want,
             const std::function<void(double start, const Picture& frame)>& take, double budget);
    // After Run: whether it stopped on its budget, the movie's time of the
    // last frame it decoded, and the wall time it took.
    bool RanOut() const { return ranOut_; }
    double DecodedTo() const { return decodedTo_; }
    double Seconds() const { return seconds_; }

    // The frame shown at `seconds` (the last starting at or before it, or
    // the first), in `frame`: false when there is none. Once per Open.
    bool FrameAt(double seconds, Picture& frame, double budget = 20.0);

private:
    void Release();

    IGraphBuilder* graph_ = nullptr;
    ISampleGrabber* grabber_ = nullptr;
    IMediaControl* control_ = nullptr;
    IMediaEvent* events_ = nullptr;
    int width_ = 0, height_ = 0;
    int stride_ = 0;       // bytes a row in the grabber's buffer
    bool bottomUp_ = true;  // rows from the bottom, as a DIB of positive height
    bool ran_ = false;
    bool ranOut_ = false;
    double decodedTo_ = 0.0, seconds_ = 0.0;
    std::string why_;
};

// The screen's samples of the movie's rectangle while the movie plays, held
// against the movie's own frames once the module's graph is gone: the
// reference is decoded after playback, so that decoding takes nothing from the
// playing movie and the process holds one decoder at a time.
class PictureWatch {
public:
    // Seconds between samples for a movie of `length` seconds: often enough
    // to see a frame held kHeldSeconds, at most kMostSamples over the movie.
    static double Spacing(double length);
    static constexpr size_t kMostSamples = 200;

    // A moment of the screen: `client` as read, the rectangle in it, and the
    // movie's own time then. Keeps the rectangle's grid only.
    void Add(double at, double stream, const Picture& client, int left, int top, int width, int height);
    size_t Count() const { return slots_.size(); }

    // On each pass of the playing loop once the movie's picture is on the
    // screen (`elapsed` seconds after Play, the movie at `stream` of its
    // `length`): reads `rect` of the window when a look is due, one every
    // Spacing, or every 0.1 s for a quick check.
    // True when it looked.
    bool Look(HWND window, const RECT& rect, double elapsed, double stream, double length, bool quick);
    // The movie's time read again once the last look was taken: the look
    // may show any frame from its `stream` up to this one, since the movie
    // moves on while the screen is read (on a busy machine, for long).
    void Until(double stream);

    // What the looks and the decode showed of how well the machine kept up.
    void KeepUp(KeepUpFacts& k) const;

    // Once the module's graph is gone: compares, and says what was found.
    // The decoding has Budgets::Decode's time for the machine's `speed`.
    PictureFacts Facts(const std::wstring& path, double speed);

    // Decodes the file and holds each sample against the frames shown
    // around its moment. False, with Why(), when the file has no reference:
    // no picture is then compared. Needs COM on the thread.
    bool Compare(const std::wstring& path, double budget);
    const std::string& Why() const { return why_; }

    // The samples that had a frame to be held against, in time order.
    const std::vector<PictureSample>& Samples() const { return samples_; }
    // The frames' own size.
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }

    // How far from a sample's moment the frame it shows may lie: the screen
    // lags the clock by the time a frame takes to reach it (on Wine 8 up to
    // 0.4 s at the frame changes of a 1 fps movie), and the clock is read a
    // moment after the screen.
    static constexpr double kLag = 0.4, kLead = 0.05;

private:
    struct Slot {
        double at = 0.0, stream = 0.0;
        double until = -1.0;  // the movie's time once the look was taken; < 0 when not read
        Picture grid;
        bool compared = false;
        PictureMatch match;
        bool movieMoved = false;
        double lateShare = 0.0, lateBy = 0.0;  // the best older frame, and how long before the moment it ended
    };
    std::vector<Slot> slots_;
    double nextLook_ = 0.0, spacing_ = 0.0;
    bool decodeTried_ = false, decodeRanOut_ = false;
    double decodedTo_ = 0.0, decodeWanted_ = 0.0, decodeSeconds_ = 0.0, decodeBudget_ = 0.0;
    int clientWidth_ = 0, clientHeight_ = 0;  // the window's client area at the looks
    std::vector<PictureSample> samples_;
    int frameWidth_ = 0, frameHeight_ = 0;
    std::string why_;
};

}  // namespace moviehost
