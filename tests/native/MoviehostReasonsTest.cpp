// moviehost's reason codes: each code of the list has one whole entry (its
// words, its kind, the verdict it implies, its fix), and the judge gives each
// code where its entry says it belongs.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <regex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Judge.h"
#include "Reasons.h"

using namespace moviehost;

namespace {

// What is wrong with a pattern of words, or empty: a placeholder that is not
// {kind digit} with a kind the words know, a '[' without its ']'. Counts the
// texts and numbers it uses.
std::string PatternProblem(const std::string& pattern, size_t& texts, size_t& numbers)
{
    texts = numbers = 0;
    int open = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '[') ++open;
        if (c == ']' && open > 0) --open;  // an unmatched ']' is the words' own
        if (c != '{') continue;
        if (i + 3 >= pattern.size() || pattern[i + 3] != '}' || pattern[i + 2] < '0' || pattern[i + 2] > '9')
            return "a '{' at " + std::to_string(i) + " that is no placeholder";
        const size_t index = static_cast<size_t>(pattern[i + 2] - '0') + 1;
        switch (pattern[i + 1]) {
        case 't': texts = std::max(texts, index); break;
        case 's': case 'f': case 'p': case 'n': case 'x': case 'c': numbers = std::max(numbers, index); break;
        default: return std::string("a placeholder of unknown kind '") + pattern[i + 1] + "'";
        }
    }
    return open ? "a '[' without its ']'" : "";
}

TEST(MoviehostReasonsTest, EveryCodeOfTheListHasOneWholeEntry)
{
    std::set<int> numbers;
    for (ReasonCode code : kAllReasonCodes) {
        const int number = CodeNumber(code);
        SCOPED_TRACE("code " + std::to_string(number));
        EXPECT_TRUE(numbers.insert(number).second) << "the number is given to two codes";
        const ReasonEntry* entry = EntryOf(code);
        ASSERT_NE(entry, nullptr) << "no entry";
        EXPECT_EQ(entry->code, code);
        ASSERT_TRUE(entry->words && *entry->words) << "no words";
        ASSERT_TRUE(entry->kind && *entry->kind) << "no kind";
        EXPECT_STREQ(KindWords(code), entry->kind);

        size_t texts = 0, figures = 0;
        EXPECT_EQ(PatternProblem(entry->words, texts, figures), "");
        // every parameter the words use given: the words in full, each
        // placeholder filled, never the "reason N" of a code without words
        Reason r{code, std::vector<std::string>(texts, "name"), std::vector<double>(figures, 2.5)};
        const std::string words = Words(r);
        EXPECT_EQ(words.find('{'), std::string::npos) << words;
        EXPECT_EQ(words.find("reason "), std::string::npos) << words;
        EXPECT_EQ(words.find('?'), std::string::npos) << words;

        // the hundreds say what a code is: 9xx a note, the rest a fault; a
        // code no longer given keeps the number of its kind
        if (entry->implies != Implies::kNoLongerGiven)
            EXPECT_EQ(entry->implies == Implies::kNote, number / 100 == 9) << "implies " << static_cast<int>(entry->implies);
        // and 8xx the machine's, which leaves a file not judged
        EXPECT_EQ(entry->implies == Implies::kNotJudged, number / 100 == 8) << "implies " << static_cast<int>(entry->implies);

        // a fix is words, and a command only beside words
        EXPECT_TRUE(entry->fix.words || !entry->fix.command) << "a command without words";
        EXPECT_EQ(FixFor(code), entry->fix.words ? &entry->fix : nullptr);
    }
    EXPECT_EQ(numbers.size(), sizeof kAllReasonCodes / sizeof kAllReasonCodes[0]);
}

TEST(MoviehostReasonsTest, ACodeThisMoviehostDoesNotKnowIsNamedByItsNumber)
{
    // a newer moviehost's code, read from its line
    const ReasonCode unknown = static_cast<ReasonCode>(950);
    EXPECT_EQ(EntryOf(unknown), nullptr);
    EXPECT_EQ(KindWords(unknown), nullptr);
    EXPECT_EQ(FixFor(unknown), nullptr);
    EXPECT_EQ(Words({unknown, {}, {}}), "reason 950");
}

TEST(MoviehostReasonsTest, PatternProblemsAreFound)
{
    // the check above, held against patterns with the faults it looks for
    const struct {
        const char* pattern;
        bool fine;
        size_t texts, numbers;
    } cases[] = {
        {"ends at {f0} s of its {f1} s[ ({t0})]", true, 1, 2},
        {"a bracket of the words] and {n2}", true, 0, 3},
        {"no closing {t0", false, 0, 0},
        {"unknown {q0}", false, 0, 0},
        {"{tx}", false, 0, 0},
        {"[ left open {t1}", false, 2, 0},
    };
    for (const auto& c : cases) {
        size_t texts = 0, numbers = 0;
        const std::string problem = PatternProblem(c.pattern, texts, numbers);
        EXPECT_EQ(problem.empty(), c.fine) << c.pattern << ": " << problem;
        if (c.fine) {
            EXPECT_EQ(texts, c.texts) << c.pattern;
            EXPECT_EQ(numbers, c.numbers) << c.pattern;
        }
    }
}

// Facts drawn at random over the branches of the rules, reproducibly: the
// path, the player's end, the graph, the playback, the screen, the header.
Facts RandomFacts(std::mt19937& random)
{
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const auto chance = [&](int percent) { return pick(100) < percent; };
    const auto seconds = [&] { return pick(2000) / 100.0; };
    Facts f;
    f.path.file = pick(4) == 0 ? "movies\\clip.avi" : pick(2) ? "movies\\clip.mp4" : "movies\\clip.png";
    if (chance(5)) f.path.lost = {"\xE2\x82\xAC"};
    if (chance(5)) f.path.wideLength = 300;
    if (chance(10)) f.path.found = static_cast<PathFacts::Found>(pick(6));
    if (chance(5)) {
        f.path.nameFault.kind = static_cast<NameFault::Kind>(1 + pick(3));
        f.path.nameFault.name = "clip.mp4 ";
        f.path.nameFault.what = "a space";
    }
    if (chance(10)) f.process.end = static_cast<ProcessFacts::End>(pick(6));
    if (chance(50)) {
        f.process.peakVirtual = 2000u << 20;
        f.process.addressSpace = 2048u << 20;
    }
    if (chance(30)) f.process.excerpt = "last words";
    // the last words of a known platform fault, on a release it is measured on or not
    if (chance(10)) f.process.excerpt = "ERROR **: video meta uses 864x480 instead of 854x480";
    if (chance(50)) f.process.release = chance(50) ? "wine-10.0" : "wine-8.0";

    ContainerFacts& c = f.container;
    c.kind = static_cast<ContainerFacts::Kind>(pick(3));
    c.format = static_cast<FileFormat>(pick(static_cast<int>(FileFormat::kWebp) + 1));
    c.startsWithFtyp = chance(70);
    c.hasDeclaredLength = chance(50);
    c.declaredLength = seconds();
    c.lengthSetAside = static_cast<ContainerFacts::SetAside>(pick(3));
    c.streamsKnown = chance(60);
    c.videoStreams = pick(3);
    c.audioStreams = pick(3);
    c.rotation = chance(20) ? 90 : 0;
    c.videoStart = chance(20) ? seconds() / 10 : 0;
    c.audioStart = chance(20) ? seconds() / 10 : 0;
    c.hasIndex = chance(70);
    c.runsPastEnd = chance(20);
    c.cutBox = chance(50) ? "mdat" : "";
    // what lies past a file's end when nothing of it is missing: never beside a cut
    if (!c.runsPastEnd && chance(30)) {
        const int whole = pick(3);
        if (whole == 0) c.bytesAfterMovie = 1 + pick(65536);
        if (whole == 1) c.longBox = "mdat";
        if (whole == 2) c.aviIndexMissing = true;
    }
    // what the file asks for beyond one picture and one sound track
    if (chance(20)) c.videoEdits.trimmedStart = seconds() / 5;
    if (chance(30)) c.soundCodecs.assign(static_cast<size_t>(pick(3)), chance(50) ? "IMA ADPCM" : "AAC");
    if (chance(15)) {
        c.sizeChanges = true;
        c.firstWidth = 320, c.firstHeight = 240, c.laterWidth = 640, c.laterHeight = 480;
        c.sizeChangeWhere = "a later frame's own header";
    }

    GraphFacts& g = f.graph;
    g.windowlessConnected = chance(75);
    if (chance(20)) g.otherVideoRenderers = {"Video Renderer"};
    g.videoLeftOver = chance(15);
    g.audioLeftOver = chance(20);
    g.leftOverSoundDecoded = g.audioLeftOver && chance(50);
    g.hasAudioRenderer = chance(50);
    g.hasVideoPin = chance(70);
    g.videoWidth = chance(20) ? 1920 : 640;
    g.videoHeight = g.videoWidth == 1920 ? 1080 : 480;
    g.probeRendered = chance(50);
    g.renderStatus = chance(50) ? kStatusCannotRender : 0;
    g.soundDevices = static_cast<unsigned>(pick(2));
    g.soundRenderers = g.hasAudioRenderer ? 1 + pick(3) : 0;

    PlaybackFacts& p = f.playback;
    p.playingBeforePlay = chance(90);
    p.hasLength = chance(85);
    p.length = seconds();
    p.ended = chance(80);
    p.windowGone = chance(5);
    p.stoppedAt = chance(70) ? p.length : seconds();
    p.quick = chance(20);
    p.timeLimit = 30;

    f.screen.clientWidth = 1024;
    f.screen.clientHeight = 768;
    const int samples = pick(4);
    for (int i = 0; i < samples; ++i) {
        ScreenSample s;
        s.at = i;
        s.coverage = chance(20) ? 0.0 : chance(30) ? 0.5 : 1.0;
        s.drawnOutside = chance(10);
        f.screen.samples.push_back(s);
    }
    if (chance(10)) f.screen.picture.notComparedWhy = "no decoder gives frames";
    if (chance(30)) {
        f.screen.picture.hasFirstHeld = true;
        f.screen.picture.firstHeldUntil = seconds() / 5;
    }

    if (chance(30)) {
        PlatformMovieFacts m;
        m.kind = "an MP4";
        m.container = static_cast<ContainerFacts::Kind>(pick(3));
        m.otherWindow = chance(30);
        m.spillsOut = chance(30);
        m.noPicture = chance(30);
        m.garbled = chance(30);
        f.platform.movies.push_back(m);
    }
    f.platform.checked = chance(90);

    KeepUpFacts& k = f.keepUp;
    k.measured = chance(70);
    k.counted = chance(30);
    k.framesDrawn = pick(300);
    k.framesDropped = pick(300);
    k.longestPass = chance(20) ? 1.0 : 0.07;
    k.longestCapture = chance(10) ? 0.5 : 0.04;
    k.passesBeforePicture = pick(6);
    k.firstLookAt = 0.02;
    k.firstPictureAt = chance(10) ? 1.5 : 0.1;
    k.decodeRanOut = chance(20);
    if (k.decodeRanOut) f.screen.picture.notComparedWhy = "decoding took longer than 13 s";

    // the time limits: those that ran out, with what they had reached
    if (chance(50)) {
        f.process.reached = seconds();
        f.process.length = seconds();
    }
    BudgetFacts& b = f.budgets;
    b.speed = 1 + pick(4);
    b.endWaitRanOut = !p.ended && chance(70);
    b.endPosition = chance(40) ? p.length : chance(50) ? -1.0 : seconds();
    return f;
}

int Rank(Verdict v)
{
    switch (v) {
    case Verdict::kPlays: return 0;
    case Verdict::kNotJudged: return 1;
    case Verdict::kPartial: return 2;
    case Verdict::kDoesNotPlay: break;
    }
    return 3;
}

// A judgement as the entries would have it: every reason a fault whose
// verdict is at most the file's, the file's the worst of them (a code's
// verdict in the guide's table is then the one the judge gives with it), every
// note a note, "plays" with no reason.
void ExpectAsTheEntriesSay(const Judgement& j, std::set<int>& given)
{
    EXPECT_EQ(j.verdict == Verdict::kPlays, j.reasons.empty()) << VerdictWords(j.verdict);
    int worst = 0;
    std::string codes;
    for (const Reason& r : j.reasons) {
        const ReasonEntry* e = EntryOf(r.code);
        if (e && (e->implies == Implies::kDoesNotPlay || e->implies == Implies::kPartial || e->implies == Implies::kNotJudged))
            worst = std::max(worst, Rank(e->implies == Implies::kDoesNotPlay ? Verdict::kDoesNotPlay
                                         : e->implies == Implies::kPartial   ? Verdict::kPartial
                                                                             : Verdict::kNotJudged));
        codes += " " + std::to_string(CodeNumber(r.code));
    }
    if (!j.reasons.empty())
        EXPECT_EQ(Rank(j.verdict), worst) << VerdictWords(j.verdict) << " for the codes" << codes
                                          << ": none of them says so";
    for (const Reason& r : j.reasons) {
        const ReasonEntry* e = EntryOf(r.code);
        ASSERT_NE(e, nullptr) << CodeNumber(r.code);
        given.insert(CodeNumber(r.code));
        ASSERT_TRUE(e->implies == Implies::kDoesNotPlay || e->implies == Implies::kPartial ||
                    e->implies == Implies::kNotJudged)
            << CodeNumber(r.code) << " given as a reason";
        const Verdict least = e->implies == Implies::kDoesNotPlay ? Verdict::kDoesNotPlay
                              : e->implies == Implies::kPartial   ? Verdict::kPartial
                                                                  : Verdict::kNotJudged;
        EXPECT_GE(Rank(j.verdict), Rank(least)) << CodeNumber(r.code) << " in a file that " << VerdictWords(j.verdict);
        // a file not judged has no fault of its own
        if (j.verdict == Verdict::kNotJudged) EXPECT_EQ(e->implies, Implies::kNotJudged) << CodeNumber(r.code);
    }
    for (const Reason& n : j.notes) {
        const ReasonEntry* e = EntryOf(n.code);
        ASSERT_NE(e, nullptr) << CodeNumber(n.code);
        given.insert(CodeNumber(n.code));
        EXPECT_EQ(e->implies, Implies::kNote) << CodeNumber(n.code) << " given as a note";
    }
}

TEST(MoviehostReasonsTest, TheJudgeGivesEachCodeWhereItsEntrySaysItBelongs)
{
    std::mt19937 random(2026);
    std::set<int> given;
    for (int i = 0; i < 20000; ++i) {
        const Facts f = RandomFacts(random);
        SCOPED_TRACE("facts " + std::to_string(i));
        ExpectAsTheEntriesSay(Judge(f), given);
        ExpectAsTheEntriesSay(JudgePlatform(f.platform), given);
        if (HasFatalFailure() || HasFailure()) break;
    }
    // the draw reaches every code but those that need what it does not
    // make, or the property says little: a picture held against the movie's
    // frames (420-423, their own table in the judge's tests), a sheet not
    // saved (noted after judging), the codes no longer given (605: a player
    // with no answer in time is 805, the machine's)
    const std::set<int> unreached = {420, 421, 422, 423, 605, 901, 906};
    std::string missed;
    for (ReasonCode code : kAllReasonCodes)
        if (!given.count(CodeNumber(code)) && !unreached.count(CodeNumber(code))) missed += " " + std::to_string(CodeNumber(code));
    EXPECT_EQ(missed, "") << "codes never given";
}

// The verdict a code gives a file, in the words of the guide's table.
const char* VerdictColumn(Implies implies)
{
    switch (implies) {
    case Implies::kDoesNotPlay: return "does not play";
    case Implies::kPartial: return "partial";
    case Implies::kNote: return "note";
    case Implies::kNotJudged: return "not judged";
    case Implies::kNoLongerGiven: break;
    }
    return "no longer given";
}

// The guide's table of codes says of each code the verdict that its entry
// implies, and the judge gives (above): a reader deciding by the table reads
// what the check does. Every code has its row, once, and the table no other.
TEST(MoviehostReasonsTest, TheGuidesTableSaysEachCodesVerdict)
{
    std::ifstream in(MOVIEHOST_GUIDE);
    ASSERT_TRUE(in) << MOVIEHOST_GUIDE;
    const std::regex row(R"(^\| *([0-9]{3}) *\| *([^|]*[^| ]) *\|.*)");
    std::map<int, std::string> verdicts;
    std::string line, twice;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("| code | verdict | meaning |", 0) == 0) inTable = true;
        if (!inTable) continue;
        if (line.empty() || line[0] != '|') break;  // the table's end
        std::smatch m;
        if (!std::regex_match(line, m, row)) continue;  // its head and rule
        const int code = std::stoi(m[1]);
        if (!verdicts.emplace(code, m[2]).second) twice += " " + std::to_string(code);
    }
    ASSERT_TRUE(inTable) << "no table of codes in the guide";
    EXPECT_EQ(twice, "") << "codes with two rows";
    for (ReasonCode code : kAllReasonCodes) {
        const int number = CodeNumber(code);
        const auto found = verdicts.find(number);
        if (found == verdicts.end()) {
            ADD_FAILURE() << number << " has no row in the guide's table";
            continue;
        }
        EXPECT_EQ(found->second, VerdictColumn(EntryOf(code)->implies)) << "the guide's row of " << number;
        verdicts.erase(found);
    }
    for (const auto& v : verdicts) ADD_FAILURE() << "the guide's table has a row of " << v.first << ", no code of moviehost";
}

}  // namespace
