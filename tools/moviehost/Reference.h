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
    std::string why_;
};

}  // namespace moviehost
