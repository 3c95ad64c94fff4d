// Fuzz target of moviehost's movie header reader and of what is judged and
// written from it: for any bytes, reading ends within bounded work, reads no
// byte outside the file, gives only numbers a person could believe, and the
// judgement's words, JSON and HTML are valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Container.h"
#include "Judge.h"
#include "FactsJson.h"
#include "Json.h"
#include "Report.h"
#include "Text.h"
#include "FuzzCheck.h"

using namespace moviehost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t reads = 0;
    const ContainerFacts c = ReadContainer(size, [&](uint64_t offset, unsigned char* out, size_t n) -> size_t {
        ++reads;
        Check(offset <= size);
        const size_t got = static_cast<size_t>(std::min<uint64_t>(n, size - offset));
        std::memcpy(out, data + offset, got);
        return got;
    });
    Check(reads <= 2000000);
    if (c.hasDeclaredLength) Check(c.declaredLength >= kShortestBelievable && c.declaredLength <= kLongestBelievable);
    Check(c.hasDeclaredLength ? c.lengthSetAside == ContainerFacts::SetAside::kNone : true);
    Check(c.rotation == 0 || c.rotation == 90 || c.rotation == 180 || c.rotation == 270);
    Check(c.videoStart >= 0 && c.videoStart <= kLongestBelievable && c.audioStart >= 0 && c.audioStart <= kLongestBelievable);
    Check(c.videoStreams >= 0 && c.audioStreams >= 0 && c.otherStreams >= 0);
    for (char ch : c.cutBox) Check(ch >= 0x20 && ch <= 0x7e);
    // what the file asks for: spans a person can believe, codecs in words
    // that are valid UTF-8, sizes of a picture
    for (const ContainerFacts::Edits* e : {&c.videoEdits, &c.audioEdits}) {
        Check(e->emptyBefore >= 0 && e->emptyBefore <= kLongestBelievable);
        Check(e->trimmedStart >= 0 && e->trimmedStart <= kLongestBelievable);
        Check(e->presented >= 0 && e->presented <= kLongestBelievable && (e->hasPresented || e->presented == 0));
    }
    Check(c.soundCodecs.size() <= 200);
    for (const std::string& codec : c.soundCodecs) Check(!codec.empty() && ValidUtf8(codec) == codec && codec.size() < 80);
    Check(c.firstWidth >= 0 && c.firstWidth <= 65535 && c.firstHeight >= 0 && c.firstHeight <= 65535);
    Check(c.sizeChanges ? c.laterWidth > 0 && c.laterHeight > 0 && !c.sizeChangeWhere.empty() &&
                              (c.laterWidth != c.firstWidth || c.laterHeight != c.firstHeight)
                        : c.laterWidth == 0 && c.laterHeight == 0);

    // the bytes as a name too: any name, any header
    Facts f;
    f.path.file = std::string(reinterpret_cast<const char*>(data), std::min<size_t>(size, 300)) + ".mp4";
    f.container = c;
    f.graph.windowlessConnected = size % 2 == 0;
    f.graph.otherVideoRenderers = {f.path.file};
    f.playback.playingBeforePlay = true;
    f.playback.hasLength = true;
    f.playback.length = 4.0;
    f.playback.ended = true;
    f.playback.stoppedAt = size % 7;
    // the graph's sound renderers and the screen's first picture, from the bytes too
    f.graph.soundRenderers = size % 4;
    f.graph.hasAudioRenderer = size % 3 == 0;
    f.screen.picture.hasFirstHeld = size % 5 == 0;
    f.screen.picture.firstHeldUntil = size % 11;
    if (size % 13 == 0) f.process.end = ProcessFacts::End::kNoAnswer;
    const Judgement j = Judge(f);
    const std::string json = JsonLine(f.path.file, j, f.path.file);
    Check(ValidUtf8(json) == json);
    const std::string page = ReportPage({{f.path.file, j, ""}});
    Check(ValidUtf8(page) == page);
    const Seen seen = SeenOf(f);
    const std::string text = TextBlock(f.path.file, &seen, j, "");
    Check(ValidUtf8(text) == text);
    // the facts as a player sends them: read back, they are judged the same
    // (texts that are no UTF-8 come back repaired, the rest as they were)
    Facts back;
    std::string why;
    Check(FactsFromJson(nlohmann::json::parse(JsonText(FactsToJson(f))), back, why));
    const Judgement again = Judge(back);
    Check(again.verdict == j.verdict && again.reasons.size() == j.reasons.size() && again.notes.size() == j.notes.size());
    for (size_t i = 0; i < j.reasons.size(); ++i)
        Check(again.reasons[i].code == j.reasons[i].code && again.reasons[i].numbers == j.reasons[i].numbers);
    return 0;
}
