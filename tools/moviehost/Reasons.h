// The verdicts of the check and the reasons it gives, as values. A reason is
// a code and its parameters; its words come from one table (Reasons.cpp), so
// that a program reading the JSON decides by the code and a person reads the
// words. A code's number never changes meaning once shipped: new faults get
// new numbers. The hundreds group them by kind of fault:
//   1xx the path, 2xx the content and its decoding, 3xx a file cut off or a
//   header set aside, 4xx the picture and its renderer, 5xx the end, 6xx the
//   player process that checked the file, 7xx what the platform's own check
//   found (of the platform, before the files), 9xx notes that change no
//   verdict.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

enum class Verdict { kPlays, kPartial, kDoesNotPlay };

enum class ReasonCode : int {
    kNameNotInCodePage = 101,
    kPathTooLong = 102,
    kNoFolder = 103,
    kNoFile = 104,
    kUnreadable = 105,
    kIsFolder = 106,
    kEmptyFile = 107,

    kNoDecoder = 201,
    kPlatformCannotRender = 202,
    kVideoReachesNoRenderer = 203,
    kNoVideo = 204,
    kSoundNotDecoded = 205,
    kNotWhatItsNameSays = 206,

    kCutInsideDataNoIndex = 301,
    kNoIndex = 302,
    kCutInsideBox = 303,
    kCutInsideBoxHeader = 304,
    kDeclaresLonger = 305,
    kDataPastEnd = 306,

    kVideoToOtherRenderer = 401,
    kSecondRenderer = 402,
    kNeverPlaying = 403,
    kEndedBeforePicture = 404,
    kNoPicture = 405,
    kCoverage = 406,
    kCoverageLargerThanWindow = 407,
    kSpillsOut = 408,
    kRotationIgnored = 409,
    kPictureGarbled = 420,
    kPictureGarbledWidth = 421,
    kPictureHeld = 422,
    kPictureDamaged = 423,
    // the same faults, where the platform's own check found them in every movie
    kSpillsOutOnThisPlatform = 430,
    kVideoToOtherRendererOnThisPlatform = 431,
    kNoPictureOnThisPlatform = 432,

    kEndsEarly = 501,
    kNoEnd = 502,
    kEndsEarlyOtherFormat = 503,
    kEndsEarlyImage = 504,

    kPlayerOutOfMemory = 601,        // its address space all but used up when it died
    kPlayerOutOfMemoryTraced = 602,  // its output or its status said so
    kPlayerCrashed = 603,
    kPlayerEndedWithoutAnswer = 604,
    kPlayerNoAnswer = 605,
    kPlayerNotStarted = 606,

    kPlatformIgnoresRectangle = 701,
    kPlatformVideoInOwnWindow = 702,
    kPlatformNoPicture = 703,
    kPlatformGarbled = 704,
    kPlatformCheckFailed = 705,

    kOtherRendererToo = 901,  // no longer given: another renderer beside the module's is 402
    kVideoStreamLeftOver = 902,
    kNoSoundDevice = 903,
    kEndNotChecked = 904,
    kWindowClosed = 905,
    kSheetNotSaved = 906,
    kVideoStartsLate = 907,
    kStartsLate = 908,
    kLengthNotFilledIn = 909,
    kLengthUnbelievable = 910,
    kNameSaysOtherFormat = 911,
    kPlayerLastPrinted = 920,
    kPictureNotCompared = 940,
};

// A reason's parameters, in the order its words use them: text (UTF-8 names,
// paths, the platform's words) and numbers (seconds, shares, sizes, status
// results), each list on its own.
struct Reason {
    ReasonCode code;
    std::vector<std::string> texts;
    std::vector<double> numbers;
};

struct Judgement {
    Verdict verdict = Verdict::kDoesNotPlay;
    std::vector<Reason> reasons;  // why it is not "plays"; empty when it plays
    std::vector<Reason> notes;    // what a person should know all the same
    // The figures the verdict was drawn from, as shown beside it.
    bool hasLength = false;
    double length = 0.0;     // seconds
    bool hasEnd = false;
    double end = 0.0;        // seconds after Play that IsPlaying read false
    bool hasCoverage = false;
    double coverage = 0.0;   // mean over the samples taken, 0..1
};

const char* VerdictWords(Verdict verdict);  // "plays", "partial", "does not play"
int CodeNumber(ReasonCode code);
std::string Words(const Reason& reason);     // valid UTF-8, each text quoted as a short excerpt

// A kind of fault in a few words, for a report's count of files that have it:
// "rotation not honoured". Null for a code without its own (the words of a
// file's reason then stand for the kind).
const char* KindWords(ReasonCode code);

// What a content maker can do about a reason by making the file again: the
// fix in words and, where one exists, an ffmpeg command line (kFixCommand)
// that makes a file the module plays. Null for a code that re-encoding does
// not mend (a path, a player that crashed, the platform's own fault).
struct Fix {
    const char* words;
    bool command;  // kFixCommand mends it
};
const Fix* FixFor(ReasonCode code);

// The command, with IN and OUT.mp4 standing for the files: the picture scaled
// to fit 800x600 (never enlarged) at a width that is a multiple of 8, any
// rotation the file asks for applied, H.264 (yuv420p) and AAC in MP4, one
// video and one sound stream, and the index at the front. Frame times start
// from zero by ffmpeg's own defaults: its output starts at the earliest
// stream's start, and an MP4's constant frame rate holds the first frame of
// a video that starts late, so picture and sound stay together. ffmpeg's own
// quoting inside the filter, double quotes around it: the same line works in
// sh, cmd and PowerShell.
extern const char kFixCommand[];
// The command for one file: IN and OUT.mp4 replaced by its name and the name
// beside it that the new file gets ("intro.avi" gives "intro-reencoded.mp4").
std::string FixCommandFor(const std::string& file);

// A share as a whole percentage, rounded: 0.985 is 99.
int Percent(double share);

}  // namespace moviehost
