// What a player sends of a file: its facts, read back by the check that
// judges them. Every field goes there and back, numbers exactly; an answer of
// another version or shape is refused with its reason; and what a real player
// under Wine wrote reads back and is judged.
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "FactsJson.h"
#include "Json.h"
#include "Judge.h"
#include "Report.h"

using namespace moviehost;
using nlohmann::json;

namespace {

// Takes the facts the whole way a player's answer goes: struct to JSON, JSON to text, text parsed
// again, and that read into a new struct. The checks are EXPECT and not ASSERT because gtest's
// ASSERT macros return without a value and so cannot stand in a function that returns one. After a
// failed read the caller still gets a Facts, and its own comparison goes on from there.
Facts Back(const Facts& f)
{
    Facts back;
    std::string why;
    json value;
    // Going through text, not handing the JSON value straight over, puts the printing of numbers
    // and the escaping of strings to the test as well. A double printed with too few digits, or a
    // UTF-8 name spoilt on the way, shows up here.
    EXPECT_TRUE(ParseJsonText(JsonText(FactsToJson(f)), value));
    EXPECT_TRUE(FactsFromJson(value, back, why)) << why;
    return back;
}

// Each field of the facts, set apart from its default: a field that is not
// written leaves the JSON as it was, one that is not read comes back as its
// default.
TEST(MoviehostFactsTest, EveryFieldGoesThereAndBack)
{
    // One row a field, and nothing here finds a field that has no row: whoever adds a member to
    // the facts adds its row too. The value must differ from the member's default, or the row
    // fails as "not written". Many values are picked to break a narrow or rounded copy: 4000000000
    // is past a signed 32-bit number, (1 << 40) + 3 is past any 32-bit one, and 1.0 / 3.0 needs
    // its full digits.
    const struct {
        // A label for the failure message; nothing is looked up by it, so a misspelt one misleads
        // the reader but does not change the test.
        const char* field;
        std::function<void(Facts&)> set;
    } fields[] = {
        {"path.file", [](Facts& f) { f.path.file = "movies\\caf\xc3\xa9.mp4"; }},
        {"path.ansiAsUtf8", [](Facts& f) { f.path.ansiAsUtf8 = "caf?"; }},
        {"path.ansiCutAsUtf8", [](Facts& f) { f.path.ansiCutAsUtf8 = "ca"; }},
        {"path.lost", [](Facts& f) { f.path.lost = {"\xe2\x98\x83", "\xf0\x9f\x8e\xac"}; }},
        {"path.codePageName", [](Facts& f) { f.path.codePageName = "1252 (ANSI - Latin I)"; }},
        {"path.wideLength", [](Facts& f) { f.path.wideLength = 300; }},
        {"path.found", [](Facts& f) { f.path.found = PathFacts::Found::kUnreadable; }},
        {"path.openStatus", [](Facts& f) { f.path.openStatus = static_cast<int32_t>(0x80070005u); }},
        {"path.openStatusWords", [](Facts& f) { f.path.openStatusWords = "Access denied. (0x80070005)"; }},
        {"path.nameFault.kind", [](Facts& f) { f.path.nameFault.kind = NameFault::Kind::kTrailing; }},
        {"path.nameFault.name", [](Facts& f) { f.path.nameFault.name = "intro.mp4."; }},
        {"path.nameFault.what", [](Facts& f) { f.path.nameFault.what = "a dot"; }},
        {"path.nameFault.meant", [](Facts& f) { f.path.nameFault.meant = "intro.mp4"; }},
        {"container.kind", [](Facts& f) { f.container.kind = ContainerFacts::Kind::kIsoMedia; }},
        {"container.format", [](Facts& f) { f.container.format = FileFormat::kWebp; }},
        {"container.startsWithFtyp", [](Facts& f) { f.container.startsWithFtyp = true; }},
        {"container.hasDeclaredLength", [](Facts& f) { f.container.hasDeclaredLength = true; }},
        {"container.declaredLength", [](Facts& f) { f.container.declaredLength = 1.0 / 3.0; }},
        {"container.lengthSetAside", [](Facts& f) { f.container.lengthSetAside = ContainerFacts::SetAside::kUnbelievable; }},
        {"container.setAsideField", [](Facts& f) { f.container.setAsideField = "'avih' frame count"; }},
        {"container.streamsKnown", [](Facts& f) { f.container.streamsKnown = true; }},
        {"container.videoStreams", [](Facts& f) { f.container.videoStreams = 2; }},
        {"container.audioStreams", [](Facts& f) { f.container.audioStreams = 3; }},
        {"container.otherStreams", [](Facts& f) { f.container.otherStreams = 1; }},
        {"container.rotation", [](Facts& f) { f.container.rotation = 270; }},
        {"container.videoStart", [](Facts& f) { f.container.videoStart = 0.04; }},
        {"container.audioStart", [](Facts& f) { f.container.audioStart = 1e-9; }},
        {"container.hasIndex", [](Facts& f) { f.container.hasIndex = true; }},
        {"container.runsPastEnd", [](Facts& f) { f.container.runsPastEnd = true; }},
        {"container.cutBox", [](Facts& f) { f.container.cutBox = "mdat"; }},
        {"container.bytesAfterMovie", [](Facts& f) { f.container.bytesAfterMovie = (uint64_t(1) << 40) + 3; }},
        {"container.longBox", [](Facts& f) { f.container.longBox = "mdat"; }},
        {"container.aviIndexMissing", [](Facts& f) { f.container.aviIndexMissing = true; }},
        {"container.videoEdits.listed", [](Facts& f) { f.container.videoEdits.listed = true; }},
        {"container.videoEdits.emptyBefore", [](Facts& f) { f.container.videoEdits.emptyBefore = 1.0 / 3.0; }},
        {"container.videoEdits.trimmedStart", [](Facts& f) { f.container.videoEdits.trimmedStart = 2.08; }},
        {"container.videoEdits.hasPresented", [](Facts& f) { f.container.videoEdits.hasPresented = true; }},
        {"container.videoEdits.presented", [](Facts& f) { f.container.videoEdits.presented = 4.0; }},
        {"container.audioEdits.trimmedStart", [](Facts& f) { f.container.audioEdits.trimmedStart = 1024.0 / 44100; }},
        {"container.audioEdits.emptyBefore", [](Facts& f) { f.container.audioEdits.emptyBefore = 0.5; }},
        {"container.soundCodecs", [](Facts& f) { f.container.soundCodecs = {"AAC", "\xC2\xB5-law"}; }},
        {"container.sizeChanges", [](Facts& f) { f.container.sizeChanges = true; }},
        {"container.firstWidth", [](Facts& f) { f.container.firstWidth = 320; }},
        {"container.firstHeight", [](Facts& f) { f.container.firstHeight = 240; }},
        {"container.laterWidth", [](Facts& f) { f.container.laterWidth = 640; }},
        {"container.laterHeight", [](Facts& f) { f.container.laterHeight = 480; }},
        {"container.sizeChangeWhere", [](Facts& f) { f.container.sizeChangeWhere = "a later sequence header"; }},
        {"graph.filters", [](Facts& f) { f.graph.filters = {"File Source", "Video Mixing Renderer"}; }},
        {"graph.hasWindowless", [](Facts& f) { f.graph.hasWindowless = true; }},
        {"graph.windowlessConnected", [](Facts& f) { f.graph.windowlessConnected = true; }},
        {"graph.otherVideoRenderers", [](Facts& f) { f.graph.otherVideoRenderers = {"Video Renderer"}; }},
        {"graph.videoLeftOver", [](Facts& f) { f.graph.videoLeftOver = true; }},
        {"graph.audioLeftOver", [](Facts& f) { f.graph.audioLeftOver = true; }},
        {"graph.leftOverSoundDecoded", [](Facts& f) { f.graph.leftOverSoundDecoded = true; }},
        {"graph.hasAudioRenderer", [](Facts& f) { f.graph.hasAudioRenderer = true; }},
        {"graph.hasVideoPin", [](Facts& f) { f.graph.hasVideoPin = true; }},
        {"graph.videoWidth", [](Facts& f) { f.graph.videoWidth = 854; }},
        {"graph.videoHeight", [](Facts& f) { f.graph.videoHeight = 480; }},
        {"graph.probed", [](Facts& f) { f.graph.probed = true; }},
        {"graph.probeRendered", [](Facts& f) { f.graph.probeRendered = true; }},
        {"graph.renderStatus", [](Facts& f) { f.graph.renderStatus = kStatusCannotRender; }},
        {"graph.renderStatusWords", [](Facts& f) { f.graph.renderStatusWords = "cannot render (0x80040218)"; }},
        {"graph.soundDevices", [](Facts& f) { f.graph.soundDevices = 4000000000u; }},
        {"graph.wineVersion", [](Facts& f) { f.graph.wineVersion = "8.0"; }},
        {"graph.soundRenderers", [](Facts& f) { f.graph.soundRenderers = 2; }},
        {"playback.playingBeforePlay", [](Facts& f) { f.playback.playingBeforePlay = true; }},
        {"playback.hasLength", [](Facts& f) { f.playback.hasLength = true; }},
        {"playback.length", [](Facts& f) { f.playback.length = 4.0000000000000009; }},
        {"playback.ended", [](Facts& f) { f.playback.ended = true; }},
        {"playback.windowGone", [](Facts& f) { f.playback.windowGone = true; }},
        {"playback.stoppedAt", [](Facts& f) { f.playback.stoppedAt = 4.053; }},
        {"playback.quick", [](Facts& f) { f.playback.quick = true; }},
        {"playback.timeLimit", [](Facts& f) { f.playback.timeLimit = 11.0; }},
        {"screen.clientWidth", [](Facts& f) { f.screen.clientWidth = 1024; }},
        {"screen.clientHeight", [](Facts& f) { f.screen.clientHeight = 768; }},
        {"screen.plannedSamples", [](Facts& f) { f.screen.plannedSamples = 4; }},
        {"screen.samples", [](Facts& f) { f.screen.samples = {{0.5, 0.46, 0.385, true}, {1.5, -1.0, 1.0, false}}; }},
        {"screen.picture.compared", [](Facts& f) { f.screen.picture.compared = true; }},
        {"screen.picture.notComparedWhy", [](Facts& f) { f.screen.picture.notComparedWhy = "no decoder"; }},
        {"screen.picture.frameWidth", [](Facts& f) { f.screen.picture.frameWidth = 320; }},
        {"screen.picture.frameHeight", [](Facts& f) { f.screen.picture.frameHeight = 240; }},
        {"screen.picture.hasFirstHeld", [](Facts& f) { f.screen.picture.hasFirstHeld = true; }},
        {"screen.picture.firstLookAt", [](Facts& f) { f.screen.picture.firstLookAt = 0.17; }},
        {"screen.picture.firstHeldUntil", [](Facts& f) { f.screen.picture.firstHeldUntil = 2.11; }},
        {"screen.picture.samples", [](Facts& f) {
             // The numbers in this sample differ from one another, so a reader that takes one key
             // for another gives different JSON on the way back. The default sample after it makes
             // the list two long: both entries, and their order, have to survive.
             PictureSample s;
             s.at = 0.7;
             s.stream = 0.66;
             s.match = {0.97, 0.01, 0.2, 0.99};
             s.sameAsBefore = true;
             s.movieMoved = true;
             s.lateShare = 0.995;
             s.lateBy = 0.52;
             f.screen.picture.samples = {s, PictureSample()};
         }},
        {"process.end", [](Facts& f) { f.process.end = ProcessFacts::End::kOutOfMemory; }},
        {"process.exitCode", [](Facts& f) { f.process.exitCode = 0xC0000005u; }},
        {"process.limit", [](Facts& f) { f.process.limit = 60.0; }},
        {"process.peakVirtual", [](Facts& f) { f.process.peakVirtual = (uint64_t(4) << 30) - 1; }},
        {"process.addressSpace", [](Facts& f) { f.process.addressSpace = uint64_t(4) << 30; }},
        {"process.excerpt", [](Facts& f) { f.process.excerpt = "GLib-ERROR: failed to allocate"; }},
        {"process.startError", [](Facts& f) { f.process.startError = "file not found"; }},
        {"platform.checked", [](Facts& f) { f.platform.checked = true; }},
        {"platform.process", [](Facts& f) { f.platform.process.end = ProcessFacts::End::kCrashed; }},
        {"platform.movies", [](Facts& f) {
             // A filled entry comes before a default one, so a reader that carries values over
             // from one list entry to the next is caught by the second.
             PlatformMovieFacts m;
             m.kind = "an uncompressed AVI";
             m.container = ContainerFacts::Kind::kAvi;
             m.played = m.otherWindow = m.spillsOut = m.noPicture = m.garbled = true;
             f.platform.movies = {m, PlatformMovieFacts()};
         }},
        {"sheetsNotSaved", [](Facts& f) { f.sheetsNotSaved = {"the folder is read-only"}; }},
        {"keepUp.measured", [](Facts& f) { f.keepUp.measured = true; }},
        {"keepUp.counted", [](Facts& f) { f.keepUp.counted = true; }},
        {"keepUp.framesDrawn", [](Facts& f) { f.keepUp.framesDrawn = 38; }},
        {"keepUp.framesDropped", [](Facts& f) { f.keepUp.framesDropped = 212; }},
        {"keepUp.lateMs", [](Facts& f) { f.keepUp.lateMs = -7; }},
        {"keepUp.jitterMs", [](Facts& f) { f.keepUp.jitterMs = 31; }},
        {"keepUp.frameRate", [](Facts& f) { f.keepUp.frameRate = 2497; }},
        {"keepUp.decodeTried", [](Facts& f) { f.keepUp.decodeTried = true; }},
        {"keepUp.decodeRanOut", [](Facts& f) { f.keepUp.decodeRanOut = true; }},
        {"keepUp.decodedTo", [](Facts& f) { f.keepUp.decodedTo = 6.04; }},
        {"keepUp.decodeWanted", [](Facts& f) { f.keepUp.decodeWanted = 13.9; }},
        {"keepUp.decodeSeconds", [](Facts& f) { f.keepUp.decodeSeconds = 23.9; }},
        {"keepUp.decodeBudget", [](Facts& f) { f.keepUp.decodeBudget = 23.9; }},
        {"keepUp.looks", [](Facts& f) { f.keepUp.looks = 56; }},
        {"keepUp.lookSpacing", [](Facts& f) { f.keepUp.lookSpacing = 0.25; }},
        {"keepUp.longestLookGap", [](Facts& f) { f.keepUp.longestLookGap = 1.75; }},
        {"keepUp.longestPass", [](Facts& f) { f.keepUp.longestPass = 0.9; }},
        {"keepUp.passesBeforePicture", [](Facts& f) { f.keepUp.passesBeforePicture = 3; }},
        {"keepUp.firstLookAt", [](Facts& f) { f.keepUp.firstLookAt = 0.27; }},
        {"keepUp.firstPictureAt", [](Facts& f) { f.keepUp.firstPictureAt = 0.98; }},
        {"keepUp.longestCapture", [](Facts& f) { f.keepUp.longestCapture = 0.31; }},
    };
    // The JSON of untouched facts, the yardstick for "was anything written at all". It is made
    // once, as no row changes it.
    const json plain = FactsToJson(Facts());
    for (const auto& field : fields) {
        SCOPED_TRACE(field.field);
        // A new Facts for each row, so that what differs from the plain JSON comes from this row's
        // setter. With one shared object, a field that is never written would hide behind the
        // fields set before it.
        Facts f;
        field.set(f);
        const json written = FactsToJson(f);
        // This has to be asked beside the comparison below. A field missing from both the writer
        // and the reader gives the same JSON before and after, and the round trip alone would pass
        // it.
        EXPECT_NE(written, plain) << "not written";
        // The two JSON values are compared, not the structs, so Facts needs no equality of its
        // own. Numbers are compared without tolerance: a last digit lost in printing or parsing
        // fails the row.
        EXPECT_EQ(FactsToJson(Back(f)), written) << "not read back as written";
    }
}

// A whole file's facts: what the check makes of them read back is what it
// makes of them as they were, to the last digit of every number.
TEST(MoviehostFactsTest, JudgedTheSameReadBack)
{
    Facts f;
    f.path.file = "movies\\big.mp4";
    f.container.kind = ContainerFacts::Kind::kIsoMedia;
    f.container.format = FileFormat::kIsoMedia;
    f.container.startsWithFtyp = f.container.hasIndex = true;
    f.container.videoStreams = f.container.audioStreams = 1;
    f.container.audioStart = 0.1234567890123;
    f.graph.windowlessConnected = true;
    f.graph.videoWidth = 1920;
    f.graph.videoHeight = 1080;
    // The braces fill the members by position, so adding or moving a member of the playback facts
    // shifts what these values mean. 4.0 / 3.0 and 1.0 / 7.0 have no finite binary or decimal
    // form, which makes them good at showing a number cut short on the way.
    f.playback = {true, true, 4.0 / 3.0, true, false, 1.0 / 7.0, false, 11.0};
    f.screen.clientWidth = 1024;
    f.screen.clientHeight = 768;
    f.screen.samples = {{0.2, 0.1, 0.3912345678901234, false}, {0.4, 0.3, 0.39, false}};
    f.sheetsNotSaved = {"access denied"};
    const Facts back = Back(f);
    // Both are judged by the same code in the same run, so any difference between the two comes
    // from the trip through JSON and not from the rules of judging.
    const Judgement a = Judge(f), b = Judge(back);
    // Compares what a user of the check would get as text. The checks after it look at the numbers
    // themselves, so that a difference cannot hide behind the way the line prints them.
    EXPECT_EQ(JsonLine(f.path.file, a, ""), JsonLine(back.path.file, b, ""));
    // Stops the test here, since the next line takes element 0 and an empty vector has none. It
    // also holds the facts above to their purpose: they must give the judge something to say, or
    // there would be no numbers to compare.
    ASSERT_FALSE(a.reasons.empty());
    EXPECT_EQ(a.reasons[0].numbers, b.reasons[0].numbers) << "exact";
    EXPECT_EQ(a.coverage, b.coverage);
    EXPECT_EQ(back.playback.stoppedAt, f.playback.stoppedAt);

    // a number that is not finite has no JSON of its own: null, and NaN again
    Facts odd;
    // NaN and infinity are both tried because both end as null. Null does not say which it was, so
    // the infinite length comes back as NaN and not as infinity. The checks use isnan because NaN
    // is not equal even to itself, and EXPECT_EQ would fail on a right answer.
    odd.playback.length = std::nan("");
    odd.container.declaredLength = INFINITY;
    EXPECT_TRUE(FactsToJson(odd).at("playback").at("length").is_null());
    EXPECT_TRUE(std::isnan(Back(odd).playback.length));
    EXPECT_TRUE(std::isnan(Back(odd).container.declaredLength));
}

// A sheet that could not be saved is a fact like any other: a note of the
// file's, whatever its verdict, in the order the sheets were asked for.
TEST(MoviehostFactsTest, ASheetNotSavedIsANote)
{
    Facts f;
    // A missing file settles the verdict by itself, which shows that the notes are added even to a
    // file that does not play.
    f.path.found = PathFacts::Found::kNoFile;
    f.sheetsNotSaved = {"first", "second"};
    const Judgement j = Judge(f);
    EXPECT_EQ(j.verdict, Verdict::kDoesNotPlay);
    // The count is exact: the missing file must add no note of its own beside the two sheets. It
    // is an ASSERT because the lines below index into the list.
    ASSERT_EQ(j.notes.size(), 2u);
    EXPECT_EQ(j.notes[0].code, ReasonCode::kSheetNotSaved);
    EXPECT_EQ(j.notes[0].texts, std::vector<std::string>{"first"});
    EXPECT_EQ(j.notes[1].texts, std::vector<std::string>{"second"});
    // Nothing but the list changes between the two judgements, so the notes seen above can have
    // come from nowhere else.
    f.sheetsNotSaved.clear();
    EXPECT_TRUE(Judge(f).notes.empty()) << "no sheet, no note";
}

// Each case spoils one thing in an otherwise good answer. That the unspoilt answer is accepted is
// shown at the end, where it is read with one extra key; without that, a reader refusing
// everything could pass much of this test.
TEST(MoviehostFactsTest, AnAnswerOfAnotherShapeIsRefusedWithItsReason)
{
    const json good = FactsToJson(Facts());
    const struct {
        const char* what;
        // Edits the answer in place. The later version is written as kFactsVersion + 1, so raising
        // the version needs no change here.
        std::function<void(json&)> change;
        // Searched for inside the reason, so the wording around it may change, but the reason must
        // go on naming the key, value or type at fault.
        const char* why;  // part of the reason given
    } cases[] = {
        {"a later version", [](json& v) { v["facts"] = kFactsVersion + 1; }, "version"},
        {"no version", [](json& v) { v.erase("facts"); }, "facts"},
        {"a part missing", [](json& v) { v.erase("screen"); }, "screen"},
        {"a key missing", [](json& v) { v["graph"].erase("filters"); }, "filters"},
        {"a name not known", [](json& v) { v["path"]["found"] = "gone"; }, "'gone'"},
        {"a number as text", [](json& v) { v["playback"]["length"] = "4"; }, "length"},
        {"text as a flag", [](json& v) { v["graph"]["probed"] = "yes"; }, "boolean"},
        {"not an object", [](json& v) { v = json::array(); }, "object"},
        {"a sample of another shape", [](json& v) { v["screen"]["samples"] = {{{"at", 1}}}; }, "stream_time"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy for each case: the changes must not pile up, and the good answer is needed whole
        // again after the loop.
        json value = good;
        c.change(value);
        Facts f;
        // A mark to see whether a refused read touched the caller's facts. A reader that filled
        // them as it went would have replaced this name by the time it met, say, the missing
        // "screen" part. It has to read into something of its own and hand that over once the
        // whole answer is accepted.
        f.path.file = "kept";
        std::string why;
        EXPECT_FALSE(FactsFromJson(value, f, why));
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        EXPECT_EQ(f.path.file, "kept") << "nothing half read";
    }
    // a key of a later build beside those of this version is passed over
    json more = good;
    // Extra keys pass while missing ones are refused above. So a key added without raising the
    // version is harmless to an older reader, but a newer reader that requires it turns away
    // answers written before it.
    more["graph"]["a_later_key"] = 1;
    Facts f;
    std::string why;
    EXPECT_TRUE(FactsFromJson(more, f, why)) << why;
}

// Reads a fixture whole, in binary so that line ends are not translated. A file that cannot be
// opened gives an empty string and no error, which is why the caller checks for that first.
std::string Fixture(const char* name)
{
    std::ifstream in(std::string(MOVIEHOST_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What players of the Windows build wrote under Wine 8 (moviehost-faults.exe
// check --json --screenshot DIR with MOVIEHOST_TEST_ANSWER_LOG, over files
// that play, are cut, turned, not decoded and missing): read back by this
// build, they are judged as that run judged them, to its very JSON line.
TEST(MoviehostFactsTest, WhatARealPlayerWroteReadsBack)
{
    const std::string text = Fixture("player-answers.jsonl");
    ASSERT_FALSE(text.empty()) << "no fixture";
    std::istringstream lines(text);
    std::string line;
    int files = 0;
    while (std::getline(lines, line)) {
        // An empty line is not JSON and would stop the test at the parse below.
        if (line.empty()) continue;
        json pair;
        ASSERT_TRUE(ParseJsonText(line, pair)) << line.substr(0, 80);
        Facts f;
        std::string why;
        // Each line of the fixture holds three things: the player's "answer", the "platform"
        // facts, and the "line" the check printed. A key that is absent makes at() throw, which
        // gtest reports as a failure of this test.
        ASSERT_TRUE(FactsFromJson(pair.at("answer").at("facts"), f, why)) << why;
        // The answer's facts carry a platform part of their own. It is put back to its defaults
        // before the recorded one is read, so nothing of the player's part stays behind.
        f.platform = PlatformFacts();
        ASSERT_TRUE(PlatformFromJson(pair.at("platform"), f.platform, why)) << why;
        // The sheet is not among the facts, so it is taken from the recorded line and passed back
        // in; otherwise the two lines could not agree. Where no sheet was recorded as a string, an
        // empty one is passed.
        const json& sheet = pair.at("line").at("sheet");
        const std::string judged = JsonLine(f.path.file, Judge(f), sheet.is_string() ? sheet.get<std::string>() : "");
        json again;
        ASSERT_TRUE(ParseJsonText(judged, again));
        // Compared as parsed JSON, so the order of keys and the spacing do not count, but each key
        // and value does. A deliberate change to the verdicts, or to what the line holds, makes
        // this fail until the recorded lines are changed with it.
        EXPECT_EQ(again, pair.at("line")) << f.path.file;
        ++files;
    }
    // Without a count, a fixture of nothing but blank lines would go through the loop unchecked
    // and pass.
    EXPECT_GE(files, 3);
}

}  // namespace
