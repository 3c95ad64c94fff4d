#include "Judge.h"

#include "KnownFaults.h"

#include <algorithm>
#include <cmath>

namespace moviehost {

namespace {

Reason Make(ReasonCode code, std::vector<std::string> texts = {}, std::vector<double> numbers = {})
{
    return Reason{code, std::move(texts), std::move(numbers)};
}

std::string Quoted(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", '" : "'") + items[i] + "'";
    return out;
}

bool NoDecoderStatus(int32_t status)
{
    for (int32_t s : {kStatusCannotRender, kStatusUnsupportedStream, kStatusNoAcceptableTypes, kStatusCannotConnect,
                      kStatusUnknownFileType, kStatusCannotLoadSourceFilter, kStatusInvalidFileFormat})
        if (status == s) return true;
    return false;
}

// `actual` falls short of `expected` by more than a cut-off's margin.
bool FarShort(double actual, double expected)
{
    return actual < expected - std::max(kCutOffFloor, kCutOffShare * expected);
}

// The checks a path fails before any platform call: the module would not
// open the file the person means.
bool PathFails(const PathFacts& path, Judgement& j)
{
    if (!path.lost.empty()) {
        j.reasons.push_back(Make(ReasonCode::kNameNotInCodePage,
                                 {path.codePageName, Quoted(path.lost), path.lost.size() == 1 ? "is" : "are",
                                  path.ansiAsUtf8}));
        return true;
    }
    if (path.nameFault.kind != NameFault::Kind::kNone) {
        j.reasons.push_back(NameFaultReason(path.nameFault));
        return true;
    }
    if (path.wideLength > kModulePathChars) {
        j.reasons.push_back(Make(ReasonCode::kPathTooLong, {path.ansiCutAsUtf8},
                                 {static_cast<double>(path.wideLength), static_cast<double>(kModulePathChars)}));
        return true;
    }
    switch (path.found) {
    case PathFacts::Found::kFile: return false;
    case PathFacts::Found::kNoFile: j.reasons.push_back(Make(ReasonCode::kNoFile)); break;
    case PathFacts::Found::kNoFolder: j.reasons.push_back(Make(ReasonCode::kNoFolder)); break;
    case PathFacts::Found::kUnreadable:
        j.reasons.push_back(Make(ReasonCode::kUnreadable, {path.openStatusWords}, {double(path.openStatus)}));
        break;
    case PathFacts::Found::kFolder: j.reasons.push_back(Make(ReasonCode::kIsFolder)); break;
    case PathFacts::Found::kEmpty: j.reasons.push_back(Make(ReasonCode::kEmptyFile)); break;
    }
    return true;
}

// The name's extension stands for another format than the first bytes show.
bool OtherFormat(const Facts& f, ReasonCode code, Reason& reason)
{
    const FileFormat named = FormatOfName(f.path.file), content = f.container.format;
    if (named == FileFormat::kUnknown || content == FileFormat::kUnknown || SameFormat(named, content)) return false;
    const std::string& file = f.path.file;
    reason = Make(code, {FormatName(content), file.substr(file.find_last_of('.')), FormatName(named)});
    return true;
}

// Nothing in the graph or the header shows a picture, and there is sound.
bool SoundOnly(const Facts& f)
{
    const ContainerFacts& c = f.container;
    return IsSoundOnly(c.format) || (c.streamsKnown && c.videoStreams == 0 && c.audioStreams > 0) ||
           (!c.streamsKnown && !f.graph.hasVideoPin && (f.graph.hasAudioRenderer || f.graph.audioLeftOver));
}

// No video reached any renderer: why, in the best words there are.
std::vector<Reason> NothingRendered(const Facts& f)
{
    // a file cut short is no matter of decoders: the cut, then what the
    // platform made of what is left, which is why it does not play
    Reason cut{}, other{};
    if (CutOffReason(f.container, cut))
        return {cut, f.graph.probeRendered ? Make(ReasonCode::kVideoReachesNoRenderer)
                                           : Make(ReasonCode::kPlatformCannotRender, {f.graph.renderStatusWords},
                                                  {double(f.graph.renderStatus)})};
    const bool otherFormat = OtherFormat(f, ReasonCode::kNotWhatItsNameSays, other);
    if (SoundOnly(f)) {
        // a sound format is named; an MP4 of sound alone needs no more than the words
        std::vector<Reason> out{
            Make(ReasonCode::kNoVideo, {IsSoundOnly(f.container.format) ? FormatName(f.container.format) : ""})};
        if (otherFormat) out.push_back(other);
        return out;
    }
    if (otherFormat) return {other};
    Reason why = f.graph.probeRendered ? Make(ReasonCode::kVideoReachesNoRenderer)
                                       : Make(ReasonCode::kPlatformCannotRender, {f.graph.renderStatusWords},
                                              {double(f.graph.renderStatus)});
    if (f.graph.videoLeftOver || NoDecoderStatus(f.graph.renderStatus))
        why = Make(ReasonCode::kNoDecoder, {f.graph.wineVersion}, {double(f.graph.renderStatus)});
    return {why};
}

// What lies past the end of a file whose every frame is there: worth
// knowing, but nothing of the movie is missing.
void WholeFileNotes(const ContainerFacts& c, std::vector<Reason>& notes)
{
    if (c.bytesAfterMovie > 0) notes.push_back(Make(ReasonCode::kBytesAfterMovie, {}, {double(c.bytesAfterMovie)}));
    if (!c.longBox.empty()) notes.push_back(Make(ReasonCode::kBoxLongerThanFile, {c.longBox}));
    if (c.aviIndexMissing) notes.push_back(Make(ReasonCode::kAviIndexMissing));
}

// ---- Time limits that ran out (Budgets.h): they decide nothing of the file ----

// A player stopped at its limit: how far its movie had got, when it said.
Reason NoAnswerInTime(const ProcessFacts& p, double speed)
{
    if (p.reached >= 0 && p.length > 0)
        return Make(ReasonCode::kNoAnswerInTimePlaying, {}, {p.limit, p.reached, p.length, speed});
    return Make(ReasonCode::kMachinePlayerNoAnswer, {}, {std::round(p.limit)});
}

// IsPlaying still read true when the end's wait ran out: a movie short of
// its length played slower than its clock, which is the machine's; one at
// its length or past it did not end, which is the file's.
constexpr double kShortOfTheEnd = 0.25;  // seconds
Reason EndNotReached(const Facts& f)
{
    const PlaybackFacts& p = f.playback;
    const BudgetFacts& b = f.budgets;
    if (b.endWaitRanOut && b.endPosition >= 0 && p.hasLength && b.endPosition < p.length - kShortOfTheEnd)
        return Make(ReasonCode::kEndWaitRanOut, {}, {p.timeLimit, b.endPosition, p.length, b.speed});
    return Make(ReasonCode::kNoEnd, {}, {p.timeLimit});
}

// A player that gave no answer: what is known of its end is all there is.
bool PlayerFailed(const ProcessFacts& p, Judgement& j, double speed = 1.0)
{
    const double code = p.exitCode;
    switch (p.end) {
    case ProcessFacts::End::kAnswered: return false;
    case ProcessFacts::End::kOutOfMemory:
        if (p.peakVirtual > 0 && p.addressSpace > 0)
            j.reasons.push_back(Make(ReasonCode::kPlayerOutOfMemory, {},
                                     {std::floor(p.peakVirtual / 1048576.0), std::floor(p.addressSpace / 1048576.0)}));
        else
            j.reasons.push_back(Make(ReasonCode::kPlayerOutOfMemoryTraced, {}, {code}));
        break;
    case ProcessFacts::End::kCrashed: j.reasons.push_back(Make(ReasonCode::kPlayerCrashed, {}, {code})); break;
    case ProcessFacts::End::kExited:
        j.reasons.push_back(Make(ReasonCode::kPlayerEndedWithoutAnswer, {}, {code}));
        break;
    case ProcessFacts::End::kNoAnswer: j.reasons.push_back(NoAnswerInTime(p, speed)); break;
    case ProcessFacts::End::kNotStarted: j.reasons.push_back(Make(ReasonCode::kPlayerNotStarted, {p.startError})); break;
    }
    if (!p.excerpt.empty()) j.notes.push_back(Make(ReasonCode::kPlayerLastPrinted, {p.excerpt}));
    return true;
}

// The platform's check played a movie that goes the way of this file's.
const PlatformMovieFacts* PlatformMovie(const Facts& f, bool (*fault)(const PlatformMovieFacts&))
{
    for (const PlatformMovieFacts& m : f.platform.movies)
        if (fault(m) && (m.container == f.container.kind)) return &m;
    return nullptr;
}

bool EveryMovie(const Facts& f, bool (*fault)(const PlatformMovieFacts&))
{
    if (f.platform.movies.empty()) return false;
    for (const PlatformMovieFacts& m : f.platform.movies)
        if (!fault(m)) return false;
    return true;
}

bool OtherWindow(const PlatformMovieFacts& m) { return m.otherWindow; }
bool NoPictureThere(const PlatformMovieFacts& m) { return m.noPicture; }

// Whether the machine kept up while the movie played; when not, the reason
// of the machine's kind that says so. Nothing measured (an older answer) is
// taken as kept up: the rules then judge as they did.
bool MachineFellBehind(const Facts& f, Reason& why)
{
    const KeepUpFacts& k = f.keepUp;
    if (!k.measured) return false;
    if (k.counted && k.framesDrawn + k.framesDropped > 0 &&
        k.framesDropped > kMostDroppedKeptUp * (k.framesDrawn + k.framesDropped)) {
        why = Make(ReasonCode::kMachineDroppedFrames, {}, {double(k.framesDropped), double(k.framesDrawn + k.framesDropped)});
        return true;
    }
    if (k.longestPass > kLongestPassKeptUp || k.longestCapture > kLongestCaptureKeptUp) {
        why = Make(ReasonCode::kMachineStarved, {},
                   {k.longestPass, k.longestCapture, kLongestPassKeptUp, kLongestCaptureKeptUp});
        return true;
    }
    const double videoStart = std::max(0.0, f.container.videoStart);
    if (k.firstPictureAt - videoStart > kFirstPictureKeptUp) {
        why = Make(ReasonCode::kMachineFirstPictureLate, {}, {k.firstPictureAt, kFirstPictureKeptUp});
        return true;
    }
    return false;
}

// How long after where its video starts this machine can be counted on to
// show a first picture: an idle machine's half second; on a slow one, that
// times how many times slower it ran the platform's own check, and twice
// that, as a busy machine's first picture comes later than its check's
// speed alone says.
double FirstPictureDue(const Facts& f)
{
    const double speed = f.budgets.speed;
    return speed < kSlowMachine ? kFirstPictureKeptUp : kFirstPictureKeptUp * speed * kFirstPictureSlowMargin;
}

// An end short of the length after Play, and far short of it counted from
// the first picture, less an idle machine's wait for one: the first picture
// came later than an idle machine's, but within what a machine that keeps
// up shows (beyond it the machine is not judged). A movie whose frames start
// with its first picture ends that much later after Play, and an early end
// moves with it (a GIF's one frame, shown 0.45 s after Play on 2 busy cores,
// ended 0.12 s later, 0.57 s into its 1 s). A movie that plays to its length
// after Play is never taken for one, nor is anything on an idle machine.
bool EarlyAfterFirstPicture(const Facts& f, double end, double late)
{
    const KeepUpFacts& k = f.keepUp;
    const double length = f.playback.length - late;
    const double videoStart = std::max(0.0, f.container.videoStart);
    const double delay = k.firstPictureAt - videoStart - kFirstPictureIdle;
    if (!k.measured || k.firstPictureAt < 0 || delay <= 0 || k.firstPictureAt - videoStart > kFirstPictureKeptUp)
        return false;
    return end < length - kEndShortOnABusyMachine && FarShort(end - delay, length);
}

// A reason of the machine's said once, however many observations it withheld.
void AddOnce(std::vector<Reason>& reasons, const Reason& r)
{
    for (const Reason& have : reasons)
        if (have.code == r.code) return;
    reasons.push_back(r);
}

// A movie that read as ended before any picture was seen, on a machine that
// looked too seldom or too late for "no picture" to mean anything.
bool LookedTooLate(const Facts& f, Reason& why)
{
    const KeepUpFacts& k = f.keepUp;
    if (!k.measured) return false;
    // an end sooner than this machine's first picture may take: on a busy
    // machine a picture may still have been on its way
    const double videoStart = std::max(0.0, f.container.videoStart);
    const double firstPictureBy = FirstPictureDue(f);
    if (f.playback.stoppedAt - videoStart <= firstPictureBy) {
        why = Make(ReasonCode::kMachineEndedBeforeFirstPicture, {}, {f.playback.stoppedAt, videoStart + firstPictureBy});
        return true;
    }
    Reason behind{};
    if (k.passesBeforePicture >= kLeastLooksBeforeEnd && !MachineFellBehind(f, behind)) return false;
    why = Make(ReasonCode::kMachineLookedTooLate, {k.passesBeforePicture == 1 ? "time" : "times"},
               {f.playback.stoppedAt, double(k.passesBeforePicture), k.firstLookAt});
    return true;
}

// The decode of the movie's own frames ran out of its time: the comparison
// was not made for want of a machine that keeps up, and no weaker rule
// stands in for it.
bool DecodeRanOut(const KeepUpFacts& k, Reason& why)
{
    if (!k.measured || !k.decodeRanOut) return false;
    why = Make(ReasonCode::kMachineDecodeRanOut, {}, {k.decodedTo, k.decodeWanted, k.decodeSeconds});
    return true;
}

// What the screen showed against the movie's own frames. A movie cut off at
// the window's size is held against them where it shows (the player's
// comparison leaves out what is cut off), so that a fault of what shows is
// named beside the coverage's; one drawn past the rectangle differs from its
// frames stretched over the rectangle wherever it shows, and the spill's
// reason says why already.
void PictureRule(const Facts& f, bool notInRectangle, std::vector<Reason>& partial, std::vector<Reason>& notes)
{
    const PictureFacts& picture = f.screen.picture;
    if (!picture.compared) {
        Reason ranOut{};
        if (f.screen.samples.empty()) return;
        // a picture outside the rectangle is judged by what shows there, compared or not
        if (!notInRectangle && DecodeRanOut(f.keepUp, ranOut))
            AddOnce(partial, ranOut);
        else if (!picture.notComparedWhy.empty())
            notes.push_back(Make(ReasonCode::kPictureNotCompared, {picture.notComparedWhy}));
        return;
    }
    if (notInRectangle) return;
    const PictureSummary s = Summarise(picture.samples);
    const int32_t width = picture.frameWidth > 0 ? picture.frameWidth : f.graph.videoWidth;
    // a hold and damage in places are what a machine that falls behind
    // shows of any movie: they judge the file only where it kept up
    Reason behind{};
    if ((s.fault == PictureFault::Held || s.fault == PictureFault::Damaged) && MachineFellBehind(f, behind)) {
        AddOnce(partial, behind);
        return;
    }
    switch (s.fault) {
    case PictureFault::None: break;
    case PictureFault::Held: partial.push_back(Make(ReasonCode::kPictureHeld, {}, {s.heldFor, s.heldFrom})); break;
    case PictureFault::Garbled:
        if (width > 0 && width % 8 != 0)
            partial.push_back(Make(ReasonCode::kPictureGarbledWidth, {}, {s.firstWrongAt, s.firstWrongShare, double(width)}));
        else
            partial.push_back(Make(ReasonCode::kPictureGarbled, {}, {s.firstWrongAt, s.firstWrongShare}));
        break;
    case PictureFault::Damaged:
        // damage is a share that differs beyond what a right picture may:
        // a sample that matched names none
        if (1.0 - s.firstWrongShare > 1.0 - kRightShare)
            partial.push_back(Make(ReasonCode::kPictureDamaged, {}, {s.firstWrongAt, 1.0 - s.firstWrongShare}));
        break;
    }
}

// A look before the video is to start that shows no picture: the window
// black as the file asks, no gap in the picture.
bool BlackAsAsked(const ContainerFacts& c, const ScreenSample& s)
{
    return c.videoStreams > 0 && c.videoStart >= kStartTolerance && s.at < c.videoStart - kStartTolerance &&
           s.coverage == 0.0;
}

// The file's sound tracks against the sound renderers the graph fed: none
// fed, with nothing left over for want of a device, is sound the platform
// drops; more than one fed is heard mixed.
void SoundTracksRule(const Facts& f, std::vector<Reason>& partial)
{
    const ContainerFacts& c = f.container;
    const GraphFacts& g = f.graph;
    const int tracks = std::max<int>(static_cast<int>(c.soundCodecs.size()), c.audioStreams);
    if (g.soundRenderers >= 2) {
        const int all = std::max(tracks, g.soundRenderers);
        const std::string which = g.soundRenderers < all ? std::to_string(g.soundRenderers)
                                  : all == 2             ? "both"
                                                         : "all " + std::to_string(all);
        partial.push_back(Make(ReasonCode::kSoundTracksMixed, {which}, {double(all)}));
        return;
    }
    if (tracks == 0 || c.soundCodecs.empty() || g.hasAudioRenderer || g.audioLeftOver) return;
    std::vector<std::string> codecs;
    for (const std::string& codec : c.soundCodecs)
        if (std::find(codecs.begin(), codecs.end(), codec) == codecs.end()) codecs.push_back(codec);
    std::string named;
    for (size_t i = 0; i < codecs.size(); ++i) named += (i ? ", " : "") + codecs[i];
    partial.push_back(Make(ReasonCode::kSoundNotPlayed, {named}));
}

// The video's edits against what the screen showed: a video to start after
// its sound shown from Play, a trimmed start held as a still. True when the
// late start was shown early (the note of a black window then is wrong).
bool EditsRule(const Facts& f, std::vector<Reason>& partial)
{
    const ContainerFacts& c = f.container;
    const PictureFacts& picture = f.screen.picture;
    bool ahead = false;
    const double late = c.videoStart - c.audioStart;
    if (c.audioStreams > 0 && c.videoStreams > 0 && late >= kStartTolerance) {
        for (const ScreenSample& s : f.screen.samples)
            ahead = ahead || (s.at < c.videoStart - kStartTolerance && s.coverage > 0.0);
        // the look that first saw a picture is a look too: on a machine that
        // falls behind, the looks held against the frames may all come after
        // the video's start, though the picture showed before it
        const KeepUpFacts& k = f.keepUp;
        ahead = ahead || (k.measured && k.firstPictureAt >= 0 && k.firstPictureAt < c.videoStart - kStartTolerance);
        if (ahead) partial.push_back(Make(ReasonCode::kVideoAheadOfSound, {}, {late}));
        // no picture before the video's start says nothing on a machine whose
        // first picture may come that late (beside twice the cores of load,
        // a video 1 s after its sound read as shown on time)
        // (not ahead: no look, the first picture's either, saw one before the start)
        if (!ahead && k.measured && FirstPictureDue(f) >= c.videoStart)
            AddOnce(partial, Make(ReasonCode::kMachineFirstPictureLate, {}, {std::max(0.0, k.firstPictureAt), kFirstPictureKeptUp}));
    }
    const double trimmed = c.videoEdits.trimmedStart;
    if (trimmed >= kTrimmedStartTolerance && picture.hasFirstHeld &&
        picture.firstHeldUntil >= kTrimmedHeldShare * trimmed) {
        const bool sound = c.audioStreams > 0 && c.audioEdits.trimmedStart < kTrimmedStartTolerance;
        partial.push_back(Make(ReasonCode::kTrimmedStartHeld, {sound ? "the picture behind its sound" : ""},
                               {trimmed, picture.firstHeldUntil}));
    }
    return ahead;
}

// A picture size that changes, where the player stopped answering: the
// likely cause; where it answered, a note.
void SizeChangeRule(const Facts& f, Judgement& j)
{
    const ContainerFacts& c = f.container;
    if (!c.sizeChanges) return;
    const std::vector<double> sizes{double(c.firstWidth), double(c.firstHeight), double(c.laterWidth),
                                    double(c.laterHeight)};
    if (f.process.end == ProcessFacts::End::kNoAnswer)
        j.reasons.push_back(Make(ReasonCode::kSizeChangeNoAnswer, {c.sizeChangeWhere}, sizes));
    else if (f.process.end == ProcessFacts::End::kAnswered)
        j.notes.push_back(Make(ReasonCode::kSizeChanges, {c.sizeChangeWhere}, sizes));
}

}  // namespace

namespace {

// A name as a line of words can show it: its control characters written as
// \t, \n, \r or \xNN, so that a tab or a line break in it breaks no line.
std::string Shown(const std::string& name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\t') out += "\\t";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7F) out += std::string("\\x") + kHex[c >> 4] + kHex[c & 15];
        else out += ch;
    }
    return out;
}

}  // namespace

Reason NameFaultReason(const NameFault& fault)
{
    const std::string name = Shown(fault.name);
    switch (fault.kind) {
    case NameFault::Kind::kReserved: return Make(ReasonCode::kNameOfADevice, {name, fault.what});
    case NameFault::Kind::kTrailing:
        return Make(ReasonCode::kNameEndsInWhatWindowsDrops, {name, fault.what, Shown(fault.meant)});
    case NameFault::Kind::kNone:
    case NameFault::Kind::kCharacter: break;
    }
    return Make(ReasonCode::kNameCharacterWindowsLacks, {name, fault.what});
}

bool PathOpens(const PathFacts& path)
{
    Judgement j;
    return !PathFails(path, j);
}

Judgement JudgePlatform(const PlatformFacts& p)
{
    Judgement j;
    if (!p.checked) {
        j.verdict = Verdict::kDoesNotPlay;
        Judgement player;
        PlayerFailed(p.process, player);
        j.reasons.push_back(Make(ReasonCode::kPlatformCheckFailed, {player.reasons.empty() ? "" : Words(player.reasons[0])}));
        j.notes = player.notes;
        return j;
    }
    bool spills = false;
    for (const PlatformMovieFacts& m : p.movies) spills = spills || m.spillsOut;
    if (spills) j.reasons.push_back(Make(ReasonCode::kPlatformIgnoresRectangle));
    for (const PlatformMovieFacts& m : p.movies) {
        if (m.otherWindow)
            j.reasons.push_back(Make(ReasonCode::kPlatformVideoInOwnWindow, {m.kind}));
        else if (m.noPicture)
            j.reasons.push_back(Make(ReasonCode::kPlatformNoPicture, {m.kind}));
        else if (m.garbled)
            j.reasons.push_back(Make(ReasonCode::kPlatformGarbled, {m.kind}));
    }
    j.verdict = j.reasons.empty() ? Verdict::kPlays : Verdict::kPartial;
    return j;
}

bool CutOffReason(const ContainerFacts& c, Reason& reason)
{
    if (c.kind == ContainerFacts::Kind::kAvi && c.runsPastEnd) {
        reason = Make(ReasonCode::kDataPastEnd, {c.cutBox});
        return true;
    }
    if (c.kind != ContainerFacts::Kind::kIsoMedia || !c.startsWithFtyp) return false;
    if (!c.hasIndex && c.runsPastEnd)
        reason = Make(ReasonCode::kCutInsideDataNoIndex);
    else if (!c.hasIndex)
        reason = Make(ReasonCode::kNoIndex);
    else if (c.runsPastEnd)
        reason = c.cutBox.empty() ? Make(ReasonCode::kCutInsideBoxHeader) : Make(ReasonCode::kCutInsideBox, {c.cutBox});
    else
        return false;
    return true;
}

namespace {

Judgement JudgeWhatWasSeen(const Facts& f)
{
    Judgement j;
    j.verdict = Verdict::kDoesNotPlay;
    if (PlayerFailed(f.process, j, f.budgets.speed)) {
        SizeChangeRule(f, j);
        return j;
    }
    if (PathFails(f.path, j)) return j;

    const GraphFacts& g = f.graph;
    const bool videoToModule = g.windowlessConnected;
    const bool videoElsewhere = !g.otherVideoRenderers.empty();
    if (!videoToModule && !videoElsewhere) {
        j.reasons = NothingRendered(f);
        WholeFileNotes(f.container, j.notes);
        return j;
    }

    const PlaybackFacts& p = f.playback;
    j.hasLength = p.hasLength;
    j.length = p.length;
    j.hasEnd = p.ended && p.playingBeforePlay && !p.windowGone;
    j.end = p.stoppedAt;
    double coverageSum = 0.0, coverageMax = 0.0;
    size_t counted = 0;
    bool outside = false;
    for (const ScreenSample& s : f.screen.samples) {
        outside = outside || s.drawnOutside;
        if (BlackAsAsked(f.container, s)) continue;
        coverageSum += s.coverage;
        coverageMax = std::max(coverageMax, s.coverage);
        ++counted;
    }
    j.hasCoverage = !f.screen.samples.empty();
    if (j.hasCoverage && counted) j.coverage = coverageSum / counted;
    // Held against the movie's own frames, the screen's pure black is picture
    // where the frame is black there: the coverage is that of the comparison.
    const PictureFacts& picture = f.screen.picture;
    if (j.hasCoverage && picture.compared && !picture.samples.empty()) {
        double covered = 0.0;
        for (const PictureSample& s : picture.samples) covered += s.match.covered;
        j.coverage = covered / picture.samples.size();
    }

    std::vector<Reason> partial;
    if (videoElsewhere && !videoToModule)
        partial.push_back(Make(PlatformMovie(f, OtherWindow) ? ReasonCode::kVideoToOtherRendererOnThisPlatform
                                                             : ReasonCode::kVideoToOtherRenderer,
                               {Quoted(g.otherVideoRenderers)}));
    else if (videoElsewhere)
        partial.push_back(Make(ReasonCode::kSecondRenderer, {Quoted(g.otherVideoRenderers)}));
    if (videoToModule && g.videoLeftOver) j.notes.push_back(Make(ReasonCode::kVideoStreamLeftOver));
    if (g.audioLeftOver) {
        if (g.soundDevices == 0)
            j.notes.push_back(Make(ReasonCode::kNoSoundDevice));
        else if (g.leftOverSoundDecoded)
            partial.push_back(Make(ReasonCode::kMachineSoundDeviceRefused, {}, {double(g.soundRenderers)}));
        else
            partial.push_back(Make(ReasonCode::kSoundNotDecoded));
    }

    if (!p.playingBeforePlay) {
        j.reasons.push_back(Make(ReasonCode::kNeverPlaying));
        return j;
    }
    if (!j.hasCoverage && p.ended && videoToModule) {
        Reason late{};
        if (!LookedTooLate(f, late)) {
            j.reasons.push_back(Make(ReasonCode::kEndedBeforePicture, {}, {p.stoppedAt}));
            return j;
        }
        // the machine's: what the file holds and its length still judge it
        // (a cut AVI's header declares 4 s and it holds 0.5 s, seen or not)
        partial.push_back(late);
    }
    if (j.hasCoverage && coverageMax == 0.0 && videoToModule) {
        Reason behind{};
        if (MachineFellBehind(f, behind))
            j.reasons.push_back(behind);
        else
            j.reasons.push_back(Make(EveryMovie(f, NoPictureThere) ? ReasonCode::kNoPictureOnThisPlatform : ReasonCode::kNoPicture));
        return j;
    }
    const int32_t cw = f.screen.clientWidth, ch = f.screen.clientHeight;
    const bool largerThanWindow = g.videoWidth > cw || g.videoHeight > ch;
    if (j.hasCoverage && j.coverage < kFullCoverage && videoToModule) {
        if (largerThanWindow)
            partial.push_back(Make(ReasonCode::kCoverageLargerThanWindow, {},
                                   {j.coverage, double(g.videoWidth), double(g.videoHeight), double(cw), double(ch)}));
        else
            partial.push_back(Make(ReasonCode::kCoverage, {}, {j.coverage}));
    }
    // the platform's check saw its own movies spill out too: the rectangle is the platform's
    bool platformSpills = false;
    for (const PlatformMovieFacts& m : f.platform.movies) platformSpills = platformSpills || m.spillsOut;
    if (outside) partial.push_back(Make(platformSpills ? ReasonCode::kSpillsOutOnThisPlatform : ReasonCode::kSpillsOut));
    const ContainerFacts& c = f.container;
    if (c.rotation && videoToModule) partial.push_back(Make(ReasonCode::kRotationIgnored, {}, {double(c.rotation)}));

    // The span the file presents: tracks that begin late end that much
    // before the length the platform reads.
    const bool hasAudio = c.audioStreams > 0, hasVideo = c.videoStreams > 0;
    const double late = std::max(c.videoStart, c.audioStart);
    const double first = hasAudio && hasVideo ? std::min(c.videoStart, c.audioStart) : hasVideo ? c.videoStart : c.audioStart;
    if (first >= kStartTolerance)
        j.notes.push_back(Make(ReasonCode::kStartsLate, {}, {first}));
    const bool shownAhead = videoToModule && EditsRule(f, partial);
    if (hasAudio && hasVideo && c.videoStart - c.audioStart >= kStartTolerance && !shownAhead)
        j.notes.push_back(Make(ReasonCode::kVideoStartsLate, {}, {c.videoStart - c.audioStart}));
    SoundTracksRule(f, partial);
    SizeChangeRule(f, j);

    if (videoToModule) PictureRule(f, outside, partial, j.notes);
    // The platform may read the length from what the file holds: a file cut
    // off then reads as whole, only shorter than its header says.
    Reason otherFormat{};
    const bool isOtherFormat = OtherFormat(f, ReasonCode::kEndsEarlyOtherFormat, otherFormat);
    bool cutSeen = false, formatNamed = false;
    if (c.hasDeclaredLength && p.hasLength && FarShort(p.length, c.declaredLength)) {
        partial.push_back(Make(ReasonCode::kDeclaresLonger, {}, {c.declaredLength, p.length}));
        cutSeen = true;
    }
    // data past the end of the file is cut off, however near its end came
    Reason cut{};
    const bool cutInFile = c.runsPastEnd && CutOffReason(c, cut);
    // an early end that only the count from a late first picture shows is
    // said by the file's cut, where the file shows one: that names it best
    if (j.hasEnd && p.hasLength &&
        (FarShort(j.end, p.length - late) || (EarlyAfterFirstPicture(f, j.end, late) && !cutInFile))) {
        if (isOtherFormat) {
            // no cut to blame: the file is not what its name says
            otherFormat.numbers = {j.end, p.length};
            partial.push_back(otherFormat);
            formatNamed = true;
        } else if (IsImage(c.format)) {
            partial.push_back(Make(ReasonCode::kEndsEarlyImage, {FormatName(c.format)}, {j.end, p.length}));
        } else {
            partial.push_back(Make(ReasonCode::kEndsEarly, {}, {j.end, p.length}));
        }
        cutSeen = true;
    }
    if (!cutSeen && cutInFile) partial.push_back(cut);
    WholeFileNotes(c, j.notes);
    if (!p.ended && !p.windowGone && !p.quick) {
        // the end waited for is a budget: a machine that fell behind may not reach it
        Reason behind{};
        if (MachineFellBehind(f, behind))
            AddOnce(partial, behind);
        else
            partial.push_back(EndNotReached(f));
    }
    // a movie shorter than the quick look ends within it, and its end was seen
    if (p.quick && !j.hasEnd) j.notes.push_back(Make(ReasonCode::kEndNotChecked));
    if (p.windowGone) j.notes.push_back(Make(ReasonCode::kWindowClosed));
    Reason named{};
    if (!formatNamed && OtherFormat(f, ReasonCode::kNameSaysOtherFormat, named)) j.notes.push_back(named);
    if (c.lengthSetAside != ContainerFacts::SetAside::kNone)
        j.notes.push_back(Make(c.lengthSetAside == ContainerFacts::SetAside::kNotFilledIn ? ReasonCode::kLengthNotFilledIn
                                                                                          : ReasonCode::kLengthUnbelievable,
                               {c.setAsideField}));

    // An end short of the length, though within the margin of an early
    // end, on a machine that fell behind: an early end may have moved later
    // with the machine's delay (a GIF's one frame ends 0.1 s after it is
    // shown, which beside four players and stress-ng came at 0.7 s of its
    // 1 s). A movie's own end does not move so: under load they ended at
    // their length or after it.
    Reason behind{};
    if (!cutSeen && j.hasEnd && p.hasLength && j.end < p.length - late - kEndShortOnABusyMachine &&
        MachineFellBehind(f, behind))
        AddOnce(partial, behind);

    j.verdict = partial.empty() ? Verdict::kPlays : Verdict::kPartial;
    j.reasons = std::move(partial);
    return j;
}

}  // namespace

void SettleNotJudged(Judgement& j)
{
    if (j.reasons.empty()) return;
    for (const Reason& r : j.reasons) {
        const ReasonEntry* e = EntryOf(r.code);
        if (!e || e->implies != Implies::kNotJudged) return;
    }
    j.verdict = Verdict::kNotJudged;
}

bool ToCheckAgain(const Judgement& j)
{
    if (j.verdict == Verdict::kDoesNotPlay) return false;
    for (const Reason& r : j.reasons) {
        const ReasonEntry* e = EntryOf(r.code);
        if (e && e->implies == Implies::kNotJudged) return true;
    }
    return false;
}

Judgement Judge(const Facts& f)
{
    Judgement j = JudgeWhatWasSeen(f);
    NameKnownPlatformFault(f.process, j);
    SettleNotJudged(j);
    // a sheet the person asked for and does not get, whatever the verdict
    for (const std::string& why : f.sheetsNotSaved) j.notes.push_back(Make(ReasonCode::kSheetNotSaved, {why}));
    return j;
}

Seen SeenOf(const Facts& f)
{
    Seen s;
    s.answered = f.process.end == ProcessFacts::End::kAnswered;
    s.pathOpens = PathOpens(f.path);
    if (!s.answered || !s.pathOpens) return s;
    const GraphFacts& g = f.graph;
    s.rendered = g.windowlessConnected || !g.otherVideoRenderers.empty();
    s.notRenderedWhy = g.renderStatusWords;
    if (!s.rendered) return s;
    s.soundLeftOver = g.audioLeftOver;
    s.videoLeftOver = g.videoLeftOver;
    const PlaybackFacts& p = f.playback;
    const ContainerFacts& c = f.container;
    s.hasLength = p.hasLength;
    s.length = p.length;
    s.hasDeclared = c.hasDeclaredLength && (!p.hasLength || std::fabs(c.declaredLength - p.length) >= 0.005);
    s.declared = c.declaredLength;
    s.width = g.videoWidth;
    s.height = g.videoHeight;
    if (p.windowGone)
        s.end = Seen::End::kWindowClosed;
    else if (!p.playingBeforePlay)
        s.end = Seen::End::kNeverPlaying;
    else if (p.ended)
        s.end = Seen::End::kReached;
    else if (p.quick)
        s.end = Seen::End::kNotChecked;
    else
        s.end = Seen::End::kNotReached;
    s.stoppedAt = p.stoppedAt;
    s.timeLimit = p.timeLimit;
    for (const ScreenSample& sample : f.screen.samples) s.drawnOutside = s.drawnOutside || sample.drawnOutside;
    const PictureFacts& pic = f.screen.picture;
    s.compared = pic.compared;
    if (pic.compared) {
        const PictureSummary summary = Summarise(pic.samples);
        s.looks = summary.samples;
        s.looksWrong = summary.wrong;
    }
    s.frameWidth = pic.frameWidth;
    s.frameHeight = pic.frameHeight;
    s.notComparedWhy = pic.notComparedWhy;
    return s;
}

}  // namespace moviehost
