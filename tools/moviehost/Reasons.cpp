#include "Reasons.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Text.h"

namespace moviehost {

namespace {

// The words of every code. In a pattern, {tN} is text N, quoted as a short
// excerpt; {sN} number N as seconds, {pN} as a rounded percentage, {nN} as a
// whole number, {xN} as a status result, {cN} as an exit code; a part in [ ] is left out when a
// text in it is empty.
struct Entry {
    ReasonCode code;
    const char* pattern;
};

const Entry kWords[] = {
    {ReasonCode::kNameNotInCodePage,
     "the name cannot be written in the ANSI code page {t0}: {t1} {t2} lost, so the module would look for \"{t3}\""},
    {ReasonCode::kPathTooLong,
     "the path is {n0} characters long; the module reads only the first {n1} of them, so it would look for "
     "\"{t0}\""},
    {ReasonCode::kNoFolder, "the folder it names does not exist"},
    {ReasonCode::kNoFile, "the file does not exist"},
    {ReasonCode::kUnreadable, "the file cannot be read: {t0}"},
    {ReasonCode::kIsFolder, "it is a folder, not a movie file"},
    {ReasonCode::kEmptyFile, "the file is empty (0 bytes)"},

    {ReasonCode::kNoDecoder,
     "no filter of the platform can play it: it is not a movie, or there is no decoder for its format "
     "({x0})[; this is Wine {t0}'s DirectShow, and Windows may differ]"},
    {ReasonCode::kPlatformCannotRender, "{t0}"},
    {ReasonCode::kVideoReachesNoRenderer, "its video reaches no renderer"},
    {ReasonCode::kNoVideo, "the file holds no video, only sound[ ({t0})]: the host's window would stay black"},
    {ReasonCode::kSoundNotDecoded, "the sound stream of this file cannot be decoded: it plays without sound"},
    {ReasonCode::kNotWhatItsNameSays, "the file is {t0}, though its name ({t1}) says {t2}"},

    {ReasonCode::kCutInsideDataNoIndex,
     "the file ends inside its data and has no index ('moov' box): it was cut off or never finished writing"},
    {ReasonCode::kNoIndex, "the file has no index ('moov' box): it was cut off or never finished writing"},
    {ReasonCode::kCutInsideBox, "the file ends inside its '{t0}' box: it was cut off or never finished writing"},
    {ReasonCode::kCutInsideBoxHeader,
     "the file ends inside the header of a box: it was cut off or never finished writing"},
    {ReasonCode::kDeclaresLonger, "the file declares {s0} but holds only {s1}: it may be cut off"},
    {ReasonCode::kDataPastEnd,
     "the file's data runs past its end[ (inside its '{t0}' chunk)]: it was cut off or never finished writing"},

    {ReasonCode::kVideoToOtherRenderer,
     "the video went to another renderer ({t0}) in a window of its own, not to the module's windowless "
     "renderer: the host's window would stay black while another window shows the movie"},
    {ReasonCode::kSecondRenderer,
     "a video stream goes to another renderer ({t0}), in a window of its own over the host's"},
    {ReasonCode::kNeverPlaying, "the module never read it as playing: IsPlaying was false before Play"},
    {ReasonCode::kEndedBeforePicture,
     "it read as ended {s0} after Play, before any picture reached the window"},
    {ReasonCode::kNoPicture, "nothing of the movie reached the window: the 800x600 rectangle stayed black"},
    {ReasonCode::kCoverage, "picture covers {p0} of the 800x600 rectangle"},
    {ReasonCode::kCoverageLargerThanWindow,
     "picture covers {p0} of the 800x600 rectangle: the movie is {n1}x{n2}, larger than the window's {n3}x{n4} "
     "client area, and the platform's renderer draws it cut off at the window's size"},
    {ReasonCode::kSpillsOut,
     "the picture spills out of the 800x600 rectangle over the rest of the window: the renderer did not keep to "
     "the rectangle it was given, or another window lies over it"},
    {ReasonCode::kPictureGarbled,
     "the picture is garbled: at {s0} after Play only {p1} of the rectangle shows what the movie's own frame "
     "holds there"},
    {ReasonCode::kPictureGarbledWidth,
     "the picture is garbled (at {s0} after Play only {p1} of the rectangle shows what the movie's own frame holds "
     "there): its width, {n2}, is not a multiple of 8: this platform's renderer draws such pictures skewed"},
    {ReasonCode::kPictureHeld,
     "a frame held {f0} s: from {s1} after Play the screen kept one picture while the movie moved on"},
    {ReasonCode::kPictureDamaged,
     "the picture is damaged in places (smears or blocks): at {s0} after Play {p1} of the rectangle differs "
     "from the movie's own frame"},

    {ReasonCode::kRotationIgnored, "the file asks to be turned {n0}\xC2\xB0; the game shows it as stored"},

    {ReasonCode::kEndsEarly, "ends at {f0} s of its {f1} s: the file may be cut off"},
    {ReasonCode::kEndsEarlyOtherFormat, "ends at {f0} s of its {f1} s: the file is {t0}, though its name ({t1}) says {t2}"},
    {ReasonCode::kEndsEarlyImage, "ends at {f0} s of its {f1} s: the file is {t0}, not a movie, so no cut is to blame"},
    {ReasonCode::kNoEnd,
     "the end was not reached within {s0}: IsPlaying still read true, so a host waiting for the end would wait on"},

    {ReasonCode::kSpillsOutOnThisPlatform,
     "the picture spills out of the 800x600 rectangle over the rest of the window: this platform's renderer ignores "
     "the destination rectangle, with every movie (its own check found it), so this is the platform's fault, not "
     "the file's"},
    {ReasonCode::kVideoToOtherRendererOnThisPlatform,
     "the video went to another renderer ({t0}) in a window of its own: this platform does so with every movie of "
     "this kind (its own check found it), so this is the platform's fault, not the file's"},
    {ReasonCode::kNoPictureOnThisPlatform,
     "nothing of the movie reached the window: this platform shows no picture of any movie (its own check found "
     "it), so this is the platform's fault, not the file's"},

    {ReasonCode::kPlatformIgnoresRectangle,
     "this platform's renderer ignores the destination rectangle: the picture spills out of the 800x600 rectangle "
     "over the whole window, and every movie will look like this here"},
    {ReasonCode::kPlatformVideoInOwnWindow,
     "this platform sends the video of {t0} to a renderer in a window of its own, not to the module's: every such "
     "movie will look like this here"},
    {ReasonCode::kPlatformNoPicture,
     "this platform shows no picture of {t0}: the rectangle stays black, and every such movie will look like this "
     "here"},
    {ReasonCode::kPlatformGarbled,
     "this platform's renderer draws {t0} garbled: a picture of four coloured quarters came out wrong, and every "
     "such movie will look like this here"},
    {ReasonCode::kPlatformCheckFailed, "the platform's own check gave no answer[: {t0}]"},

    {ReasonCode::kPlayerOutOfMemory,
     "the player ran out of memory: its address space reached {n0} MB of {n1} MB before it died"},
    {ReasonCode::kPlayerOutOfMemoryTraced, "the player ran out of memory (exit code {c0})"},
    {ReasonCode::kPlayerCrashed, "the player crashed with exit code {c0}"},
    {ReasonCode::kPlayerEndedWithoutAnswer, "the player's process ended with exit code {c0} before it answered"},
    {ReasonCode::kPlayerNoAnswer, "the player gave no answer within {n0} s and was stopped"},
    {ReasonCode::kPlayerNotStarted, "the player could not be started: {t0}"},

    {ReasonCode::kOtherRendererToo, "another video renderer is in the graph as well: {t0}"},
    {ReasonCode::kVideoStreamLeftOver, "the file has another video stream that reaches no renderer"},
    {ReasonCode::kNoSoundDevice, "this machine has no sound device, so the sound was not rendered"},
    {ReasonCode::kEndNotChecked, "the end was not checked (--quick)"},
    {ReasonCode::kWindowClosed, "the window was closed before the end"},
    {ReasonCode::kSheetNotSaved, "contact sheet not saved: {t0}"},
    {ReasonCode::kVideoStartsLate, "the video starts {s0} after the sound: the window stays black that long"},
    {ReasonCode::kStartsLate, "the file's frames start {s0} into its length, so it ends that much before its length"},
    {ReasonCode::kLengthNotFilledIn,
     "the header leaves its length unsaid ({t0} is 0xFFFFFFFF, \"not known\"): the length the platform reads is "
     "used"},
    {ReasonCode::kLengthUnbelievable,
     "the header's {t0} gives a length of more than a day, which cannot be right: it is set aside"},
    {ReasonCode::kNameSaysOtherFormat, "the file is {t0}, though its name ({t1}) says {t2}"},
    {ReasonCode::kPlayerLastPrinted, "the player last printed: {t0}"},
    {ReasonCode::kPictureNotCompared,
     "picture not compared with the movie's own frames: {t0}; only how much of the rectangle shows picture was "
     "looked at"},
};

// Beside the words: each code's kind of fault, for the report's counts, and
// what a content maker does about it. A fix names a command only where the
// command was seen to give a file that plays (the report's Wine test runs it
// on a file of each kind).
struct Kind {
    ReasonCode code;
    const char* words;
    Fix fix;
};

const char kReencode[] = "make it again as H.264 (yuv420p) in an MP4, which this platform decodes";
const char kExportAgain[] =
    "export it again from its source and let the writing finish: what is missing cannot be re-encoded back";

const Kind kKinds[] = {
    {ReasonCode::kNameNotInCodePage, "names with characters the ANSI code page cannot hold", {}},
    {ReasonCode::kPathTooLong, "paths longer than the module reads", {}},
    {ReasonCode::kNoFolder, "folders that do not exist", {}},
    {ReasonCode::kNoFile, "files that do not exist", {}},
    {ReasonCode::kUnreadable, "files that cannot be read", {}},
    {ReasonCode::kIsFolder, "folders, not movie files", {}},
    {ReasonCode::kEmptyFile, "empty files", {}},

    {ReasonCode::kNoDecoder, "no decoder on this platform for the format", {kReencode, true}},
    {ReasonCode::kPlatformCannotRender, "the platform cannot render it", {kReencode, true}},
    {ReasonCode::kVideoReachesNoRenderer, "video that reaches no renderer", {kReencode, true}},
    {ReasonCode::kNoVideo, "sound only, no video", {"give it a picture: the game shows a movie's video only", false}},
    {ReasonCode::kSoundNotDecoded, "sound this platform cannot decode", {"make its sound AAC, as the command does", true}},
    {ReasonCode::kNotWhatItsNameSays, "content of another format than its name says", {kReencode, true}},

    {ReasonCode::kCutInsideDataNoIndex, "cut off inside the data, with no index", {kExportAgain, false}},
    {ReasonCode::kNoIndex, "no index ('moov' box)", {kExportAgain, false}},
    {ReasonCode::kCutInsideBox, "cut off inside a box", {kExportAgain, false}},
    {ReasonCode::kCutInsideBoxHeader, "cut off inside a box's header", {kExportAgain, false}},
    {ReasonCode::kDeclaresLonger, "holding less than the header declares", {kExportAgain, false}},
    {ReasonCode::kDataPastEnd, "data that runs past the end of the file", {kExportAgain, false}},

    {ReasonCode::kVideoToOtherRenderer, "video shown in another renderer's window", {"keep one video stream, as the command does", true}},
    {ReasonCode::kSecondRenderer, "a second video stream in a window of its own", {"keep one video stream, as the command does", true}},
    {ReasonCode::kNeverPlaying, "never read as playing", {}},
    {ReasonCode::kEndedBeforePicture, "ended before any picture", {}},
    {ReasonCode::kNoPicture, "no picture in the window", {}},
    {ReasonCode::kCoverage, "picture over part of the rectangle only", {}},
    {ReasonCode::kCoverageLargerThanWindow, "larger than the window, drawn cut off",
     {"scale it to fit 800x600, as the command does", true}},
    {ReasonCode::kSpillsOut, "picture spilling out of the rectangle", {}},
    {ReasonCode::kRotationIgnored, "a rotation the game does not honour",
     {"turn the picture itself, as the command does: the game ignores the file's rotation", true}},

    {ReasonCode::kPictureGarbled, "picture garbled", {kReencode, false}},
    {ReasonCode::kPictureGarbledWidth, "picture garbled at widths not a multiple of 8",
     {"make its width a multiple of 8, as the command does", true}},
    {ReasonCode::kPictureHeld, "a frame held while the movie moved on", {}},
    {ReasonCode::kPictureDamaged, "picture damaged in places", {kExportAgain, false}},
    {ReasonCode::kSpillsOutOnThisPlatform, "picture spilling out, as every movie does on this platform", {}},
    {ReasonCode::kVideoToOtherRendererOnThisPlatform, "video in a window of its own, as every movie on this platform", {}},
    {ReasonCode::kNoPictureOnThisPlatform, "no picture, as every movie on this platform", {}},

    {ReasonCode::kPlayerOutOfMemory, "the player ran out of memory",
     {"make the picture smaller, as the command does: decoding one this large exhausts the player", true}},
    {ReasonCode::kPlayerOutOfMemoryTraced, "the player ran out of memory",
     {"make the picture smaller, as the command does: decoding one this large exhausts the player", true}},
    {ReasonCode::kPlayerCrashed, "the player crashed", {}},
    {ReasonCode::kPlayerEndedWithoutAnswer, "the player ended without an answer", {}},
    {ReasonCode::kPlayerNoAnswer, "the player gave no answer in time", {}},
    {ReasonCode::kPlayerNotStarted, "the player could not be started", {}},

    {ReasonCode::kEndsEarly, "ending early: perhaps cut off", {kExportAgain, false}},
    {ReasonCode::kNoEnd, "no end reached", {}},
    {ReasonCode::kEndsEarlyOtherFormat, "ending early: another format than its name says", {kReencode, true}},
    {ReasonCode::kEndsEarlyImage, "an image, not a movie", {"make a movie of it, as the command does", true}},

    {ReasonCode::kVideoStreamLeftOver, "a video stream left over", {"keep one video stream, as the command does", true}},
    {ReasonCode::kVideoStartsLate, "video that starts after the sound",
     {"hold the first frame until the picture starts, as the command does: picture and sound stay together", true}},
    {ReasonCode::kStartsLate, "frame times that do not start at zero",
     {"start the frame times from zero, as the command does", true}},
    {ReasonCode::kLengthNotFilledIn, "a header that leaves its length unsaid", {"write the header again, as the command does", true}},
    {ReasonCode::kLengthUnbelievable, "a header's length that cannot be right", {"write the header again, as the command does", true}},
    {ReasonCode::kNameSaysOtherFormat, "names that say another format than the content", {kReencode, true}},
};

const Kind* KindOf(ReasonCode code)
{
    for (const Kind& k : kKinds)
        if (k.code == code) return &k;
    return nullptr;
}

// Longest text a reason quotes: names and paths are cut to this around "...".
constexpr size_t kExcerptChars = 120;

const char* Pattern(ReasonCode code)
{
    for (const Entry& e : kWords)
        if (e.code == code) return e.pattern;
    return nullptr;
}

std::string Number(char kind, double value)
{
    char buffer[64];
    if (!std::isfinite(value)) return "?";
    switch (kind) {
    case 's': std::snprintf(buffer, sizeof buffer, "%.2f s", value); break;
    case 'f': std::snprintf(buffer, sizeof buffer, "%.2f", value); break;
    case 'p': std::snprintf(buffer, sizeof buffer, "%d%%", Percent(value)); break;
    case 'c':  // an exit code: small ones as a shell shows them, status results in hex
        if (value >= 0 && value < 65536)
            std::snprintf(buffer, sizeof buffer, "%.0f", value);
        else
            std::snprintf(buffer, sizeof buffer, "0x%08lX",
                          static_cast<unsigned long>(static_cast<uint32_t>(static_cast<int64_t>(value))));
        break;
    case 'x':
        std::snprintf(buffer, sizeof buffer, "0x%08lX",
                      static_cast<unsigned long>(static_cast<uint32_t>(static_cast<int64_t>(value))));
        break;
    default: std::snprintf(buffer, sizeof buffer, "%.0f", value); break;
    }
    return buffer;
}

// Expands `pattern` from `begin` to the first unmatched ']' or its end;
// `empty` tells whether a text it used was empty.
std::string Expand(const Reason& r, const char*& p, bool& empty)
{
    std::string out;
    while (*p && *p != ']') {
        if (*p == '[') {
            ++p;
            bool inner = false;
            const std::string part = Expand(r, p, inner);
            if (*p == ']') ++p;
            if (!inner) out += part;
        } else if (*p == '{' && p[1] && p[2] >= '0' && p[2] <= '9' && p[3] == '}') {
            const char kind = p[1];
            const size_t index = static_cast<size_t>(p[2] - '0');
            p += 4;
            if (kind == 't') {
                const std::string text = index < r.texts.size() ? r.texts[index] : std::string();
                empty = empty || text.empty();
                out += Excerpt(ValidUtf8(text), kExcerptChars);
            } else {
                out += index < r.numbers.size() ? Number(kind, r.numbers[index]) : std::string("?");
            }
        } else {
            out += *p++;
        }
    }
    return out;
}

}  // namespace

const char* VerdictWords(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kPlays: return "plays";
    case Verdict::kPartial: return "partial";
    case Verdict::kDoesNotPlay: break;
    }
    return "does not play";
}

int CodeNumber(ReasonCode code) { return static_cast<int>(code); }

std::string Words(const Reason& reason)
{
    const char* p = Pattern(reason.code);
    if (!p) return "reason " + std::to_string(CodeNumber(reason.code));
    bool empty = false;
    std::string out;
    while (*p) {
        out += Expand(reason, p, empty);
        if (*p == ']') out += *p++;  // a bracket of the words themselves
    }
    return out;
}

const char* KindWords(ReasonCode code)
{
    const Kind* k = KindOf(code);
    return k ? k->words : nullptr;
}

const Fix* FixFor(ReasonCode code)
{
    const Kind* k = KindOf(code);
    return k && k->fix.words ? &k->fix : nullptr;
}

// fps's start_time=0 holds a late video's first frame from zero, where the
// sound starts: ffmpeg 5.1 filled the gap so of itself, ffmpeg 7 starts the
// video where its first frame lies.
const char kFixCommand[] =
    "ffmpeg -i \"IN\" -map 0:v:0 -map \"0:a:0?\" -vf \"fps=source_fps:start_time=0,"
    "scale='min(800,iw)':'min(600,ih)':force_original_aspect_ratio=decrease,scale='trunc(iw/8)*8':'trunc(ih/2)*2',setsar=1\" "
    "-c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart \"OUT.mp4\"";

std::string FixCommandFor(const std::string& file)
{
    const size_t slash = file.find_last_of("\\/");
    const size_t dot = file.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? file.substr(0, dot) : file;
    const std::string command = kFixCommand;
    const size_t in = command.find("\"IN\""), at = command.find("\"OUT.mp4\"");
    return command.substr(0, in) + "\"" + file + "\"" + command.substr(in + 4, at - in - 4) + "\"" + stem +
           "-reencoded.mp4\"" + command.substr(at + 9);
}

int Percent(double share) { return static_cast<int>(std::floor(share * 100 + 0.5)); }

}  // namespace moviehost
