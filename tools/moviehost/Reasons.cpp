/*
 * Turns a reason, meaning a code with its numbers and texts, into an English sentence, and builds
 * the ffmpeg command that remakes a movie file. What is said about a code sits in one constexpr
 * table: EntryOf finds the row, and the sentence, the short kind and the fix are read from it.
 * Words walks the row's pattern through Expand, which fills in figures and texts and drops
 * optional parts. Separately, one argument template gives the command in two shapes: a list with
 * no quoting at all, and a single line offered only when sh, cmd and PowerShell would read the
 * file's name alike. The data is constant after start-up, so calls need no order among themselves.
 */
#include "Reasons.h"

#include <cctype>
#include <climits>
#include <cmath>

#include "Figures.h"
#include "Text.h"

namespace moviehost {

namespace {

// The one entry of every code. In a pattern of words, {tN} is text N,
// quoted as a short excerpt; {sN} number N as seconds, {fN} as seconds
// without the unit, {pN} as a rounded percentage, {nN} as a whole number,
// {xN} as a status result, {cN} as an exit code; a part in [ ] is left out
// when a text in it is empty. A fix names a command only where the command
// was seen to give a file that plays (the report's Wine test runs it on a
// file of each kind).
constexpr char kReencode[] = "make it again as H.264 (yuv420p) in an MP4, which this platform decodes";
// Shared by the entries about missing or damaged data. They pair it with false, unlike the fixes
// worded "as the command does", which carry true: re-encoding can only keep the frames that are
// still in the file.
constexpr char kExportAgain[] =
    "export it again from its source and let the writing finish: what is missing cannot be re-encoded back";

// A row holds the code, what it implies, the full pattern, a short kind without placeholders, and
// the fix. The digit in a placeholder is a position in the reason's own lists, and texts and
// numbers are counted apart: {t0} and {n0} can stand in one pattern. The number letters share one
// list, so kCoverageLargerThanWindow reads {p0} and then {n1} to {n4} from numbers[0] to
// numbers[4]. Renumbering a placeholder therefore means changing whatever fills in reasons of that
// code too. Words may be reordered freely.
constexpr ReasonEntry kEntries[] = {
    {ReasonCode::kNameNotInCodePage, Implies::kDoesNotPlay,
     "the name cannot be written in the ANSI code page {t0}: {t1} {t2} lost, so the module would look for \"{t3}\"",
     "names with characters the ANSI code page cannot hold",
     kNoFix},
    {ReasonCode::kPathTooLong, Implies::kDoesNotPlay,
     "the path is {n0} characters long; the module reads only the first {n1} of them, so it would look for "
     "\"{t0}\"",
     "paths longer than the module reads",
     kNoFix},
    {ReasonCode::kNoFolder, Implies::kDoesNotPlay,
     "the folder it names does not exist",
     "folders that do not exist",
     kNoFix},
    {ReasonCode::kNoFile, Implies::kDoesNotPlay,
     "the file does not exist",
     "files that do not exist",
     kNoFix},
    {ReasonCode::kUnreadable, Implies::kDoesNotPlay,
     "the file cannot be read: {t0}",
     "files that cannot be read",
     kNoFix},
    {ReasonCode::kIsFolder, Implies::kDoesNotPlay,
     "it is a folder, not a movie file",
     "folders, not movie files",
     kNoFix},
    {ReasonCode::kEmptyFile, Implies::kDoesNotPlay,
     "the file is empty (0 bytes)",
     "empty files",
     kNoFix},

    {ReasonCode::kNameCharacterWindowsLacks, Implies::kDoesNotPlay,
     "the name \"{t0}\" holds {t1}, which no file's name on Windows may have: the module finds no file by it",
     "names with a character Windows cannot hold",
     {"name the file without it", false}},
    {ReasonCode::kNameOfADevice, Implies::kDoesNotPlay,
     "the name \"{t0}\" is {t1}, which Windows keeps for a device: the module would open the device, not a file",
     "names Windows keeps for devices",
     {"give the file another name", false}},
    {ReasonCode::kNameEndsInWhatWindowsDrops, Implies::kDoesNotPlay,
     "the name \"{t0}\" ends in {t1}, which Windows drops: the module would look for \"{t2}\"",
     "names ending in a dot or a space",
     {"name the file without it at the end", false}},

    {ReasonCode::kNoDecoder, Implies::kDoesNotPlay,
     "no filter of the platform can play it: it is not a movie, or there is no decoder for its format "
     "({x0})[; this is Wine {t0}'s DirectShow, and Windows may differ]",
     "no decoder on this platform for the format",
     {kReencode, true}},
    {ReasonCode::kPlatformCannotRender, Implies::kDoesNotPlay,
     "{t0}",
     "the platform cannot render it",
     {kReencode, true}},
    {ReasonCode::kVideoReachesNoRenderer, Implies::kDoesNotPlay,
     "its video reaches no renderer",
     "video that reaches no renderer",
     {kReencode, true}},
    {ReasonCode::kNoVideo, Implies::kDoesNotPlay,
     "the file holds no video, only sound[ ({t0})]: the host's window would stay black",
     "sound only, no video",
     {"give it a picture: the game shows a movie's video only", false}},
    {ReasonCode::kSoundNotDecoded, Implies::kPartial,
     "the sound stream of this file cannot be decoded: it plays without sound",
     "sound this platform cannot decode",
     {"make its sound AAC, as the command does", true}},
    {ReasonCode::kNotWhatItsNameSays, Implies::kDoesNotPlay,
     "the file is {t0}, though its name ({t1}) says {t2}",
     "content of another format than its name says",
     {kReencode, true}},
    {ReasonCode::kSoundNotPlayed, Implies::kPartial,
     "its sound ({t0}) reaches no sound renderer: this platform does not play it, and the movie plays silent",
     "sound this platform does not play",
     {"make its sound AAC, as the command does", true}},
    {ReasonCode::kSoundTracksMixed, Implies::kPartial,
     "{t0} of its {n0} sound tracks play at once: the player hears them mixed",
     "several sound tracks played at once",
     {"keep the first sound track alone, as the command does", true}},
    {ReasonCode::kTrimmedStartHeld, Implies::kPartial,
     "its edit list starts it {s0} into its frames; this platform holds the first frame it shows {f1} s instead[ "
     "({t0})] and then plays on from there, so the end of the movie is cut short",
     "an edit list's trimmed start held as a still frame",
     {"make it without the edit list, as the command does: its frames then start where the movie starts", true}},
    {ReasonCode::kVideoAheadOfSound, Implies::kPartial,
     "its edit list starts the video {s0} after its sound, but this platform shows the video from Play: the "
     "picture runs {s0} ahead of its sound",
     "video shown ahead of its sound",
     {"hold the first frame until the picture starts, as the command does: picture and sound stay together", true}},
    {ReasonCode::kSizeChangeNoAnswer, Implies::kDoesNotPlay,
     "its picture changes size in the middle, from {n0}x{n1} to {n2}x{n3} ({t0}): this platform's renderer freezes "
     "on the last frame of the first size and the player stops answering, the likely cause here",
     "a picture size that changes in the middle",
     {"make it again at one size, as the command does", true}},

    {ReasonCode::kCutInsideDataNoIndex, Implies::kPartial,
     "the file ends inside its data and has no index ('moov' box): it was cut off or never finished writing",
     "cut off inside the data, with no index",
     {kExportAgain, false}},
    {ReasonCode::kNoIndex, Implies::kDoesNotPlay,
     "the file has no index ('moov' box): it was cut off or never finished writing",
     "no index ('moov' box)",
     {kExportAgain, false}},
    {ReasonCode::kCutInsideBox, Implies::kPartial,
     "the file ends inside its '{t0}' box: it was cut off or never finished writing",
     "cut off inside a box",
     {kExportAgain, false}},
    {ReasonCode::kCutInsideBoxHeader, Implies::kPartial,
     "the file ends inside the header of a box: it was cut off or never finished writing",
     "cut off inside a box's header",
     {kExportAgain, false}},
    {ReasonCode::kDeclaresLonger, Implies::kPartial,
     "the file declares {s0} but holds only {s1}: it may be cut off",
     "holding less than the header declares",
     {kExportAgain, false}},
    {ReasonCode::kDataPastEnd, Implies::kPartial,
     "the file's data runs past its end[ (inside its '{t0}' chunk)]: it was cut off or never finished writing",
     "data that runs past the end of the file",
     {kExportAgain, false}},

    {ReasonCode::kVideoToOtherRenderer, Implies::kPartial,
     "the video went to another renderer ({t0}) in a window of its own, not to the module's windowless "
     "renderer: the host's window would stay black while another window shows the movie",
     "video shown in another renderer's window",
     {"keep one video stream, as the command does", true}},
    {ReasonCode::kSecondRenderer, Implies::kPartial,
     "a video stream goes to another renderer ({t0}), in a window of its own over the host's",
     "a second video stream in a window of its own",
     {"keep one video stream, as the command does", true}},
    {ReasonCode::kNeverPlaying, Implies::kDoesNotPlay,
     "the module never read it as playing: IsPlaying was false before Play",
     "never read as playing",
     kNoFix},
    {ReasonCode::kEndedBeforePicture, Implies::kDoesNotPlay,
     "it read as ended {s0} after Play, before any picture reached the window",
     "ended before any picture",
     kNoFix},
    {ReasonCode::kNoPicture, Implies::kDoesNotPlay,
     "nothing of the movie reached the window: the 800x600 rectangle stayed black",
     "no picture in the window",
     kNoFix},
    {ReasonCode::kCoverage, Implies::kPartial,
     "picture covers {p0} of the 800x600 rectangle",
     "picture over part of the rectangle only",
     kNoFix},
    {ReasonCode::kCoverageLargerThanWindow, Implies::kPartial,
     "picture covers {p0} of the 800x600 rectangle: the movie is {n1}x{n2}, larger than the window's {n3}x{n4} "
     "client area, and the platform's renderer draws it cut off at the window's size",
     "larger than the window, drawn cut off",
     {"scale it to fit 800x600, as the command does", true}},
    {ReasonCode::kSpillsOut, Implies::kPartial,
     "the picture spills out of the 800x600 rectangle over the rest of the window: the renderer did not keep to "
     "the rectangle it was given, or another window lies over it",
     "picture spilling out of the rectangle",
     kNoFix},
    {ReasonCode::kRotationIgnored, Implies::kPartial,
     "the file asks to be turned {n0}\xC2\xB0; the game shows it as stored",
     "a rotation the game does not honour",
     {"turn the picture itself, as the command does: the game ignores the file's rotation", true}},
    {ReasonCode::kPictureGarbled, Implies::kPartial,
     "the picture is garbled: at {s0} after Play only {p1} of the rectangle shows what the movie's own frame "
     "holds there",
     "picture garbled",
     {kReencode, false}},
    {ReasonCode::kPictureGarbledWidth, Implies::kPartial,
     "the picture is garbled (at {s0} after Play only {p1} of the rectangle shows what the movie's own frame holds "
     "there): its width, {n2}, is not a multiple of 8: this platform's renderer draws such pictures skewed",
     "picture garbled at widths not a multiple of 8",
     {"make its width a multiple of 8, as the command does", true}},
    {ReasonCode::kPictureHeld, Implies::kPartial,
     "a frame held {f0} s: from {s1} after Play the screen kept one picture while the movie moved on",
     "a frame held while the movie moved on",
     kNoFix},
    {ReasonCode::kPictureDamaged, Implies::kPartial,
     "the picture is damaged in places (smears or blocks): at {s0} after Play {p1} of the rectangle differs "
     "from the movie's own frame",
     "picture damaged in places",
     {kExportAgain, false}},
    {ReasonCode::kSpillsOutOnThisPlatform, Implies::kPartial,
     "the picture spills out of the 800x600 rectangle over the rest of the window: this platform's renderer ignores "
     "the destination rectangle, with every movie (its own check found it), so this is the platform's fault, not "
     "the file's",
     "picture spilling out, as every movie does on this platform",
     kNoFix},
    {ReasonCode::kVideoToOtherRendererOnThisPlatform, Implies::kPartial,
     "the video went to another renderer ({t0}) in a window of its own: this platform does so with every movie of "
     "this kind (its own check found it), so this is the platform's fault, not the file's",
     "video in a window of its own, as every movie on this platform",
     kNoFix},
    {ReasonCode::kNoPictureOnThisPlatform, Implies::kDoesNotPlay,
     "nothing of the movie reached the window: this platform shows no picture of any movie (its own check found "
     "it), so this is the platform's fault, not the file's",
     "no picture, as every movie on this platform",
     kNoFix},

    {ReasonCode::kEndsEarly, Implies::kPartial,
     "ends at {f0} s of its {f1} s: the file may be cut off",
     "ending early: perhaps cut off",
     {kExportAgain, false}},
    {ReasonCode::kNoEnd, Implies::kPartial,
     "the end was not reached within {s0}: IsPlaying still read true, so a host waiting for the end would wait on",
     "no end reached",
     kNoFix},
    {ReasonCode::kEndsEarlyOtherFormat, Implies::kPartial,
     "ends at {f0} s of its {f1} s: the file is {t0}, though its name ({t1}) says {t2}",
     "ending early: another format than its name says",
     {kReencode, true}},
    {ReasonCode::kEndsEarlyImage, Implies::kPartial,
     "ends at {f0} s of its {f1} s: the file is {t0}, not a movie, so no cut is to blame",
     "an image, not a movie",
     {"make a movie of it, as the command does", true}},

    {ReasonCode::kPlayerOutOfMemory, Implies::kDoesNotPlay,
     "the player ran out of memory: its address space reached {n0} MB of {n1} MB before it died",
     "the player ran out of memory",
     {"make the picture smaller, as the command does: decoding one this large exhausts the player", true}},
    {ReasonCode::kPlayerOutOfMemoryTraced, Implies::kDoesNotPlay,
     "the player ran out of memory (exit code {c0})",
     "the player ran out of memory",
     {"make the picture smaller, as the command does: decoding one this large exhausts the player", true}},
    {ReasonCode::kPlayerCrashed, Implies::kDoesNotPlay,
     "the player crashed with exit code {c0}",
     "the player crashed",
     kNoFix},
    {ReasonCode::kPlayerEndedWithoutAnswer, Implies::kDoesNotPlay,
     "the player's process ended with exit code {c0} before it answered",
     "the player ended without an answer",
     kNoFix},
    {ReasonCode::kPlayerNoAnswer, Implies::kNoLongerGiven,
     "the player gave no answer within {n0} s and was stopped",
     "the player gave no answer in time",
     kNoFix},
    {ReasonCode::kPlayerNotStarted, Implies::kDoesNotPlay,
     "the player could not be started: {t0}",
     "the player could not be started",
     kNoFix},

    {ReasonCode::kPlatformIgnoresRectangle, Implies::kPartial,
     "this platform's renderer ignores the destination rectangle: the picture spills out of the 800x600 rectangle "
     "over the whole window, and every movie will look like this here",
     "a renderer that ignores the destination rectangle",
     kNoFix},
    {ReasonCode::kPlatformVideoInOwnWindow, Implies::kPartial,
     "this platform sends the video of {t0} to a renderer in a window of its own, not to the module's: every such "
     "movie will look like this here",
     "a kind of movie sent to a renderer in a window of its own",
     kNoFix},
    {ReasonCode::kPlatformNoPicture, Implies::kPartial,
     "this platform shows no picture of {t0}: the rectangle stays black, and every such movie will look like this "
     "here",
     "no picture of a kind of movie",
     kNoFix},
    {ReasonCode::kPlatformGarbled, Implies::kPartial,
     "this platform's renderer draws {t0} garbled: a picture of four coloured quarters came out wrong, and every "
     "such movie will look like this here",
     "a kind of movie drawn garbled",
     kNoFix},
    {ReasonCode::kPlatformCheckFailed, Implies::kDoesNotPlay,
     "the platform's own check gave no answer[: {t0}]",
     "no answer from the platform's own check",
     kNoFix},

    {ReasonCode::kMachineDroppedFrames, Implies::kNotJudged,
     "this machine dropped {n0} of {n1} frames while it played: check again with fewer files at once or on a "
     "machine with more free cores",
     "frames dropped by a machine that did not keep up",
     kNoFix},
    {ReasonCode::kMachineStarved, Implies::kNotJudged,
     "this machine did not keep up while it played: a pass of its player took {s0} at worst and a read of the "
     "screen {s1}, where an idle machine takes less than {s2} and {s3}, so what the screen showed says nothing of "
     "the file: check again with fewer files at once or on a machine with more free cores",
     "a machine too busy to play the movie as it is",
     kNoFix},
    {ReasonCode::kMachineDecodeRanOut, Implies::kNotJudged,
     "the movie's own frames were decoded only up to {s0} of the {s1} the screen's looks needed, in {s2}: this "
     "machine did not keep up, so the picture was not compared: check again with fewer files at once or on a "
     "machine with more free cores",
     "the movie's own frames not decoded in time",
     kNoFix},
    {ReasonCode::kMachineLookedTooLate, Implies::kNotJudged,
     "it read as ended {s0} after Play before any picture was seen, but this machine looked at the screen only {n1} "
     "{t0} in that while, the first {s2} after Play: check again with fewer files at once or on a machine "
     "with more free cores",
     "a movie that ended before a busy machine looked",
     kNoFix},
    {ReasonCode::kMachinePlayerNoAnswer, Implies::kNotJudged,
     "the player gave no answer within {n0} s and was stopped: a machine that does not keep up takes longer, so "
     "nothing is known of the file: check it again alone or on a machine with more free cores",
     "no answer in the time given",
     kNoFix},
    {ReasonCode::kMachineFirstPictureLate, Implies::kNotJudged,
     "this machine did not keep up while it played: its first picture reached the window {s0} after Play, where an "
     "idle machine's comes within {s1}, so what the screen showed says nothing of the file: check again with fewer "
     "files at once or on a machine with more free cores",
     "a first picture late on a busy machine",
     kNoFix},
    {ReasonCode::kMachineSoundDeviceRefused, Implies::kNotJudged,
     "its sound was decoded, but only {n0} of its sound streams reached this machine's sound device and the rest "
     "no renderer: a device that other players use at the same time can take fewer, so nothing is known of the "
     "file's sound: check it again alone",
     "decoded sound the machine's sound device did not take",
     kNoFix},
    {ReasonCode::kMachineEndedBeforeFirstPicture, Implies::kNotJudged,
     "it read as ended {s0} after Play before any picture was seen, sooner than this machine can be counted on to "
     "show a first picture (by {s1} after Play, from how slowly it ran the platform's own check): check again with "
     "fewer files at once or on a machine with more free cores",
     "a movie that ended before a busy machine's first picture",
     kNoFix},
    {ReasonCode::kNoAnswerInTimePlaying, Implies::kNotJudged,
     "the player gave no answer within {s0} and was stopped with its movie at {s1} of {s2} (this machine ran the "
     "platform's own check {f3} times as slowly as an idle one): check again with fewer files at once or on a "
     "machine with more free cores",
     "a player's time that ran out on a machine that did not keep up",
     kNoFix},
    {ReasonCode::kEndWaitRanOut, Implies::kNotJudged,
     "the wait for the end, {s0}, ran out with the movie at {s1} of {s2}: it played slower than its length on this "
     "machine (which ran the platform's own check {f3} times as slowly as an idle one): check again with fewer "
     "files at once or on a machine with more free cores",
     "a wait for the end that ran out on a machine that did not keep up",
     kNoFix},

    {ReasonCode::kPlayerEndedByPlatformFault, Implies::kNotJudged,
     "a known fault of this platform ({t1}) ended the player before it answered: {t0}, {t2}; that says nothing "
     "of the file: check it again[ ({t3})]",
     "players ended by a known fault of the platform",
     kNoFix},

    {ReasonCode::kOtherRendererToo, Implies::kNoLongerGiven,
     "another video renderer is in the graph as well: {t0}",
     "another video renderer as well (no longer given)",
     kNoFix},
    {ReasonCode::kVideoStreamLeftOver, Implies::kNote,
     "the file has another video stream that reaches no renderer",
     "a video stream left over",
     {"keep one video stream, as the command does", true}},
    {ReasonCode::kNoSoundDevice, Implies::kNote,
     "this machine has no sound device, so the sound was not rendered",
     "no sound device on the checking machine",
     kNoFix},
    {ReasonCode::kEndNotChecked, Implies::kNote,
     "the end was not checked (--quick)",
     "end not checked (--quick)",
     kNoFix},
    {ReasonCode::kWindowClosed, Implies::kNote,
     "the window was closed before the end",
     "window closed before the end",
     kNoFix},
    {ReasonCode::kSheetNotSaved, Implies::kNote,
     "contact sheet not saved: {t0}",
     "contact sheet not saved",
     kNoFix},
    {ReasonCode::kVideoStartsLate, Implies::kNote,
     "the video starts {s0} after the sound: the window stays black that long",
     "video that starts after the sound",
     {"hold the first frame until the picture starts, as the command does: picture and sound stay together", true}},
    {ReasonCode::kStartsLate, Implies::kNote,
     "the file's frames start {s0} into its length, so it ends that much before its length",
     "frame times that do not start at zero",
     {"start the frame times from zero, as the command does", true}},
    {ReasonCode::kLengthNotFilledIn, Implies::kNote,
     "the header leaves its length unsaid ({t0} is 0xFFFFFFFF, \"not known\"): the length the platform reads is "
     "used",
     "a header that leaves its length unsaid",
     {"write the header again, as the command does", true}},
    {ReasonCode::kLengthUnbelievable, Implies::kNote,
     "the header's {t0} gives a length of more than a day, which cannot be right: it is set aside",
     "a header's length that cannot be right",
     {"write the header again, as the command does", true}},
    {ReasonCode::kNameSaysOtherFormat, Implies::kNote,
     "the file is {t0}, though its name ({t1}) says {t2}",
     "names that say another format than the content",
     {kReencode, true}},
    {ReasonCode::kSizeChanges, Implies::kNote,
     "its picture changes size in the middle, from {n0}x{n1} to {n2}x{n3} ({t0}): a renderer may freeze on the "
     "first size",
     "a picture size change the player came through",
     {"make it again at one size, as the command does", true}},
    {ReasonCode::kPlayerLastPrinted, Implies::kNote,
     "the player last printed: {t0}",
     "what a player that died last printed",
     kNoFix},
    {ReasonCode::kBytesAfterMovie, Implies::kNote,
     "the file holds {n0} bytes after its movie that are none of its boxes or chunks: every frame is there, and "
     "nothing is missing",
     "bytes after a complete movie",
     {"make it again, as the command does: the new file holds the movie alone", true}},
    {ReasonCode::kAviIndexMissing, Implies::kNote,
     "the file's index ('idx1' chunk) is missing or cut short, though every frame is there: the file was cut off "
     "after its frames",
     "an AVI index missing, every frame there",
     {"make it again, as the command does: the new file has its index", true}},
    {ReasonCode::kBoxLongerThanFile, Implies::kNote,
     "the file's '{t0}' box declares more bytes than the file holds, yet every frame its index lists is there: "
     "nothing is missing",
     "a box longer than the file, every frame there",
     {"make it again, as the command does", true}},
    {ReasonCode::kPictureNotCompared, Implies::kNote,
     "picture not compared with the movie's own frames: {t0}; only how much of the rectangle shows picture was "
     "looked at",
     "picture not compared with the movie's own frames",
     kNoFix},
};

// Each code of the list in Reasons.h has exactly one entry, and the table
// holds no other: checked when this file compiles.
constexpr int EntriesOf(ReasonCode code)
{
    // Plain loops and locals are allowed here because a constexpr function may hold them since
    // C++14; the static_assert below runs this for each listed code during compilation.
    int n = 0;
    // The comparison gives a bool that counts as 0 or 1, so a missing entry ends at 0 and a
    // doubled one at 2.
    for (const ReasonEntry& e : kEntries) n += e.code == code;
    return n;
}
constexpr bool OneEntryEach()
{
    // Finds a code with no entry as well as one with two. It cannot see an entry whose code is not
    // in the list at all, which is left to the size comparison after it.
    for (ReasonCode code : kAllReasonCodes)
        if (EntriesOf(code) != 1) return false;
    // Once each listed code is known to have one entry, equal lengths leave no room for a stray
    // one. With three codes and four entries, the fourth holding a value outside the list, each
    // count above is still 1, but 4 is not 3 and the check fails.
    return sizeof kEntries / sizeof kEntries[0] == sizeof kAllReasonCodes / sizeof kAllReasonCodes[0];
}
// A code added to the list without a row here stops the build, and so does a row copied without
// changing its code. For a listed code EntryOf can thus count on a match, and its null result is
// left for values outside the list.
static_assert(OneEntryEach(), "every reason code of MOVIEHOST_REASON_CODES needs exactly one entry in kEntries");

// Longest text a reason quotes: names and paths are cut to this around "...".
constexpr size_t kExcerptChars = 120;

// Gives the raw pattern with its placeholders still in it, or null for a code without an entry,
// which Words checks before it reads a character. The pointer leads into a string literal, so it
// stays valid for the whole run and nobody frees it.
const char* Pattern(ReasonCode code)
{
    const ReasonEntry* e = EntryOf(code);
    return e ? e->words : nullptr;
}

// Maps the letter of a placeholder to a FigureKind and leaves rounding and units to Figure. The
// letter 'n' has no case of its own and lands in the default, as would an unknown letter: a
// mistyped one shows a whole number instead of failing. The letter 't' does not come here, since
// Expand handles texts itself.
std::string Number(char kind, double value)
{
    switch (kind) {
    case 's': return Figure(value, FigureKind::kSeconds);
    case 'f': return Figure(value, FigureKind::kSecondsBare);
    case 'p': return Figure(value, FigureKind::kPercent);
    case 'c': return Figure(value, FigureKind::kExitCode);
    case 'x': return Figure(value, FigureKind::kStatus);
    default: return Figure(value, FigureKind::kWhole);
    }
}

// Expands `pattern` from `begin` to the first unmatched ']' or its end;
// `empty` tells whether a text it used was empty.
std::string Expand(const Reason& r, const char*& p, bool& empty)
{
    // The caller's pointer moves along with the reading, so on return it stands on the ']' that
    // stopped the loop or on the terminating zero. The caller has to look at which of the two it
    // is and step over the bracket itself.
    std::string out;
    while (*p && *p != ']') {
        // An optional part is expanded by a recursive call with a flag of its own, so an empty
        // text inside it drops that part and not the one around it. Take "only sound[ ({t0})]: the
        // host's": with the text "AAC" it becomes "only sound (AAC): the host's", and with an
        // empty text the blank and both parentheses go too, leaving "only sound: the host's".
        if (*p == '[') {
            ++p;
            bool inner = false;
            const std::string part = Expand(r, p, inner);
            // A part that was never closed ends at the terminating zero, and stepping over that
            // would read past the pattern.
            if (*p == ']') ++p;
            if (!inner) out += part;
        } else if (*p == '{' && p[1] && p[2] >= '0' && p[2] <= '9' && p[3] == '}') {
            const char kind = p[1];
            const size_t index = static_cast<size_t>(p[2] - '0');
            p += 4;
            if (kind == 't') {
                // A text the reason does not carry counts as an empty one, so an optional part
                // that quotes it is left out.
                const std::string text = index < r.texts.size() ? r.texts[index] : std::string();
                // Once set, the flag stays set for the rest of the part: a single empty text is
                // enough to drop it, whatever the others hold.
                empty = empty || text.empty();
                // The text is made valid UTF-8 before it is shortened, since names and paths may
                // hold stray bytes. It is appended to the output and never scanned again, so
                // brackets or braces in a file's name, as in "a[1].mp4", are not taken for pattern
                // syntax.
                out += Excerpt(ValidUtf8(text), kExcerptChars);
            } else {
                // A missing number shows as "?" and leaves the flag alone: unlike a missing text,
                // it does not remove the optional part around it.
                out += index < r.numbers.size() ? Number(kind, r.numbers[index]) : std::string("?");
            }
        } else {
            out += *p++;
        }
    }
    return out;
}

}  // namespace

// The switch has no default, so compilers that warn about unhandled enumerators point here when a
// verdict is added. kDoesNotPlay leaves the switch for the last return, which also answers for a
// value outside the enum and gives the function a result on every path.
const char* VerdictWords(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kPlays: return "plays";
    case Verdict::kPartial: return "partial";
    case Verdict::kNotJudged: return "not judged";
    case Verdict::kDoesNotPlay: break;
    }
    return "does not play";
}

int CodeNumber(ReasonCode code) { return static_cast<int>(code); }

// Gives the finished sentence for a reason. A code without an entry still yields something
// printable, "reason " and its number, so a caller need not test for it first.
std::string Words(const Reason& reason)
{
    const char* p = Pattern(reason.code);
    if (!p) return "reason " + std::to_string(CodeNumber(reason.code));
    // Expand needs a flag to report to, but at the top level it is not looked at: an empty text
    // outside brackets leaves a gap in the sentence and does not remove it.
    bool empty = false;
    std::string out;
    // Expand stops at a ']' that no '[' opened, so one call may not reach the end. Each round
    // either finishes the pattern or copies that one bracket and moves past it, which is why the
    // loop ends.
    while (*p) {
        out += Expand(reason, p, empty);
        if (*p == ']') out += *p++;  // a bracket of the words themselves
    }
    return out;
}

// Looks through the table from the start; the compile-time check makes the first match the only
// one. The result points into the constant table, so it may be kept for the whole run and must not
// be freed. Pattern, KindWords and FixFor all go through here and pass its null on in their own
// way.
const ReasonEntry* EntryOf(ReasonCode code)
{
    for (const ReasonEntry& e : kEntries)
        if (e.code == code) return &e;
    return nullptr;
}

// The short wording depends on the code alone, so it can stand for many files with the same
// trouble. It is returned without going through Expand: a placeholder or a bracketed part written
// into a kind would be shown literally.
const char* KindWords(ReasonCode code)
{
    const ReasonEntry* e = EntryOf(code);
    return e ? e->kind : nullptr;
}

// Null stands both for a code without an entry and for an entry whose fix has no words, so a
// caller needs one test before reading the fix. The && binds tighter than the ?:, so the entry is
// checked before its fix is touched.
const Fix* FixFor(ReasonCode code)
{
    const ReasonEntry* e = EntryOf(code);
    return e && e->fix.words ? &e->fix : nullptr;
}

namespace {

// The command's arguments, kIn and kOut standing for the files. fps's
// start_time=0 holds a late video's first frame from zero, where the sound
// starts: ffmpeg 5.1 filled the gap so of itself, ffmpeg 7 starts the video
// where its first frame lies. out_range=tv makes the picture's levels the
// limited range that yuv420p means to a decoder: ffmpeg 5.1 converted a
// full-range source (MJPEG's) so of itself, ffmpeg 7 keeps its full range
// and flags the H.264 for it (yuvj420p to a reader). The filter's single
// quotes are ffmpeg's own quoting, inside one argument.
const char kIn[] = "IN";
// This array and kIn are recognised by address, not by their letters. The template has to name the
// arrays themselves; a literal "OUT.mp4" written there would look the same but would not be
// replaced by the real name.
const char kOut[] = "OUT.mp4";
// Fixes worded "as the command does" rely on these arguments, so changing one can make a fix
// untrue. The '?' in 0:a:0? lets a file without sound pass. The first scale fits the picture into
// 800x600 without enlarging it: 1920x1080 becomes 800x450. The second cuts the width to a multiple
// of 8, against the skewed drawing of other widths, and the height to an even number, which
// yuv420p needs: 637x479 becomes 632x478. faststart moves the index to the front of the file.
const char* const kFixTemplate[] = {
    "ffmpeg", "-i", kIn, "-map", "0:v:0", "-map", "0:a:0?", "-vf",
    "fps=source_fps:start_time=0,scale='min(800,iw)':'min(600,ih)':force_original_aspect_ratio=decrease,"
    "scale='trunc(iw/8)*8':'trunc(ih/2)*2':out_range=tv,setsar=1",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-movflags", "+faststart", kOut};

// An argument of the template that the one line for every shell puts in
// double quotes: the names, and whatever holds more than letters, digits
// and _ : + - (the filter, a glob's '?').
bool DoubleQuotedInLine(const char* arg)
{
    // The two placeholders are made of plain letters and would pass the test below as bare words,
    // yet the names put in their place may hold spaces. They are told apart by address, so the
    // answer concerns the template's argument and not the name that replaces it.
    if (arg == kIn || arg == kOut) return true;
    // Of the fixed arguments, "0:a:0?" is quoted for its '?' and the filter for its '=', commas
    // and quotes, while "0:v:0", "-c:v" and "+faststart" stay bare. The cast matters because
    // isalnum is undefined for a negative char.
    for (const char* c = arg; *c; ++c)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && *c != '_' && *c != ':' && *c != '+' && *c != '-') return true;
    return false;
}

// Whether sh, cmd and PowerShell all read `name` inside double quotes as it
// is: none of the characters any of them expands or ends the quotes with
// ($ ` " and sh's \ before one of them or another \, cmd's % and !, a
// control character, PowerShell's typographic double quotes U+201C..U+201E),
// and not ending in a \ that would take the closing quote.
bool SameInEveryShell(const std::string& name)
{
    if (!name.empty() && name.back() == '\\') return false;
    for (size_t i = 0; i < name.size(); ++i) {
        // Read as unsigned, since where char is signed the bytes of a non-ASCII letter would be
        // negative, fall below 0x20 and have the name refused as if it held a control character.
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '$' || c == '`' || c == '"' || c == '%' || c == '!') return false;
        if (c == '\\' && i + 1 < name.size() && name[i + 1] == '\\') return false;
        // The three typographic quotes are E2 80 9C to E2 80 9E in UTF-8. The length test comes
        // first, so a name that ends within such a sequence is not read past its end.
        if (c == 0xE2 && i + 2 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0x80 &&
            static_cast<unsigned char>(name[i + 2]) >= 0x9C && static_cast<unsigned char>(name[i + 2]) <= 0x9E)
            return false;
    }
    return true;
}

// Puts the new file beside the old one: clip.avi gives clip-reencoded.mp4. The result cannot equal
// the input, since a '-' follows the stem where the input has its dot or its end; ffmpeg cannot
// write to the file it is reading.
std::string ReencodedName(const std::string& file)
{
    const size_t slash = file.find_last_of("\\/");
    const size_t dot = file.find_last_of('.');
    // A dot counts as the start of an extension only behind the last separator of either kind. In
    // D:\v1.2\clip the dot belongs to the folder, so the whole path is the stem and the result is
    // D:\v1.2\clip-reencoded.mp4; cutting at the dot would have named a file in another folder.
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? file.substr(0, dot) : file;
    return stem + "-reencoded.mp4";
}

// Writes the template as one line with the given names in it. It puts quotes around words but
// escapes nothing inside them, so the names must have passed SameInEveryShell or be the plain
// placeholders.
std::string Line(const std::string& in, const std::string& out)
{
    std::string line;
    for (const char* arg : kFixTemplate) {
        const std::string word = arg == kIn ? in : arg == kOut ? out : arg;
        // Whether to quote is decided on the template's argument, not on the word that replaces
        // it, so a name is quoted even when it would not need it. The blank goes before each word
        // but the first, leaving none at the end.
        line += (line.empty() ? "" : " ") + (DoubleQuotedInLine(arg) ? "\"" + word + "\"" : word);
    }
    return line;
}

}  // namespace

// The general form of the command, with IN and OUT.mp4 where the names go. It is built while the
// program starts, from a template that is constant data and thus already in place; code that runs
// during another source file's static initialisation cannot count on it being filled yet.
const std::string kFixCommand = Line(kIn, kOut);

// Gives the command as separate arguments, the program's name first, without any quoting: a name
// with quotes, blanks or a '%' stays one element. This works for names that FixCommandFor turns
// down, and the list has the shape that ShCommand and PowerShellCommand take.
std::vector<std::string> FixArguments(const std::string& file)
{
    // the name as every output gives it: valid UTF-8
    const std::string name = ValidUtf8(file);
    std::vector<std::string> args;
    for (const char* arg : kFixTemplate) args.push_back(arg == kIn ? name : arg == kOut ? ReencodedName(name) : arg);
    return args;
}

// Gives one line that can be pasted into any of the three shells, or an empty string when the name
// would not read the same in all of them; a caller has to test for that. "my film.avi" gives a
// line that ends in "my film-reencoded.mp4" within its quotes, while "100%.mp4" gives the empty
// string because cmd expands '%'.
std::string FixCommandFor(const std::string& file)
{
    const std::string name = ValidUtf8(file), out = ReencodedName(name);
    return SameInEveryShell(name) && SameInEveryShell(out) ? Line(name, out) : std::string();
}

// Turns a share, where 1 is the whole, into a whole percentage that always fits an int. A share
// outside 0 to 1 is not cut to that range: 1.5 gives 150.
int Percent(double share)
{
    // Adding a half before floor rounds halves upwards: 0.125 is 12.5 percent and gives 13, and
    // 0.004 gives 0.
    const double percent = std::floor(share * 100 + 0.5);
    // Written as a negated comparison because a comparison with NaN is false, so NaN enters this
    // branch together with values at or below INT_MIN. The second test then parts them: minus
    // infinity gives INT_MIN, NaN gives 0.
    if (!(percent > INT_MIN)) return percent < 0 ? INT_MIN : 0;  // NaN is no share: 0
    // Converting a double that does not fit an int is undefined behaviour, so the limit is tested
    // before the cast: a share of 1e9 would be 1e11 percent and gives INT_MAX.
    return percent < INT_MAX ? static_cast<int>(percent) : INT_MAX;
}

}  // namespace moviehost
