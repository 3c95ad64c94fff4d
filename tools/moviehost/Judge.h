// The check's rules: from what was seen of a file to its verdict and reasons.
// A pure function of the facts, so every rule can be read here and tested
// without the platform.
#pragma once

#include "Facts.h"
#include "Reasons.h"

namespace moviehost {

// Below this share of the rectangle a player sees a gap; above it, the
// rounding of a stretched picture's edge.
constexpr double kFullCoverage = 0.99;

// An end or a length this much short of what it should be means a file cut
// off: a tenth of the length, and never less than half a second.
constexpr double kCutOffFloor = 0.5;
constexpr double kCutOffShare = 0.1;

// A track that begins this late is named: more than a frame or two.
constexpr double kStartTolerance = 0.05;

// A trimmed start is named from this long on: more than the spacing of the
// screen's looks at the start of a movie. It is held when the screen kept its
// first picture for at least this share of it.
constexpr double kTrimmedStartTolerance = 0.25;
constexpr double kTrimmedHeldShare = 0.5;
// Whether the machine kept up well enough for what was seen to judge the
// file (KeepUpFacts). Measured on Wine 8 with the machine otherwise idle (the
// platform notes): a pass of the playing loop takes 0.06 to 0.08 s at worst,
// a read of the screen 0.04 to 0.05 s, and the renderer keeps no counts.
// Beyond twice these, a picture held or damaged, no picture, an end not
// reached and a movie that ended before any look are the machine's as likely
// as the file's, and judge nothing (beside stress-ng --cpu 15 and four players
// at once, an FFV1 file that plays read as damaged with passes of 0.18 s and
// reads of 0.11 s).
constexpr double kLongestPassKeptUp = 0.15;
constexpr double kLongestCaptureKeptUp = 0.10;
// The first picture this long after Play, past where the file's video
// starts (an idle machine's came 0.12 to 0.22 s after Play), is a renderer
// behind: beside stress-ng and eight players at once, check-image.mp4's came
// at 1.0 s, and its one look read as damaged (it ends early, alone).
constexpr double kFirstPictureKeptUp = 0.5;
// What an idle machine's first picture takes at most, past where the video
// starts (the 0.12 to 0.22 s above).
constexpr double kFirstPictureIdle = 0.25;
// On a machine whose platform check ran this many times slower than an idle
// one, or more, its first picture is not counted on by the idle half second
// times that speed but by twice that: four players of a video 1 s after its
// sound, beside stress-ng, showed their first picture at up to 1.12 s where
// the check had measured 2.0, and up to 1.43 s at 2.7.
constexpr double kSlowMachine = 1.1;
constexpr double kFirstPictureSlowMargin = 2.0;
// An end this much short of the length, on a machine that fell behind, is
// not taken for on time, however much within the margin of an early end.
constexpr double kEndShortOnABusyMachine = 0.1;
// Where the renderer counts: more than this share of the frames dropped.
constexpr double kMostDroppedKeptUp = 0.5;
// A movie that reads as ended before any picture was seen is the file's only
// after this many looks at the screen.
constexpr int kLeastLooksBeforeEnd = 3;

Judgement Judge(const Facts& facts);

// A file whose every reason is of the machine's kind (Implies::kNotJudged)
// is not judged: no observation failed the file itself. A reason of the
// file's own keeps the verdict its rule gave, since that much is known of the
// file whatever the machine missed. Judge ends with it.
void SettleNotJudged(Judgement& judgement);

// Whether a file is to be checked once more, alone, at the end of the run: a
// reason of the machine's kind (Implies::kNotJudged) says that what was seen
// may have been the machine's, whatever else was found. Not a file that does
// not play: its own fault decided that, and no second look can undo it (a
// picture size change that hangs the player ran out of time as well).
bool ToCheckAgain(const Judgement& judgement);

// What the check shows of what it saw, beside the verdict: the lines a person
// reads under a file's name. Drawn from the facts once, with the judgement,
// so that no writer reads the facts or decides anything of its own.
struct Seen {
    bool answered = true;     // false: its player gave no answer, and nothing else was seen
    bool pathOpens = true;    // false: the path failed before any platform call
    bool rendered = false;    // a video stream reached a renderer
    std::string notRenderedWhy;  // the platform's words when none did; may be empty
    bool soundLeftOver = false, videoLeftOver = false;
    bool hasLength = false;
    double length = 0.0;
    bool hasDeclared = false;  // the header's own length, where it differs from the platform's
    double declared = 0.0;
    int32_t width = 0, height = 0;
    enum class End { kWindowClosed, kNeverPlaying, kReached, kNotChecked, kNotReached };
    End end = End::kNotReached;
    double stoppedAt = 0.0;
    double timeLimit = 0.0;
    bool drawnOutside = false;
    bool compared = false;
    int looks = 0, looksWrong = 0;
    int32_t frameWidth = 0, frameHeight = 0;
    std::string notComparedWhy;
};
Seen SeenOf(const Facts& facts);

// Whether the module would open the file the path names: when not, there is
// nothing more to look at.
bool PathOpens(const PathFacts& path);

// The platform's own check: "plays" when its test movies showed right, or
// partial with the faults it found (7xx), each said once, before the files.
Judgement JudgePlatform(const PlatformFacts& platform);

// The reason for a name that Windows cannot hold (108-110), for every
// command given a path: the check's and the list command's words alike.
Reason NameFaultReason(const NameFault& fault);

// The reason a file's header gives for being cut off, when it gives one.
bool CutOffReason(const ContainerFacts& container, Reason& reason);

}  // namespace moviehost
