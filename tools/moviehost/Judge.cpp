#include "Judge.h"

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

// No video reached any renderer: why, in the best words there are.
Reason NothingRendered(const Facts& f)
{
    Reason why = f.graph.probeRendered ? Make(ReasonCode::kVideoReachesNoRenderer)
                                       : Make(ReasonCode::kPlatformCannotRender, {f.graph.renderStatusWords},
                                              {double(f.graph.renderStatus)});
    if (f.graph.videoLeftOver || NoDecoderStatus(f.graph.renderStatus))
        why = Make(ReasonCode::kNoDecoder, {f.graph.wineVersion}, {double(f.graph.renderStatus)});
    // a file cut short is no matter of decoders
    Reason cut{};
    if (CutOffReason(f.container, cut)) why = cut;
    return why;
}

}  // namespace

bool CutOffReason(const ContainerFacts& c, Reason& reason)
{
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

Judgement Judge(const Facts& f)
{
    Judgement j;
    j.verdict = Verdict::kDoesNotPlay;
    if (PathFails(f.path, j)) return j;

    const GraphFacts& g = f.graph;
    const bool videoToModule = g.windowlessConnected;
    const bool videoElsewhere = !g.otherVideoRenderers.empty();
    if (!videoToModule && !videoElsewhere) {
        j.reasons.push_back(NothingRendered(f));
        return j;
    }

    const PlaybackFacts& p = f.playback;
    j.hasLength = p.hasLength;
    j.length = p.length;
    j.hasEnd = p.ended && p.playingBeforePlay && !p.windowGone;
    j.end = p.stoppedAt;
    double coverageSum = 0.0, coverageMax = 0.0;
    bool outside = false;
    for (const ScreenSample& s : f.screen.samples) {
        coverageSum += s.coverage;
        coverageMax = std::max(coverageMax, s.coverage);
        outside = outside || s.drawnOutside;
    }
    j.hasCoverage = !f.screen.samples.empty();
    if (j.hasCoverage) j.coverage = coverageSum / f.screen.samples.size();

    std::vector<Reason> partial;
    if (videoElsewhere && !videoToModule)
        partial.push_back(Make(ReasonCode::kVideoToOtherRenderer, {Quoted(g.otherVideoRenderers)}));
    else if (videoElsewhere)
        j.notes.push_back(Make(ReasonCode::kOtherRendererToo, {Quoted(g.otherVideoRenderers)}));
    if (videoToModule && g.videoLeftOver) j.notes.push_back(Make(ReasonCode::kVideoStreamLeftOver));
    if (g.audioLeftOver) {
        if (g.soundDevices == 0)
            j.notes.push_back(Make(ReasonCode::kNoSoundDevice));
        else
            partial.push_back(Make(ReasonCode::kSoundNotDecoded));
    }

    if (!p.playingBeforePlay) {
        j.reasons.push_back(Make(ReasonCode::kNeverPlaying));
        return j;
    }
    if (!j.hasCoverage && p.ended && videoToModule) {
        j.reasons.push_back(Make(ReasonCode::kEndedBeforePicture, {}, {p.stoppedAt}));
        return j;
    }
    if (j.hasCoverage && coverageMax == 0.0 && videoToModule) {
        j.reasons.push_back(Make(ReasonCode::kNoPicture));
        return j;
    }
    if (j.hasCoverage && j.coverage < kFullCoverage && videoToModule) {
        const int32_t cw = f.screen.clientWidth, ch = f.screen.clientHeight;
        if (g.videoWidth > cw || g.videoHeight > ch)
            partial.push_back(Make(ReasonCode::kCoverageLargerThanWindow, {},
                                   {j.coverage, double(g.videoWidth), double(g.videoHeight), double(cw), double(ch)}));
        else
            partial.push_back(Make(ReasonCode::kCoverage, {}, {j.coverage}));
    }
    if (outside) partial.push_back(Make(ReasonCode::kSpillsOut));
    // The platform may read the length from what the file holds: a file cut
    // off then reads as whole, only shorter than its header says.
    const ContainerFacts& c = f.container;
    if (c.hasDeclaredLength && p.hasLength && FarShort(p.length, c.declaredLength))
        partial.push_back(Make(ReasonCode::kDeclaresLonger, {}, {c.declaredLength, p.length}));
    if (j.hasEnd && p.hasLength && FarShort(j.end, p.length))
        partial.push_back(Make(ReasonCode::kEndsEarly, {}, {j.end, p.length}));
    if (!p.ended && !p.windowGone && !p.quick) partial.push_back(Make(ReasonCode::kNoEnd, {}, {p.timeLimit}));
    // a movie shorter than the quick look ends within it, and its end was seen
    if (p.quick && !j.hasEnd) j.notes.push_back(Make(ReasonCode::kEndNotChecked));
    if (p.windowGone) j.notes.push_back(Make(ReasonCode::kWindowClosed));

    j.verdict = partial.empty() ? Verdict::kPlays : Verdict::kPartial;
    j.reasons = std::move(partial);
    return j;
}

}  // namespace moviehost
