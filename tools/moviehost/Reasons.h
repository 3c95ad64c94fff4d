// The verdicts of the check and the reasons it gives, as values. A reason is
// a code and its parameters; its words come from one table (Reasons.cpp), so
// that a program reading the JSON decides by the code and a person reads the
// words. A code's number never changes meaning once shipped: new faults get
// new numbers. The hundreds group them by kind of fault:
//   1xx the path, 2xx the content and its decoding, 3xx a file cut off or a
//   header set aside, 4xx the picture and its renderer, 5xx the end, 6xx the
//   player process that checked the file, 7xx what the platform's own check
//   found (of the platform, before the files), 8xx the machine that checked
//   it, which did not keep up (the file not judged), 9xx notes that change no
//   verdict.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

// kNotJudged: the machine that checked the file did not keep up well enough
// for what was seen to say anything of the file, which is neither passed nor
// failed; a check on a machine with more free cores gives its verdict.
enum class Verdict { kPlays, kPartial, kDoesNotPlay, kNotJudged };

// Every code once, its name and its number. The enum is made from this list,
// and Reasons.cpp's table of words, kinds, verdicts and fixes is checked
// against it as it compiles: a code added here without its entry there does
// not build.
#define MOVIEHOST_REASON_CODES(X) \
    X(kNameNotInCodePage, 101)                                                                    \
    X(kPathTooLong, 102)                                                                          \
    X(kNoFolder, 103)                                                                             \
    X(kNoFile, 104)                                                                               \
    X(kUnreadable, 105)                                                                           \
    X(kIsFolder, 106)                                                                             \
    X(kEmptyFile, 107)                                                                            \
    X(kNameCharacterWindowsLacks, 108)                                                            \
    X(kNameOfADevice, 109)                                                                        \
    X(kNameEndsInWhatWindowsDrops, 110)                                                           \
                                                                                                  \
    X(kNoDecoder, 201)                                                                            \
    X(kPlatformCannotRender, 202)                                                                 \
    X(kVideoReachesNoRenderer, 203)                                                               \
    X(kNoVideo, 204)                                                                              \
    X(kSoundNotDecoded, 205)                                                                      \
    X(kNotWhatItsNameSays, 206)                                                                   \
    X(kSoundNotPlayed, 207)                                                                       \
    X(kSoundTracksMixed, 208)                                                                     \
    X(kTrimmedStartHeld, 209)                                                                     \
    X(kVideoAheadOfSound, 210)                                                                    \
    X(kSizeChangeNoAnswer, 211)                                                                   \
                                                                                                  \
    X(kCutInsideDataNoIndex, 301)                                                                 \
    X(kNoIndex, 302)                                                                              \
    X(kCutInsideBox, 303)                                                                         \
    X(kCutInsideBoxHeader, 304)                                                                   \
    X(kDeclaresLonger, 305)                                                                       \
    X(kDataPastEnd, 306)                                                                          \
                                                                                                  \
    X(kVideoToOtherRenderer, 401)                                                                 \
    X(kSecondRenderer, 402)                                                                       \
    X(kNeverPlaying, 403)                                                                         \
    X(kEndedBeforePicture, 404)                                                                   \
    X(kNoPicture, 405)                                                                            \
    X(kCoverage, 406)                                                                             \
    X(kCoverageLargerThanWindow, 407)                                                             \
    X(kSpillsOut, 408)                                                                            \
    X(kRotationIgnored, 409)                                                                      \
    X(kPictureGarbled, 420)                                                                       \
    X(kPictureGarbledWidth, 421)                                                                  \
    X(kPictureHeld, 422)                                                                          \
    X(kPictureDamaged, 423)                                                                       \
    /* the same faults, where the platform's own check found them in every movie */               \
    X(kSpillsOutOnThisPlatform, 430)                                                              \
    X(kVideoToOtherRendererOnThisPlatform, 431)                                                   \
    X(kNoPictureOnThisPlatform, 432)                                                              \
                                                                                                  \
    X(kEndsEarly, 501)                                                                            \
    X(kNoEnd, 502)                                                                                \
    X(kEndsEarlyOtherFormat, 503)                                                                 \
    X(kEndsEarlyImage, 504)                                                                       \
                                                                                                  \
    X(kPlayerOutOfMemory, 601)  /* its address space all but used up when it died */              \
    X(kPlayerOutOfMemoryTraced, 602)  /* its output or its status said so */                      \
    X(kPlayerCrashed, 603)                                                                        \
    X(kPlayerEndedWithoutAnswer, 604)                                                             \
    X(kPlayerNoAnswer, 605)                                                                       \
    X(kPlayerNotStarted, 606)                                                                     \
                                                                                                  \
    X(kPlatformIgnoresRectangle, 701)                                                             \
    X(kPlatformVideoInOwnWindow, 702)                                                             \
    X(kPlatformNoPicture, 703)                                                                    \
    X(kPlatformGarbled, 704)                                                                      \
    X(kPlatformCheckFailed, 705)                                                                  \
                                                                                                  \
    X(kMachineDroppedFrames, 801)                                                                 \
    X(kMachineStarved, 802)                                                                       \
    X(kMachineDecodeRanOut, 803)                                                                  \
    X(kMachineLookedTooLate, 804)                                                                 \
    X(kMachinePlayerNoAnswer, 805)                                                                \
    X(kMachineFirstPictureLate, 806)                                                              \
    X(kMachineSoundDeviceRefused, 807)                                                            \
    X(kMachineEndedBeforeFirstPicture, 808)                                                       \
    /* a time limit that ran out (Budgets.h): the limit, what was reached, the machine's speed */ \
    X(kNoAnswerInTimePlaying, 831)                                                                \
    X(kEndWaitRanOut, 832)                                                                        \
                                                                                                  \
    /* a known fault of the platform (platform-faults.txt) ended the player */                    \
    X(kPlayerEndedByPlatformFault, 850)                                                           \
                                                                                                  \
    X(kOtherRendererToo, 901)  /* no longer given: another renderer beside the module's is 402 */ \
    X(kVideoStreamLeftOver, 902)                                                                  \
    X(kNoSoundDevice, 903)                                                                        \
    X(kEndNotChecked, 904)                                                                        \
    X(kWindowClosed, 905)                                                                         \
    X(kSheetNotSaved, 906)                                                                        \
    X(kVideoStartsLate, 907)                                                                      \
    X(kStartsLate, 908)                                                                           \
    X(kLengthNotFilledIn, 909)                                                                    \
    X(kLengthUnbelievable, 910)                                                                   \
    X(kNameSaysOtherFormat, 911)                                                                  \
    X(kSizeChanges, 912)                                                                          \
    X(kPlayerLastPrinted, 920)                                                                    \
    X(kBytesAfterMovie, 921)                                                                      \
    X(kAviIndexMissing, 922)                                                                      \
    X(kBoxLongerThanFile, 923)                                                                    \
    X(kPictureNotCompared, 940)

enum class ReasonCode : int {
#define MOVIEHOST_REASON_ENUM(name, number) name = number,
    MOVIEHOST_REASON_CODES(MOVIEHOST_REASON_ENUM)
#undef MOVIEHOST_REASON_ENUM
};

// Every code, in the order of the list: what a test or a table walks through.
constexpr ReasonCode kAllReasonCodes[] = {
#define MOVIEHOST_REASON_VALUE(name, number) ReasonCode::name,
    MOVIEHOST_REASON_CODES(MOVIEHOST_REASON_VALUE)
#undef MOVIEHOST_REASON_VALUE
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

const char* VerdictWords(Verdict verdict);  // "plays", "partial", "does not play", "not judged"
int CodeNumber(ReasonCode code);
std::string Words(const Reason& reason);     // valid UTF-8, each text quoted as a short excerpt

// What a reason says of the file's verdict: a file that has it does not
// play, or plays at least partial (a file cut off inside a box is partial
// when it plays all the same, and does not play when nothing renders); a note
// changes no verdict; a code no longer given is still read from old lines.
// A code of the machine's kind (8xx) says that the machine did not keep up:
// the observation it stands for judged nothing, and a file whose every
// reason is of that kind is not judged.
enum class Implies { kDoesNotPlay, kPartial, kNote, kNoLongerGiven, kNotJudged };

// What a content maker can do about a reason by making the file again: the
// fix in words and, where one exists, an ffmpeg command (FixArguments) that
// makes a file the module plays. No words for a code that re-encoding does
// not mend (a path, a player that crashed, the platform's own fault).
struct Fix {
    const char* words;
    bool command;  // FixArguments mends it
};
constexpr Fix kNoFix{nullptr, false};

// Everything there is of one code, in one entry of Reasons.cpp's table:
// its words (a pattern of its parameters), its kind of fault in a few words
// for a report's counts ("rotation not honoured"), the verdict it implies and
// its fix. Every field is given: the constructor takes no fewer.
struct ReasonEntry {
    constexpr ReasonEntry(ReasonCode code_, Implies implies_, const char* words_, const char* kind_, Fix fix_)
        : code(code_), implies(implies_), words(words_), kind(kind_), fix(fix_)
    {
    }
    ReasonCode code;
    Implies implies;
    const char* words;
    const char* kind;
    Fix fix;
};
// The entry of a code; null for a number this moviehost does not know (a
// newer one's, read from its JSON line).
const ReasonEntry* EntryOf(ReasonCode code);

// The kind's words, or null for a code without an entry (the words of a
// file's reason then stand for the kind).
const char* KindWords(ReasonCode code);
// The fix, or null where re-encoding mends nothing.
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
extern const std::string kFixCommand;
// The command for one file as the arguments ffmpeg gets, its first "ffmpeg":
// IN and OUT.mp4 replaced by its name and the name beside it that the new
// file gets ("intro.avi" gives "intro-reencoded.mp4"). Run as it is, without
// a shell, nothing in a name can be read as anything but a name.
std::vector<std::string> FixArguments(const std::string& file);
// The same as one line that works in sh, cmd and PowerShell alike, each name
// in double quotes; empty when the name holds a character that one of them
// reads inside double quotes ($ ` " ! %, a backslash before another, a
// control character, PowerShell's typographic double quotes). Quote.h gives
// the command for sh and for PowerShell whatever the name.
std::string FixCommandFor(const std::string& file);

// A share as a whole percentage, rounded: 0.985 is 99. Any number gives one
// (a share far outside 0..1 is held at the ends of int), never undefined
// behaviour.
int Percent(double share);

}  // namespace moviehost
