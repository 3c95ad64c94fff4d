// What the check saw of one movie file, and nothing it concluded: the path as
// the module would be given it, what the file's header says, the graph the
// module built, how playback went and what the screen showed. The judge reads
// these and only these, so this header knows nothing of the platform: status
// results are plain 32-bit numbers, sizes plain integers, text UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Compare.h"
#include "Container.h"
#include "WindowsNames.h"

namespace moviehost {

// What the module longest reads of a path: 256 wide characters of room, of
// which the framework's conversion fills 254 and the terminator.
constexpr size_t kModulePathChars = 254;

// The path, in the ANSI code page a game passes it in, and what lies there.
struct PathFacts {
    std::string file;                // as given, UTF-8
    std::string ansiAsUtf8;          // the ANSI form turned back into UTF-8: what the module looks for
    std::string ansiCutAsUtf8;       // its first kModulePathChars characters, the same way
    std::vector<std::string> lost;   // characters the code page cannot hold, UTF-8, each once
    std::string codePageName;        // "1252 (ANSI - Latin I)" as the platform names it
    size_t wideLength = 0;           // characters the module's conversion turns the ANSI form back into
    NameFault nameFault;             // a name of it that Windows cannot hold, found before any platform call

    enum class Found { kFile, kNoFile, kNoFolder, kUnreadable, kFolder, kEmpty };
    Found found = Found::kFile;
    int32_t openStatus = 0;          // why it cannot be read (kUnreadable)
    std::string openStatusWords;     // the platform's words for it
};

// The filter graph the module built, read from its filters and pins, and what
// the platform says when a graph of our own renders the file.
struct GraphFacts {
    std::vector<std::string> filters;  // every filter in the graph, by name, in the graph's order
    bool hasWindowless = false;        // the module's windowless renderer is in the graph
    bool windowlessConnected = false;  // ... and a stream reaches its input
    std::vector<std::string> otherVideoRenderers;  // other filters that take video and pass nothing on
    bool videoLeftOver = false;        // an output carrying video reaches no renderer
    bool audioLeftOver = false;        // an output carrying sound reaches no renderer
    bool leftOverSoundDecoded = false; // ... and every such output carries sound already decoded
                                       // (PCM or float): no decoder was missing, a renderer was
    bool hasAudioRenderer = false;     // a sound stream reached a renderer
    bool hasVideoPin = false;          // some pin of the graph carries video, connected or not
    int32_t videoWidth = 0, videoHeight = 0;  // the movie's own size, from the renderer

    // Filled only when no video reached a renderer: the module keeps no
    // status result, so a graph of our own gives the platform's.
    bool probed = false;
    bool probeRendered = false;        // that graph rendered the file
    int32_t renderStatus = 0;          // what RenderFile returned
    std::string renderStatusWords;     // the platform's words for it, with the number

    int soundRenderers = 0;            // sound renderers a stream reaches: one a sound track the graph plays

    unsigned soundDevices = 0;         // sound output devices of this machine
    std::string wineVersion;           // "8.0" under Wine, empty on Windows
};

// Status results of RenderFile that mean no filter can read or decode the file.
constexpr int32_t kStatusNoAcceptableTypes = static_cast<int32_t>(0x80040207u);
constexpr int32_t kStatusCannotConnect = static_cast<int32_t>(0x80040217u);
constexpr int32_t kStatusCannotRender = static_cast<int32_t>(0x80040218u);
constexpr int32_t kStatusInvalidFileFormat = static_cast<int32_t>(0x8004022Fu);
constexpr int32_t kStatusUnknownFileType = static_cast<int32_t>(0x80040240u);
constexpr int32_t kStatusCannotLoadSourceFilter = static_cast<int32_t>(0x80040241u);
constexpr int32_t kStatusUnsupportedStream = static_cast<int32_t>(0x80040265u);

// Play to the end, as a host waits for it.
struct PlaybackFacts {
    bool playingBeforePlay = false;  // IsPlaying read true after SetMovie, before Play
    bool hasLength = false;
    double length = 0.0;             // seconds, as the platform reads the file
    bool ended = false;              // IsPlaying read false while playing
    bool windowGone = false;         // the person closed the window
    double stoppedAt = 0.0;          // seconds after Play: the end as read, or when the window went
    bool quick = false;              // only the first frames were looked at
    double timeLimit = 0.0;          // how long the end was waited for, seconds
};

// One look at the screen while the movie played.
struct ScreenSample {
    double at = 0.0;           // seconds after Play
    double streamTime = -1.0;  // the movie's own position then, seconds; < 0 when not read
    double coverage = 0.0;     // share of the 800x600 rectangle that shows picture, 0..1
    bool drawnOutside = false; // something but the background shows outside it
};

// The screen held against the movie's own frames, decoded without the
// renderer once the module's graph was gone, at looks often enough to see a
// frame held (PictureWatch).
struct PictureFacts {
    bool compared = false;           // frames were decoded and held against the screen's looks
    std::string notComparedWhy;      // when they could not be, why, in words (empty: not tried)
    int32_t frameWidth = 0, frameHeight = 0;  // the frames' own size
    std::vector<PictureSample> samples;       // the looks with a frame to be held against, in time order
    // The screen alone, every look, compared or not: how long it kept the
    // picture of its first look (from the first look to the last that still
    // showed it), to see a first frame held.
    bool hasFirstHeld = false;
    double firstLookAt = 0.0, firstHeldUntil = 0.0;  // seconds after Play
};

struct ScreenFacts {
    int32_t clientWidth = 0, clientHeight = 0;  // the host window's client area
    size_t plannedSamples = 0;                  // looks planned; those taken are below
    std::vector<ScreenSample> samples;
    PictureFacts picture;
};

// How well the machine kept up while it checked the file: what the module's
// renderer itself counted while it played, how the decode of the movie's own
// frames went, and how evenly the screen was looked at. Each part says whether
// it was measured at all: where the platform gives no figure, none is guessed.
struct KeepUpFacts {
    bool measured = false;   // the player played the movie and measured this much (false: an older answer, or no playback)

    // The renderer's own quality figures (DirectShow's IQualProp), read as
    // playback ended; `counted` false where the renderer gives none.
    bool counted = false;
    int32_t framesDrawn = 0;
    int32_t framesDropped = 0;
    int32_t lateMs = 0;      // how late frames were presented, on average, ms (negative: early)
    int32_t jitterMs = 0;    // the spread of that lateness, ms
    int32_t frameRate = 0;   // frames a second the renderer drew, x100

    // The decode of the movie's own frames, after playback (PictureWatch).
    bool decodeTried = false;
    bool decodeRanOut = false;   // it stopped on its budget, not at the last look's moment
    double decodedTo = 0.0;      // the movie's time of the last frame it gave, seconds
    double decodeWanted = 0.0;   // ... of the last look, which it had to reach
    double decodeSeconds = 0.0;  // wall time it took
    double decodeBudget = 0.0;   // wall time it was given

    // The looks at the screen and the passes of the playing loop, which
    // paints and looks every 20 ms on an idle machine.
    size_t looks = 0;            // looks held against the frames
    double lookSpacing = 0.0;    // seconds planned between them
    double longestLookGap = 0.0; // the longest time between two looks, seconds
    double longestPass = 0.0;    // the longest pass of the loop, seconds
    int passesBeforePicture = 0; // passes that looked for the first picture
    double firstLookAt = -1.0;   // seconds after Play of the first look for it; < 0 when none
    double firstPictureAt = -1.0;  // ... of the look that first saw it; < 0 when none did
    double longestCapture = 0.0; // the longest read of the screen, seconds: the movie moves on meanwhile
};

// How the player process that checked the file ended. Each file is checked
// in a child process of its own; the parent fills these when the child gave
// no answer, and the other facts are then empty.
struct ProcessFacts {
    enum class End {
        kAnswered,     // it answered: the other facts are its
        kOutOfMemory,  // it ran out of memory (its traces, its status, or its address space all but used)
        kCrashed,      // a fault ended it: its exit status is a crash's
        kExited,       // it ended without an answer and without a sign of a crash
        kNoAnswer,     // it did not answer within its time limit and was ended
        kNotStarted,   // it could not be started
    };
    End end = End::kAnswered;
    uint32_t exitCode = 0;
    double limit = 0.0;          // seconds it was given (kNoAnswer)
    uint64_t peakVirtual = 0;    // the most address space it was seen to use, bytes; 0 when unknown
    uint64_t addressSpace = 0;   // the address space it had, bytes (kOutOfMemory by its use)
    std::string excerpt;         // what it last printed, readable UTF-8; may be empty
    std::string startError;      // the platform's words (kNotStarted)
    // The platform it ran on, as the platform names itself ("wine-10.0",
    // "windows"): what a known fault of the platform is measured on. Empty
    // when not known (facts of an older moviehost).
    std::string release;
    // The last progress it sent before its end: the movie's position and
    // length, seconds (reached < 0: it sent none).
    double reached = -1.0, length = 0.0;
};

// What the platform did with a movie whose picture is known (four quarters:
// red, green, blue, white), played before the files.
struct PlatformMovieFacts {
    std::string kind;                 // "an uncompressed AVI", for people
    ContainerFacts::Kind container = ContainerFacts::Kind::kUnknown;  // the files that go its way
    bool played = false;              // its picture showed right, in the rectangle
    bool otherWindow = false;         // its video went to a renderer in a window of its own
    bool spillsOut = false;           // picture outside the rectangle
    bool noPicture = false;           // the rectangle stayed black
    bool garbled = false;             // the quarters not as the movie holds them
    double seconds = 0.0;             // how long its check took, from opening it to its last look
};

// What the platform's own check found before the files.
struct PlatformFacts {
    bool checked = false;             // the check ran and answered
    ProcessFacts process;             // how its player ended, when it gave no answer
    std::vector<PlatformMovieFacts> movies;
};

// The time limits this file's check had (Budgets.h), scaled by the machine's
// speed, and those that ran out with what they had reached by then: a limit
// that ran out decides nothing of the file.
struct BudgetFacts {
    double speed = 1.0;             // how many times slower than an idle machine this one ran the platform's check
    bool endWaitRanOut = false;     // the end's wait (PlaybackFacts::timeLimit) ran out while IsPlaying read true
    double endPosition = -1.0;      // the movie's position then, seconds (< 0: not read)
};

struct Facts {
    PathFacts path;
    ContainerFacts container;
    GraphFacts graph;
    PlaybackFacts playback;
    ScreenFacts screen;
    ProcessFacts process;
    PlatformFacts platform;
    BudgetFacts budgets;
    KeepUpFacts keepUp;
    // The contact sheets the player was asked for that it could not save:
    // why, in the platform's words, one a sheet.
    std::vector<std::string> sheetsNotSaved;
};

}  // namespace moviehost
