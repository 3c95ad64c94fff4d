// moviehost's child protocol: what a parent reads back from a child's output,
// whatever else a dying child printed, how long it waits, and the words for
// a child that gave no answer; with several at once, where their windows go
// and the order their outcomes are written in.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Batch.h"
#include "Json.h"

using moviehost::ChildReader;
using moviehost::ParseJsonText;
using End = moviehost::ProcessFacts::End;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Lines = std::vector<std::pair<std::string, std::string>>;

namespace {

const std::string kAnswer =
    "moviehost-child result {\"file\":\"a\\\\caf\xc3\xa9.mp4\",\"verdict\":\"plays\",\"reasons\":[],"
    "\"length_s\":2.000000,\"end_s\":null,\"window_closed\":false}\n";

TEST(ChildJson, ReadsWhatAChildWrites)
{
    nlohmann::json v;
    ASSERT_TRUE(ParseJsonText(kAnswer.substr(kAnswer.find('{')), v));
    EXPECT_EQ(v.at("file"), "a\\caf\xc3\xa9.mp4");
    EXPECT_EQ(v.at("length_s"), 2.0);
    EXPECT_TRUE(v.at("end_s").is_null());

    ASSERT_TRUE(ParseJsonText(R"({"r":["a\u00e9\ud83d\ude00",7,"b\"\n"]})", v));
    EXPECT_EQ(v.at("r").at(0), "a\xc3\xa9\xf0\x9f\x98\x80");
    EXPECT_EQ(v.at("r").at(2), "b\"\n");
}

// Each of these is what a child cut off or gone wrong could leave: none may
// be taken for its answer, not even half of one.
TEST(ChildJson, RefusesWhatIsNotOneWholeObject)
{
    const std::string deep = std::string(20, '[') + std::string(20, ']');
    for (const std::string& text : std::vector<std::string>{
             "", "{", "{\"a\":", "{\"a\":1", "{\"a\":1,}", "{\"a\" 1}", "{a:1}", "[1,]", "{\"a\":1} x",
             "{\"a\":1}{\"b\":2}", "\"cut", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"", "\"\\udc00 alone\"",
             "\"a\tb\"", std::string("\"a\0b\"", 5), "\"\xff\"", "\"\xc0\xaf\"" /* overlong '/' */,
             "\"\xed\xa0\x80\"" /* a surrogate in UTF-8 */, "\"\xf4\x90\x80\x80\"" /* past U+10FFFF */,
             "\"\xe2\x82\"" /* a sequence cut short */, "01", "1.", ".5", "-", "1e", "1e999", "tru", "nul",
             "{\"s\":\"\xff\"}", "{\"n\":1e999}", "{\"a\":[1,}", deep /* whole, but no object */, "[]", "7", "\"text\""}) {
        ChildReader reader;
        const std::string line = "moviehost-child result " + text + "\n";
        EXPECT_TRUE(reader.Feed(line.data(), line.size()).empty()) << "accepted: " << text;
    }
}

TEST(ChildReader, FindsItsLinesInAnyPiecesAmongGarbage)
{
    const std::string stream = "fixme:quartz:something\n\x01\xff garbage\r\nmoviehost-child progress 1.000 2.000\r\n" +
                               kAnswer + "err:ntdll: after the answer\n";
    // fed in one piece, and a byte at a time: the same lines
    for (size_t piece : {stream.size(), size_t(1), size_t(7)}) {
        ChildReader reader;
        Lines lines;
        for (size_t i = 0; i < stream.size(); i += piece) {
            const Lines got = reader.Feed(stream.data() + i, std::min(piece, stream.size() - i));
            lines.insert(lines.end(), got.begin(), got.end());
        }
        ASSERT_EQ(lines.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(lines[0], std::make_pair(std::string("progress"), std::string("1.000 2.000")));
        EXPECT_EQ(lines[1].first, "result");
        nlohmann::json v;
        EXPECT_TRUE(ParseJsonText(lines[1].second, v)) << lines[1].second;
        EXPECT_THAT(reader.Printed(), HasSubstr("after the answer"));
        EXPECT_THAT(reader.Printed(), Not(HasSubstr("moviehost-child")));
    }
}

TEST(ChildReader, HalfAnAnswerIsNoAnswer)
{
    ChildReader reader;
    const std::string cut = kAnswer.substr(0, kAnswer.size() / 2);
    EXPECT_TRUE(reader.Feed(cut.data(), cut.size()).empty()) << "a line without its end";
    // the dying child's last words run on in the same line: they are what it printed
    const std::string more = "Unhandled exception: page fault on write access to 0x00000000\n";
    EXPECT_TRUE(reader.Feed(more.data(), more.size()).empty());
    EXPECT_EQ(reader.Excerpt(), "Unhandled exception: page fault on write access to 0x00000000");

    // a line that only begins like one, or is indented, is not one
    ChildReader other;
    const std::string others = "  moviehost-child result {}\nmoviehost-childresult {}\n";
    EXPECT_TRUE(other.Feed(others.data(), others.size()).empty());
}

TEST(ChildReader, ALineWithoutEndCostsABoundedAmount)
{
    ChildReader reader;
    const std::string flood(1 << 16, 'x');
    for (int i = 0; i < 40; ++i) reader.Feed(flood.data(), flood.size());  // 2.5 MB in one line
    const std::string end = "\n" + kAnswer;
    const Lines lines = reader.Feed(end.data(), end.size());
    ASSERT_EQ(lines.size(), 1u) << "the answer after the flood is read";
    EXPECT_LE(reader.Printed().size(), 16u * 1024 + 1);
}

TEST(ChildReader, ExcerptNamesTheFaultAndStaysReadable)
{
    ChildReader reader;
    std::string printed;
    for (int i = 0; i < 3000; ++i) printed += "line of a backtrace " + std::to_string(i) + "\n";  // 70 KB
    printed.insert(0, "Unhandled exception: page fault on write access to 0x00000000\n");
    printed += "bytes \x01\x1b[31m\xff\xfe caf\xc3\xa9\n";
    reader.Feed(printed.data(), printed.size());
    std::string excerpt = reader.Excerpt();
    EXPECT_EQ(excerpt, "Unhandled exception: page fault on write access to 0x00000000")
        << "the line that names the fault, though 70 KB came after it";
    nlohmann::json v;

    ChildReader noFault;
    printed = "line one\nbytes \x01\x1b[31m\xff\xfe caf\xc3\xa9\n";
    noFault.Feed(printed.data(), printed.size());
    excerpt = noFault.Excerpt();
    EXPECT_THAT(excerpt, HasSubstr("line one | bytes")) << "the last lines";
    EXPECT_THAT(excerpt, HasSubstr("caf\xc3\xa9")) << "valid UTF-8 kept";
    EXPECT_THAT(excerpt, Not(HasSubstr("\x1b"))) << excerpt;
    EXPECT_THAT(excerpt, Not(HasSubstr("\xff"))) << excerpt;
    EXPECT_TRUE(ParseJsonText("\"" + excerpt + "\"", v)) << "fit for JSON as it is: " << excerpt;

    ChildReader quiet;
    EXPECT_EQ(quiet.Excerpt(), "");

    // the sound library's lines of a machine without a sound card hold
    // "error:" and come from every player: the note quotes what came after
    // them, or, where nothing names the fault, the last other lines
    const std::string alsa =
        "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n"
        "ALSA lib conf.c:5180:(_snd_config_evaluate) function snd_func_card_inum returned error: No such file or "
        "directory\n"
        "ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\n";
    ChildReader crashed;
    const std::string crash = "wine: Unhandled page fault on read access to 00000000 at address 7BC2A1F0 (thread 0024), "
                              "starting debugger...";
    printed = alsa + crash + "\n" + alsa;
    crashed.Feed(printed.data(), printed.size());
    EXPECT_EQ(crashed.Excerpt(), crash.substr(crash.find("Unhandled")));
    ChildReader onlyNoise;
    printed = "player: window made\n" + alsa + "player: file opened\n" + alsa;
    onlyNoise.Feed(printed.data(), printed.size());
    EXPECT_EQ(onlyNoise.Excerpt(), "player: window made | player: file opened");
}

TEST(ChildReader, ALongExcerptIsCutAtACharacter)
{
    ChildReader reader;
    std::string line;
    for (int i = 0; i < 300; ++i) line += "\xc3\xa9";  // 600 bytes
    line += "\n";
    reader.Feed(line.data(), line.size());
    const std::string excerpt = reader.Excerpt();
    EXPECT_LE(excerpt.size(), 120u);
    nlohmann::json v;
    EXPECT_TRUE(ParseJsonText("\"" + excerpt + "\"", v)) << "no character split";
}

TEST(ChildEnd, FromWhatIsKnownOfTheEnd)
{
    const uint64_t GiB = uint64_t(1) << 30;
    struct Case {
        bool answered, killed;
        uint32_t code;
        const char* printed;
        uint64_t peak;
        End end;
    } cases[] = {
        {true, false, 0xC0000005u, "", 0, End::kAnswered},  // its answer stands
        {false, true, 1, "failed to allocate", 0, End::kNoAnswer},
        {false, false, 0, "GLib-ERROR **: failed to allocate 12556939 bytes", 0, End::kOutOfMemory},
        {false, false, 3, "terminate called after throwing an instance of 'std::bad_alloc'", 0, End::kOutOfMemory},
        {false, false, 1, "XIO: fatal IO error 12 (Cannot allocate memory)", 0, End::kOutOfMemory},
        {false, false, 0xC0000017u, "", 0, End::kOutOfMemory},
        // seen under Wine: no trace, exit code 0, 4060 MB of 4096 used
        {false, false, 0, "", 4 * GiB - 36 * (1 << 20), End::kOutOfMemory},
        {false, false, 0, "", 4 * GiB - 600 * (1 << 20), End::kExited},  // an ordinary player's 3.5 GB
        {false, false, 0, "", 2 * GiB - 20 * (1 << 20), End::kOutOfMemory},
        {false, false, 0, "", 0, End::kExited},
        {false, false, 0xC0000005u, "", 0, End::kCrashed},
        {false, false, 0xC00000FDu, "", 0, End::kCrashed},
        {false, false, 139, "", 0, End::kCrashed},
        {false, false, 2, "", 0, End::kExited},
    };
    for (const Case& c : cases)
        EXPECT_EQ(moviehost::ClassifyEnd(c.answered, c.killed, c.code, c.printed, c.peak), c.end)
            << c.code << " '" << c.printed << "' " << c.peak;
}

// As the child's CommandLineToArgvW reads them: backslashes are literal
// unless they come before a quote.
TEST(ChildArguments, QuotedSoThatTheChildReadsThemBack)
{
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "plain"},
        {"Z:\\movies\\intro.avi", "Z:\\movies\\intro.avi"},
        {"with space", "\"with space\""},
        {"", "\"\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},
        {"a\\\"b", "\"a\\\\\\\"b\""},
    };
    for (const auto& c : cases) EXPECT_EQ(moviehost::QuoteArgument(c.first), c.second) << c.first;
}

TEST(Jobs, AWholeNumberFromOneToTheMost)
{
    const std::pair<const char*, int> accepted[] = {
        {"1", 1}, {"8", 8}, {"64", moviehost::kJobsMax}, {"04", 4}, {"auto", moviehost::kJobsAuto}};
    for (const auto& c : accepted) {
        int jobs = 0;
        EXPECT_TRUE(moviehost::ParseJobs(c.first, jobs)) << c.first;
        EXPECT_EQ(jobs, c.second) << c.first;
    }
    for (const char* refused : {"0", "-1", "65", "1000", "99999999999", "", "abc", "4x", " 4", "4 ", "+4", "4.0", "1e1",
                                "0x4", "\xef\xbc\x94" /* a fullwidth 4 */, "Auto", "AUTO", "auto ", "au", "autos"}) {
        int jobs = 7;
        EXPECT_FALSE(moviehost::ParseJobs(refused, jobs)) << refused;
        EXPECT_EQ(jobs, 7) << "left as it was: " << refused;
    }
}

// --jobs auto: the cores over a player's cost, fewer on a machine whose
// platform's check ran slowly, between one and the most.
TEST(Jobs, AutoFromTheCoresAndTheMachinesSpeed)
{
    const struct {
        unsigned cores;
        double speed;
        int jobs;
    } cases[] = {
        {1, 1, 1},   {2, 1, 1},   {3, 1, 2},  {4, 1, 2},   {15, 1, 10}, {16, 1, 10},
        {27, 1, 18},  // 27 / 1.5 is 18 exactly
        {15, 2, 5},  {15, 8, 1},  {4, 4, 1},  {0, 1, 1},   {512, 1, moviehost::kJobsMax},
        {15, 0.5, 10},  // faster than idle: no more than the cores hold
        {15, std::numeric_limits<double>::quiet_NaN(), 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(moviehost::JobsFor(c.cores, c.speed), c.jobs) << c.cores << " cores at " << c.speed;
}

moviehost::ScreenRect Rect(int left, int top, int right, int bottom)
{
    moviehost::ScreenRect r;
    r.left = left, r.top = top, r.right = right, r.bottom = bottom;
    return r;
}

// Whatever the desktop and the count, no slot covers another, and every
// slot lies within the desktop when one fits at all.
TEST(Slots, NeverOverlapNorPassTheEdge)
{
    const int w = 1030, h = 793;  // the frame under Wine 8's theme
    const struct {
        moviehost::ScreenRect area;
        int wanted, fit, slots;
    } cases[] = {
        {Rect(0, 0, 1280, 1024), 4, 1, 1},          // the tests' usual screen: one
        {Rect(0, 0, 2 * w, 2 * h), 4, 4, 4},        // exactly two by two
        {Rect(0, 0, 2 * w - 1, 2 * h), 4, 2, 2},    // a pixel short of a second column
        {Rect(0, 0, 2 * w, 2 * h - 1), 4, 2, 2},    // and of a second row
        {Rect(0, 0, 3840, 2160), 8, 6, 6},          // a 4K desktop holds six
        {Rect(0, 0, 3840, 2160), 2, 6, 2},          // and gives two when two are asked
        {Rect(0, 0, 800, 600), 3, 0, 1},            // none fits: one at the corner
        {Rect(100, 40, 100 + 2 * w, 40 + h), 2, 2, 2},  // a work area beside a taskbar
        {Rect(-1920, 0, 0, 1080), 1, 1, 1},         // a monitor left of the main one
    };
    for (const auto& c : cases) {
        const moviehost::SlotPlan plan = moviehost::PlanSlots(c.area, w, h, c.wanted);
        const std::string what = std::to_string(c.area.Width()) + "x" + std::to_string(c.area.Height()) + " at " +
                                 std::to_string(c.area.left) + "," + std::to_string(c.area.top) + ", " +
                                 std::to_string(c.wanted) + " wanted";
        EXPECT_EQ(plan.fit, c.fit) << what;
        ASSERT_EQ(plan.slots.size(), static_cast<size_t>(c.slots)) << what;
        EXPECT_EQ(plan.slots[0].left, c.area.left) << what << ": the first slot is the corner";
        EXPECT_EQ(plan.slots[0].top, c.area.top) << what;
        for (size_t a = 0; a < plan.slots.size(); ++a) {
            const moviehost::ScreenRect& r = plan.slots[a];
            EXPECT_EQ(r.Width(), w) << what;
            EXPECT_EQ(r.Height(), h) << what;
            if (plan.fit > 0)
                EXPECT_TRUE(r.left >= c.area.left && r.top >= c.area.top && r.right <= c.area.right &&
                            r.bottom <= c.area.bottom)
                    << what << ": slot " << a << " passes the edge";
            for (size_t b = a + 1; b < plan.slots.size(); ++b)
                EXPECT_FALSE(moviehost::Overlap(r, plan.slots[b])) << what << ": slots " << a << " and " << b;
        }
    }
    // side by side, then the next row
    const moviehost::SlotPlan four = moviehost::PlanSlots(Rect(0, 0, 2 * w, 2 * h), w, h, 4);
    EXPECT_EQ(four.slots[1].left, w);
    EXPECT_EQ(four.slots[1].top, 0);
    EXPECT_EQ(four.slots[2].left, 0);
    EXPECT_EQ(four.slots[2].top, h);
}

TEST(Slots, OverlapIsOfTheInsideOnly)
{
    const moviehost::ScreenRect a = Rect(0, 0, 10, 10);
    EXPECT_TRUE(moviehost::Overlap(a, Rect(9, 9, 20, 20))) << "one pixel in common";
    EXPECT_FALSE(moviehost::Overlap(a, Rect(10, 0, 20, 10))) << "edge to edge: right is excluded";
    EXPECT_FALSE(moviehost::Overlap(a, Rect(0, 10, 10, 20)));
    EXPECT_TRUE(moviehost::Overlap(a, Rect(2, 2, 3, 3))) << "one inside the other";
    EXPECT_TRUE(moviehost::Overlap(Rect(2, -5, 3, 15), a)) << "a cross";
}

// Outcomes come in the order their players finish; they are written in the
// order of the files, each as soon as every one before it is.
TEST(InTurn, WritesInTheOrderOfTheFiles)
{
    moviehost::InTurn<std::string> turn(4);
    std::vector<std::string> written;
    const auto take = [&]() {
        while (turn.Ready()) written.push_back(turn.Take());
    };
    turn.Put(2, "c");
    take();
    EXPECT_TRUE(written.empty()) << "the third waits for the first two";
    turn.Put(0, "a");
    take();
    EXPECT_THAT(written, ElementsAre("a"));
    EXPECT_EQ(turn.Next(), 1u);
    turn.Put(0, "a again");  // taken already
    turn.Put(2, "c again");  // held already: the first stands
    turn.Put(9, "none");     // no such file
    turn.Put(1, "b");
    take();
    EXPECT_THAT(written, ElementsAre("a", "b", "c"));
    EXPECT_FALSE(turn.Ready()) << "the fourth has not come";
    turn.Put(3, "d");
    take();
    EXPECT_THAT(written, ElementsAre("a", "b", "c", "d"));
    EXPECT_EQ(turn.Next(), 4u);
    EXPECT_FALSE(turn.Ready());
}

}  // namespace
