// The table of known platform faults that moviehost and the tests share, as
// the program reads it: every fault's signature finds the line it printed
// when it struck, and no other fault of its release claims that line; the
// releases a fault is measured on; and a table that does not read says where.
// Then what the check makes of a player that one of them ended: the file is
// not judged, and the reason names the fault and the release, only on the
// releases the fault was measured on.
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Batch.h"
#include "FactsJson.h"
#include "Judge.h"
#include "PlatformFaultRegistry.h"

using moviehost::ChildReader;
using moviehost::Facts;
using moviehost::FactsFromJson;
using moviehost::FactsToJson;
using moviehost::FindPlatformFault;
using moviehost::Judge;
using moviehost::Judgement;
using moviehost::ProcessFacts;
using moviehost::Reason;
using moviehost::ReasonCode;
using moviehost::Verdict;
using moviehost::MeasuredOn;
using moviehost::PlatformFault;
using moviehost::PlatformFaultIn;
using moviehost::PlatformFaults;
using moviehost::ReadPlatformFaults;
using moviehost::SignatureIn;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

TEST(PlatformFaultTable, ReadsAsBuiltIn)
{
    std::set<std::string> names;
    for (const PlatformFault& f : PlatformFaults()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name << " twice";
        EXPECT_FALSE(f.releases.empty()) << f.name;
        EXPECT_FALSE(f.words.empty()) << f.name;
        EXPECT_EQ(f.words.find('\n'), std::string::npos) << f.name;
    }
    // the faults the tests' marks and moviehost's judge name
    for (const char* name : {"wine10-rectangle", "wine10-avi-window", "wine10-address-space", "wine10-no-erase",
                             "wine10-present-after-stop", "wine10-precision", "wine10-present-during-movie",
                             "wine10-full-screen", "wine10-video-meta", "wine10-two-screens", "wine10-avi-mjpeg-ms-adpcm",
                             "wine-8.0-x-error", "wine-8.0-heap-abort", "wine-exit-kill", "wine-8.0-exit-segv"})
        EXPECT_NE(FindPlatformFault(name), nullptr) << name;
    EXPECT_EQ(FindPlatformFault("wine10-no-such-fault"), nullptr);
}

// The test scripts read the same table through platform_fault.py: field for
// field, what they read is what the program was built with.
TEST(PlatformFaultTable, TheScriptsReadItAsTheProgramDoes)
{
    const std::string command = std::string("python3 '") + MOVIEHOST_PLATFORM_FAULT_PY + "' json";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr) << command;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    ASSERT_EQ(pclose(pipe), 0) << command << ": " << text;
    const nlohmann::json read = nlohmann::json::parse(text);
    ASSERT_EQ(read.size(), PlatformFaults().size());
    for (size_t i = 0; i < read.size(); ++i) {
        const PlatformFault& f = PlatformFaults()[i];
        const nlohmann::json& r = read[i];
        SCOPED_TRACE(f.name);
        EXPECT_EQ(r.at("name"), f.name);
        EXPECT_EQ(r.at("releases").get<std::vector<std::string>>(), f.releases);
        EXPECT_EQ(r.at("kind"), moviehost::KindWord(f.kind));
        EXPECT_EQ(r.at("codes").get<std::vector<int>>(), f.codes);
        EXPECT_EQ(r.at("signature"), f.signature);
        EXPECT_EQ(r.at("sample"), f.sample);
        EXPECT_EQ(r.at("words"), f.words);
    }
}

// Each sample is found by its own fault, and by no other fault that shares a
// release with it: a line names one fault on the platform it was printed on.
TEST(PlatformFaultTable, EachSignatureFindsItsOwnSampleAndNoOthers)
{
    int withSignature = 0;
    for (const PlatformFault& own : PlatformFaults()) {
        if (own.signature.empty()) {
            EXPECT_TRUE(own.sample.empty()) << own.name << ": a sample without a signature";
            continue;
        }
        ++withSignature;
        EXPECT_TRUE(SignatureIn(own, own.sample)) << own.name << ": /" << own.signature << "/ in '" << own.sample << "'";
        for (const PlatformFault& other : PlatformFaults()) {
            if (&other == &own) continue;
            bool shared = false;
            for (const std::string& release : own.releases) shared = shared || MeasuredOn(other, release);
            if (shared)
                EXPECT_FALSE(SignatureIn(other, own.sample))
                    << other.name << "'s signature /" << other.signature << "/ finds " << own.name << "'s sample '"
                    << own.sample << "'";
        }
        for (const std::string& release : own.releases) {
            if (release == "wine-*") continue;
            const PlatformFault* found = PlatformFaultIn(release, "some line before\n" + own.sample + "\nand after");
            ASSERT_NE(found, nullptr) << own.name << " on " << release;
            EXPECT_EQ(found->name, own.name) << "on " << release;
        }
    }
    // the player's deaths the judge names are among them
    EXPECT_GE(withSignature, 1);
    ASSERT_NE(FindPlatformFault("wine10-video-meta"), nullptr);
    EXPECT_FALSE(FindPlatformFault("wine10-video-meta")->signature.empty());
}

// What players and test programs printed, and the fault it names where.
TEST(PlatformFaultTable, NamesTheFaultOfWhatWasPrinted)
{
    struct Case {
        const char* release;
        const char* printed;
        const char* fault;  // nullptr: none
    } const cases[] = {
        // GStreamer's words for the 854- and the 636-wide H.264 files
        {"wine-10.0", "ERROR **: video meta uses 864x480 instead of 854x480", "wine10-video-meta"},
        {"wine-10.0", "(wine:77): GStreamer ERROR **: video meta uses 640x360 instead of 636x360", "wine10-video-meta"},
        {"wine-10.0.3", "video meta uses 864x480 instead of 854x480", "wine10-video-meta"},
        // measured on Wine 10 only: elsewhere the same words name nothing
        {"wine-8.0", "ERROR **: video meta uses 864x480 instead of 854x480", nullptr},
        {"windows", "ERROR **: video meta uses 864x480 instead of 854x480", nullptr},
        // the words cut in two by a line's end are not the fault's line
        {"wine-10.0", "video meta uses 864x480\ninstead of 854x480", nullptr},
        // one X error, two releases, two faults
        {"wine-8.0", "X Error of failed request:  BadShmSeg (invalid shared segment parameter)", "wine-8.0-x-error"},
        {"wine-10.0", "X Error of failed request:  BadShmSeg (invalid shared segment parameter)",
         "wine10-present-during-movie"},
        {"wine-10.0", "X Error of failed request:  BadWindow (invalid Window parameter)", "wine10-two-screens"},
        {"wine-8.0", "X Error of failed request:  BadWindow (invalid Window parameter)", nullptr},
        {"wine-8.0.2", "free(): invalid pointer", "wine-8.0-heap-abort"},
        {"wine-10.0", "LLVM ERROR: Unable to allocate section memory!", "wine10-address-space"},
        // a player's ordinary last words
        {"wine-10.0", "Unhandled exception: page fault on write access to 0x00000000", nullptr},
        {"wine-10.0", "", nullptr},
    };
    for (const Case& c : cases) {
        const PlatformFault* found = PlatformFaultIn(c.release, c.printed);
        if (c.fault == nullptr)
            EXPECT_EQ(found, nullptr) << c.release << ": '" << c.printed << "' named " << found->name;
        else if (found == nullptr)
            ADD_FAILURE() << c.release << ": '" << c.printed << "' named no fault, not " << c.fault;
        else
            EXPECT_EQ(found->name, c.fault) << c.release << ": '" << c.printed << "'";
    }
}

TEST(PlatformFaultTable, MeasuredOnItsReleasesAndTheirPointReleases)
{
    PlatformFault wine10;
    wine10.releases = {"wine-10.0"};
    PlatformFault anyWine;
    anyWine.releases = {"wine-*"};
    PlatformFault two;
    two.releases = {"wine-8.0", "wine-9.0"};
    struct Case {
        const PlatformFault* fault;
        const char* release;
        bool measured;
    } const cases[] = {
        {&wine10, "wine-10.0", true},  {&wine10, "wine-10.0.2", true}, {&wine10, "wine-10.01", false},
        {&wine10, "wine-10", false},   {&wine10, "wine-1", false},     {&wine10, "windows", false},
        {&wine10, "", false},          {&anyWine, "wine-8.0", true},   {&anyWine, "wine-10.0", true},
        {&anyWine, "windows", false},  {&anyWine, "", false},          {&two, "wine-9.0", true},
        {&two, "wine-8.0.1", true},    {&two, "wine-10.0", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MeasuredOn(*c.fault, c.release), c.measured) << c.release;
}

TEST(PlatformFaultTable, ReadsEveryField)
{
    std::vector<PlatformFault> faults;
    std::string error;
    ASSERT_TRUE(ReadPlatformFaults("# a comment\n"
                                   "\n"
                                   "fault one\r\n"
                                   "    releases   wine-9.0 wine-9.1\n"
                                   "    kind       flake\n"
                                   "    codes      701 850\n"
                                   "    signature  it (broke|fell)  twice\n"
                                   "    sample     then it fell  twice\n"
                                   "    words      what it does, with | and # in them\n"
                                   "fault two\n"
                                   "  words w\n"
                                   "  releases windows\n",
                                   faults, error))
        << error;
    ASSERT_EQ(faults.size(), 2u);
    const PlatformFault& one = faults[0];
    EXPECT_EQ(one.name, "one");
    EXPECT_EQ(one.releases, (std::vector<std::string>{"wine-9.0", "wine-9.1"}));
    EXPECT_EQ(one.kind, PlatformFault::Kind::kFlake);
    EXPECT_TRUE(one.someRunsOnly());
    EXPECT_EQ(one.codes, (std::vector<int>{701, 850}));
    EXPECT_EQ(one.signature, "it (broke|fell)  twice");
    EXPECT_EQ(one.sample, "then it fell  twice");
    EXPECT_EQ(one.words, "what it does, with | and # in them");
    EXPECT_EQ(faults[1].kind, PlatformFault::Kind::kSteady);
    EXPECT_FALSE(faults[1].someRunsOnly());
    EXPECT_TRUE(faults[1].codes.empty());
}

// A table that does not read says on which line, and why.
TEST(PlatformFaultTable, SaysWhereATableDoesNotRead)
{
    const std::string head = "fault a\n    releases wine-9.0\n";
    struct Case {
        std::string table;
        const char* line;
        const char* why;
    } const cases[] = {
        {"    releases wine-9.0\n", "line 1", "a field before any fault"},
        {head + "    colour red\n    words w\n", "line 3", "no field colour"},
        {head + "    releases wine-8.0\n", "line 3", "the field releases a second time"},
        {head + "    kind sometimes\n", "line 3", "no kind sometimes"},
        {head + "    codes 70x\n", "line 3", "not a reason code: 70x"},
        {head + "    codes 7\n", "line 3", "not a reason code: 7"},
        {head + "    signature (unclosed\n", "line 3", "does not read as a regular expression"},
        {head + "    words\n", "line 3", "without a value"},
        {head + "\twords w\n", "line 3", "a tab"},
        {head + "words w\n", "line 3", "neither a fault's name nor one of its fields"},
        {"fault a b\n", "line 1", "one name"},
        {head + "    words w\nfault a\n    releases wine-9.0\n    words w\n", "line 4", "the fault a a second time"},
        {head + "fault b\n", "line 3", "fault a: no words"},
        {"fault a\n    words w\n", "line 2", "fault a: no releases"},
        {"fault a\n    releases x-1\n", "line 2", "a release neither wine-VERSION nor windows: x-1"},
        {head + "    words w\n    signature boom\n", "line 4", "a signature needs a sample"},
        {head + "    words w\n    sample boom\n", "line 4", "a signature needs a sample"},
        {head + "    words w\n    signature boom\n    sample bang\n", "line 5", "does not find its own sample"},
    };
    for (const Case& c : cases) {
        std::vector<PlatformFault> faults;
        std::string error;
        EXPECT_FALSE(ReadPlatformFaults(c.table, faults, error)) << c.table;
        EXPECT_THAT(error, StartsWith(std::string(c.line) + ": ")) << c.table;
        EXPECT_THAT(error, HasSubstr(c.why)) << c.table;
    }
}

// A player that gave no answer, as its parent saw it end.
Facts DeadPlayer(ProcessFacts::End end, uint32_t exitCode, const std::string& release, const std::string& printed)
{
    Facts f;
    f.path.file = "check-width854.mp4";
    f.process.end = end;
    f.process.exitCode = exitCode;
    f.process.limit = 45;
    f.process.release = release;
    f.process.excerpt = printed;
    return f;
}

std::vector<int> Codes(const std::vector<Reason>& reasons)
{
    std::vector<int> out;
    for (const Reason& r : reasons) out.push_back(static_cast<int>(r.code));
    return out;
}

std::string AllWords(const std::vector<Reason>& reasons)
{
    std::string out;
    for (const Reason& r : reasons) out += moviehost::Words(r) + "\n";
    return out;
}

const char kVideoMeta854[] = "ERROR **: video meta uses 864x480 instead of 854x480";

TEST(KnownPlatformFaultJudge, APlayerEndedByOneIsNotJudgedOnItsRelease)
{
    using End = ProcessFacts::End;
    struct Case {
        const char* what;
        Facts facts;
        Verdict verdict;
        int code;
        const char* fault;  // named in the reason; nullptr: none is
        const char* end;    // the words of how the player ended, kept
    } const cases[] = {
        {"the 854-wide file's player, exit code 1", DeadPlayer(End::kExited, 1, "wine-10.0", kVideoMeta854),
         Verdict::kNotJudged, 850, "wine10-video-meta", "exit code 1"},
        {"the 636-wide file's player, crashed",
         DeadPlayer(End::kCrashed, 0xC0000005u, "wine-10.0",
                    "video meta uses 640x360 instead of 636x360 | Unhandled exception: page fault"),
         Verdict::kNotJudged, 850, "wine10-video-meta", "crashed"},
        {"a point release", DeadPlayer(End::kExited, 1, "wine-10.0.4", kVideoMeta854), Verdict::kNotJudged, 850,
         "wine10-video-meta", "exit code 1"},
        {"hung after the fault's words", DeadPlayer(End::kNoAnswer, 0, "wine-10.0", kVideoMeta854),
         Verdict::kNotJudged, 850, "wine10-video-meta", "45 s"},
        {"out of the address space that grows with every graph",
         DeadPlayer(End::kOutOfMemory, 3, "wine-10.0", "LLVM ERROR: Unable to allocate section memory!"),
         Verdict::kNotJudged, 850, "wine10-address-space", "memory"},
        // the same words where the fault was not measured are the file's
        {"the same words on Wine 8.0", DeadPlayer(End::kExited, 1, "wine-8.0", kVideoMeta854),
         Verdict::kDoesNotPlay, 604, nullptr, "exit code 1"},
        {"on Windows", DeadPlayer(End::kExited, 1, "windows", kVideoMeta854), Verdict::kDoesNotPlay, 604, nullptr,
         "exit code 1"},
        {"facts without a release", DeadPlayer(End::kExited, 1, "", kVideoMeta854), Verdict::kDoesNotPlay, 604,
         nullptr, "exit code 1"},
        // a death of no known fault stays the file's
        {"an ordinary crash on Wine 10",
         DeadPlayer(End::kCrashed, 0xC0000005u, "wine-10.0", "Unhandled exception: page fault on write access"),
         Verdict::kDoesNotPlay, 603, nullptr, "crashed"},
        {"nothing printed", DeadPlayer(End::kExited, 1, "wine-10.0", ""), Verdict::kDoesNotPlay, 604, nullptr,
         "exit code 1"},
        // a fault of a test's own check names no player's death
        {"the rectangle's words", DeadPlayer(End::kExited, 1, "wine-10.0", "renderer ignores the rectangle"),
         Verdict::kDoesNotPlay, 604, nullptr, "exit code 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Judgement j = Judge(c.facts);
        EXPECT_EQ(j.verdict, c.verdict) << AllWords(j.reasons);
        EXPECT_EQ(Codes(j.reasons), std::vector<int>{c.code}) << AllWords(j.reasons);
        const std::string words = AllWords(j.reasons);
        EXPECT_THAT(words, HasSubstr(c.end));
        if (c.fault) {
            EXPECT_THAT(words, HasSubstr(c.fault));
            EXPECT_THAT(words, HasSubstr(c.facts.process.release));
            EXPECT_THAT(words, HasSubstr(FindPlatformFault(c.fault)->words));
            EXPECT_THAT(words, Not(HasSubstr("does not play")));
        } else {
            for (const PlatformFault& f : PlatformFaults()) EXPECT_THAT(words, Not(HasSubstr(f.name)));
        }
        // what it printed stays beside the verdict
        if (!c.facts.process.excerpt.empty()) EXPECT_EQ(Codes(j.notes), std::vector<int>{920});
    }
}

// A player that answered is judged by what it saw, whatever it printed.
TEST(KnownPlatformFaultJudge, AnAnswerIsJudgedByWhatItSaw)
{
    Facts plain;
    plain.path.file = "a.mp4";
    plain.process.release = "wine-10.0";
    Facts printed = plain;
    printed.process.excerpt = kVideoMeta854;
    const Judgement a = Judge(plain), b = Judge(printed);
    EXPECT_EQ(a.verdict, b.verdict);
    EXPECT_EQ(Codes(a.reasons), Codes(b.reasons));
    EXPECT_THAT(Codes(b.reasons), Not(::testing::Contains(850)));
}

// The release a player ran on goes with its facts into the JSON lines and
// back, so that a report judges a line as the check did.
TEST(KnownPlatformFaultJudge, TheReleaseTravelsWithTheFacts)
{
    const Facts dead = DeadPlayer(ProcessFacts::End::kExited, 1, "wine-10.0", kVideoMeta854);
    Facts back;
    std::string why;
    ASSERT_TRUE(FactsFromJson(FactsToJson(dead), back, why)) << why;
    EXPECT_EQ(back.process.release, "wine-10.0");
    EXPECT_EQ(Judge(back).verdict, Verdict::kNotJudged);
}

// What a dying player printed: the line of a known fault is the excerpt the
// judge reads, ahead of the crash it led to and of the lines after it.
TEST(KnownPlatformFaultJudge, TheExcerptKeepsTheFaultsLine)
{
    struct Case {
        const char* printed;
        const char* kept;
    } const cases[] = {
        {"0:00:00.5 GStreamer ERROR **: video meta uses 864x480 instead of 854x480\n"
         "Unhandled exception: page fault on read access to 0x00000010\n"
         "Modules:\nModule  Address  Debug info  Name (130 modules)\n",
         "video meta uses 864x480 instead of 854x480"},
        {"Unhandled exception: page fault on read access to 0x00000010\n"
         "ERROR **: video meta uses 640x360 instead of 636x360\n",
         "video meta uses 640x360 instead of 636x360"},
        {"ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
         "LLVM ERROR: Unable to allocate section memory!\nterminate called\n",
         "Unable to allocate section memory"},
    };
    for (const Case& c : cases) {
        ChildReader reader;
        const std::string text = c.printed;
        reader.Feed(text.data(), text.size());
        EXPECT_THAT(reader.Excerpt(), StartsWith(c.kept)) << c.printed;
    }
}

}  // namespace
