// moviehost report against lines from anywhere: figures no check can have
// measured, sheets that are not a PNG or lie elsewhere, the exit status of
// every mix of verdicts and unread lines, and the work growing with the rows
// as they do, not with their square.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Figures.h"
#include "Quote.h"
#include "Report.h"
#include "ReportMerge.h"
#include "Sheets.h"

using namespace moviehost;

namespace {

TEST(MoviehostReportInputTest, EveryFigureIsShownShortAndSane)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        FigureKind kind;
        const char* shown;
    } cases[] = {
        {2.25, FigureKind::kSeconds, "2.25 s"},
        {-0.0, FigureKind::kSeconds, "0.00 s"},
        {-0.001, FigureKind::kSeconds, "0.00 s"},
        {-5, FigureKind::kSeconds, "-5.00 s"},
        {1e300, FigureKind::kSeconds, "1e+300 s"},
        {nan, FigureKind::kSeconds, "?"},
        {inf, FigureKind::kSecondsBare, "?"},
        {12.5, FigureKind::kSecondsBare, "12.50"},
        {0.385, FigureKind::kPercent, "39%"},
        {0.985, FigureKind::kPercent, "99%"},
        {-0.0, FigureKind::kPercent, "0%"},
        {1e300, FigureKind::kPercent, "1e+302%"},
        {-inf, FigureKind::kPercent, "?"},
        {1920, FigureKind::kWhole, "1920"},
        {-0.4, FigureKind::kWhole, "0"},
        {2147746328.0, FigureKind::kStatus, "0x80040218"},
        {-2147220992.0, FigureKind::kStatus, "0x80040200"},
        {-1e308, FigureKind::kPercent, "?"},  // a share whose percentage is past a double
        {1e300, FigureKind::kStatus, "1e+300"},
        {0.5, FigureKind::kStatus, "0.5"},
        {3, FigureKind::kExitCode, "3"},
        {3221225477.0, FigureKind::kExitCode, "0xC0000005"},
        {-1e300, FigureKind::kExitCode, "-1e+300"},
    };
    for (const auto& c : cases) EXPECT_EQ(Figure(c.value, c.kind), c.shown) << c.value;

    // any double at all, by its bits: a few characters, and never "-0"
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        bits ^= bits << 13, bits ^= bits >> 7, bits ^= bits << 17;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        for (FigureKind kind : {FigureKind::kSeconds, FigureKind::kSecondsBare, FigureKind::kPercent, FigureKind::kWhole,
                                FigureKind::kStatus, FigureKind::kExitCode}) {
            const std::string shown = Figure(value, kind);
            EXPECT_LE(shown.size(), 24u) << value << ": " << shown;
            const bool negativeZero = !shown.empty() && shown[0] == '-' && shown.find_first_of("123456789") == std::string::npos;
            EXPECT_FALSE(negativeZero) << value << ": " << shown;
        }
    }
    // the percentage a caller takes as an int stays one
    EXPECT_EQ(Percent(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(Percent(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(Percent(nan), 0);
    EXPECT_EQ(Percent(0.985), 99);
}

// A file's line as check writes it, with one figure's value replaced.
std::string LineWith(const std::string& key, const std::string& value, const std::string& file = "movies\\intro.mp4")
{
    Judgement j;
    j.verdict = Verdict::kPlays;
    j.hasLength = j.hasEnd = j.hasCoverage = true;
    j.length = 4;
    j.end = 4.05;
    j.coverage = 1;
    std::string line = JsonLine(file, j, "");
    const size_t at = line.find("\"" + key + "\":") + key.size() + 3;
    line.replace(at, line.find(',', at) - at, value);
    return line;
}

TEST(MoviehostReportInputTest, FiguresNoCheckCanHaveMeasuredAreRefusedAndNamed)
{
    const struct {
        const char* key;
        const char* value;
        const char* why;  // what the note says, after the file and line
    } refused[] = {
        {"coverage", "1e300", "coverage 1e+300 is not a share from 0 to 1"},
        {"coverage", "1.5", "coverage 1.5 is not a share from 0 to 1"},
        {"coverage", "-0.25", "coverage -0.25 is not a share from 0 to 1"},
        {"length_s", "-5", "length_s -5 is not a time a check measures"},
        {"end_s", "-0.5", "end_s -0.5 is not a time a check measures"},
        {"length_s", "1e300", "length_s 1e+300 s is longer than any movie the module can play"},
        {"end_s", "1e300", "end_s 1e+300 s is longer than any movie the module can play"},
        {"length_s", "1e400", ""},  // past a double: refused, as not JSON or as no number
        {"coverage", "\"1\"", "a figure that is not a number"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(std::string(r.key) + " " + r.value);
        ReportMerger merger;
        merger.Add("shard\\run.jsonl", LineWith("length_s", "4.000") + LineWith(r.key, r.value));
        EXPECT_EQ(merger.Rows().size(), 1u);
        ASSERT_EQ(merger.Unread(), 1u);
        const std::string note = merger.Notes()[0];
        EXPECT_EQ(note.rfind("shard\\run.jsonl line 2: ", 0), 0u) << note;
        if (*r.why) EXPECT_EQ(note.substr(note.find(": ") + 2), r.why);
        EXPECT_EQ(merger.ExitStatus(), 1);
    }

    // what a check can have measured is read, and shown sanely: -0 is 0
    const std::string kept[][2] = {{"length_s", "-0"}, {"end_s", "0"}, {"coverage", "0"}, {"coverage", "1"},
                                   {"length_s", "86400000"}, {"end_s", "null"}};
    std::string lines;
    for (const auto& k : kept) lines += LineWith(k[0], k[1], "movies\\" + k[0] + "-" + k[1] + ".mp4");
    ReportMerger merger;
    merger.Add("run.jsonl", lines);
    EXPECT_EQ(merger.Unread(), 0u) << merger.Notes()[0];
    std::vector<ReportRow> rows;
    for (const MergedRow& m : merger.Rows()) rows.push_back(m.row);
    const std::string page = ReportPage(rows, merger.Notes());
    EXPECT_EQ(page.find("-0.00"), std::string::npos);
    EXPECT_EQ(page.find("2147483648"), std::string::npos);
    EXPECT_NE(page.find(">0.00 s<"), std::string::npos);
    EXPECT_NE(page.find(">86400000.00 s<"), std::string::npos);
}

TEST(MoviehostReportInputTest, ASheetIsTakenByItsOwnNameOnly)
{
    const struct {
        const char* sheet;
        const char* name;  // empty: not taken
    } cases[] = {
        {"D:\\runner\\report\\intro.mp4-3f2a9c1b.png", "intro.mp4-3f2a9c1b.png"},
        {"/home/ci/report/sheet.PNG", "sheet.PNG"},
        {"sheet.png", "sheet.png"},
        {"../../../etc/passwd", ""},
        {"C:\\Users\\me\\Documents\\secret.txt", ""},
        {"index.html", ""},
        {"C:x.png", ""},             // a drive's current folder
        {"sheet.png:hidden.png", ""},  // another file's stream
        {"D:\\report\\CON.png", ""},
        {"nul.png", ""},
        {"com1.png", ""},
        {"LPT9.PNG", ""},
        {"sheet.png.", ""},
        {"sheet.png ", ""},
        {"D:\\report\\", ""},
        {"", ""},
        {"bell\x07.png", ""},
        {"console.png", "console.png"},  // a device's name only when it is the whole stem
    };
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(SheetName(c.sheet, why), c.name) << c.sheet;
        EXPECT_EQ(why.empty(), *c.name != 0) << c.sheet << ": " << why;
    }
    EXPECT_EQ(SheetSources("C:\\ci\\shard1\\check.jsonl", {"D:\\sheets", "E:\\more\\", ""}, "x.png"),
              (std::vector<std::string>{"C:\\ci\\shard1\\x.png", "D:\\sheets\\x.png", "E:\\more\\x.png"}));
    EXPECT_EQ(SheetSources("check.jsonl", {}, "x.png"), std::vector<std::string>{"x.png"});
    EXPECT_EQ(SheetSources("out/check.jsonl", {}, "x.png"), std::vector<std::string>{"out/x.png"});
}

TEST(MoviehostReportInputTest, OnlyTheBytesOfAPngAreASheet)
{
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::string header = std::string("\0\0\0\x0dIHDR", 8) + std::string(13, '\1') + "CRC!";
    EXPECT_TRUE(IsPng(signature + header));
    EXPECT_TRUE(IsPng(signature + header + "IDAT and the rest"));
    EXPECT_FALSE(IsPng(""));
    EXPECT_FALSE(IsPng("root:x:0:0:root:/root:/bin/bash\n"));
    EXPECT_FALSE(IsPng(signature));
    EXPECT_FALSE(IsPng(signature + std::string("\0\0\0\x0dtEXt", 8) + std::string(17, '\1')));
    EXPECT_FALSE(IsPng("<html>" + signature + header));
    EXPECT_FALSE(IsPng(signature + header.substr(0, 20)));  // cut off inside its header
}

std::string LineOf(const std::string& file, Verdict verdict)
{
    Judgement j;
    j.verdict = verdict;
    const ReasonCode code = verdict == Verdict::kPartial     ? ReasonCode::kRotationIgnored
                            : verdict == Verdict::kNotJudged ? ReasonCode::kMachineDroppedFrames
                                                             : ReasonCode::kNoFile;
    if (verdict != Verdict::kPlays) j.reasons = {{code, {}, {90}}};
    return JsonLine(file, j, "");
}

TEST(MoviehostReportInputTest, TheExitStatusCountsUnreadLinesWhateverTheFilesVerdicts)
{
    const struct {
        std::vector<Verdict> files;
        int unreadLines;
        bool unreadableFile;
        int status;
    } cases[] = {
        {{Verdict::kPlays, Verdict::kPlays}, 0, false, 0},
        {{Verdict::kPlays}, 1, false, 1},
        {{Verdict::kPlays}, 0, true, 1},
        {{Verdict::kPartial}, 0, false, 1},
        {{Verdict::kPartial}, 2, false, 1},
        {{Verdict::kDoesNotPlay}, 0, false, 1},
        {{Verdict::kDoesNotPlay}, 1, false, 1},
        {{Verdict::kDoesNotPlay, Verdict::kPlays}, 3, true, 1},
        {{}, 0, false, 1},  // a merge of nothing is no report
        {{}, 2, false, 1},
        {{}, 0, true, 1},
        // a file not judged: the machine's status where the rest is read and plays
        {{Verdict::kNotJudged}, 0, false, kExitNotJudged},
        {{Verdict::kPlays, Verdict::kNotJudged}, 0, false, kExitNotJudged},
        {{Verdict::kNotJudged, Verdict::kPartial}, 0, false, 1},
        {{Verdict::kDoesNotPlay, Verdict::kNotJudged}, 0, false, 1},
        {{Verdict::kNotJudged}, 1, false, 1},
        {{Verdict::kNotJudged}, 0, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files.size()) + " files, " + std::to_string(c.unreadLines) + " lines unread");
        std::string text = "{\"schema\":2,\"kind\":\"platform\",\"passed\":true,\"reasons\":[],\"codes\":[],\"params\":[]}\n";
        for (size_t i = 0; i < c.files.size(); ++i) {
            text += LineOf("movies\\" + std::to_string(i) + ".mp4", c.files[i]);
            // the unread lines among the files, after one that does not play too
            if (static_cast<int>(i) < c.unreadLines) text += "{\"schema\":2,\"kind\":\"file\",\"file\":\"cut\n";
        }
        for (int i = static_cast<int>(c.files.size()); i < c.unreadLines; ++i) text += "not json\n";
        ReportMerger merger;
        merger.Add("run.jsonl", text);
        if (c.unreadableFile) merger.Unreadable("gone.jsonl", "the file does not exist");
        EXPECT_EQ(merger.Rows().size(), c.files.size());
        EXPECT_EQ(merger.Unread(), static_cast<size_t>(c.unreadLines));
        EXPECT_EQ(merger.ExitStatus(), c.status);
        const std::vector<std::string> notes = merger.Notes();
        const std::string count = std::to_string(c.unreadLines) + (c.unreadLines == 1 ? " line was not read" : " lines were not read");
        bool counted = false;
        for (const std::string& note : notes) counted = counted || note.rfind(count, 0) == 0;
        EXPECT_EQ(counted, c.unreadLines > 0);
        bool nothing = false;
        for (const std::string& note : notes) nothing = nothing || note == "no line of a file was read: this report holds no file";
        EXPECT_EQ(nothing, c.files.empty());
    }
}

// The processor time of merging `rows` distinct files' lines, and of making
// their page, each the least of two tries.
struct Times {
    double merge = 1e9, page = 1e9;
};
Times MergeSeconds(size_t rows)
{
    // names of one length, alike but for their last digits, as a game's
    // folders make them: telling two apart takes their whole length
    const std::string folder = "C:\\Games\\" + std::string(200, 'g') + "\\movies\\";
    std::string text;
    for (size_t i = 0; i < rows; ++i) {
        char number[16];
        std::snprintf(number, sizeof number, "%06u", static_cast<unsigned>(i));
        text += LineOf(folder + "cutscene_" + number + ".mp4", i % 3 ? Verdict::kPlays : Verdict::kPartial);
    }
    Times best;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::clock_t start = std::clock();
        ReportMerger merger;
        merger.Add("run.jsonl", text);
        const std::clock_t merged = std::clock();
        std::vector<ReportRow> page;
        for (const MergedRow& m : merger.Rows()) page.push_back(m.row);
        const std::string html = ReportPage(page, merger.Notes());
        const std::clock_t end = std::clock();
        EXPECT_EQ(merger.Rows().size(), rows);
        EXPECT_GT(html.size(), rows * 100);
        best.merge = std::min(best.merge, static_cast<double>(merged - start) / CLOCKS_PER_SEC);
        best.page = std::min(best.page, static_cast<double>(end - merged) / CLOCKS_PER_SEC);
    }
    return best;
}

// Sixteen times the rows take about sixteen times as long (a little more:
// the sort of the page's rows, caches); work that grows with their square
// would take up to 256 times (a search of the rows seen for each line, as
// the merge once made, took 124 times here). A ratio of
// two sizes measured on the same machine, so that its speed does not matter;
// processor time, so that other programs' load matters little.
TEST(MoviehostReportInputTest, SixteenTimesTheRowsTakeAboutSixteenTimesAsLong)
{
    const Times small = MergeSeconds(500), large = MergeSeconds(8000);
    EXPECT_LT(large.merge / small.merge, 32.0) << "merging 500 rows: " << small.merge << " s, 8,000: " << large.merge << " s";
    EXPECT_LT(large.page / small.page, 32.0) << "the page of 500 rows: " << small.page << " s, 8,000: " << large.page << " s";
}

// The text of the element that starts after `start`, as a browser shows it:
// its entities read, and no markup inside it.
std::string Shown(const std::string& page, const std::string& start)
{
    const size_t from = page.find(start);
    if (from == std::string::npos) return "(no " + start + ")";
    const size_t begin = from + start.size(), end = page.find('<', begin);
    const std::string html = page.substr(begin, end - begin);
    std::string text;
    const std::pair<const char*, char> entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    for (size_t i = 0; i < html.size();) {
        bool entity = false;
        for (const auto& e : entities)
            if (html.compare(i, std::strlen(e.first), e.first) == 0) {
                text += e.second;
                i += std::strlen(e.first);
                entity = true;
                break;
            }
        if (!entity) {
            if (html[i] == '&') return "(a stray & in " + html + ")";
            text += html[i++];
        }
    }
    return text;
}

TEST(MoviehostReportInputTest, ThePageGivesEachRowsCommandForBothShells)
{
    const std::string hostile = "movies\\a$(touch INJECTED)'b\" <i> &amp; x.avi";
    Judgement turned;
    turned.verdict = Verdict::kPartial;
    turned.reasons = {{ReasonCode::kRotationIgnored, {}, {90}}};
    Judgement cut = turned;
    cut.reasons = {{ReasonCode::kCutInsideDataNoIndex, {}, {}}};
    const std::string page = ReportPage({{hostile, turned, ""}, {"movies\\cut.mp4", cut, ""}});
    // what a browser shows in each labelled code element is the command
    const std::vector<std::string> args = FixArguments(hostile);
    EXPECT_EQ(Shown(page, "sh: <code class=\"sh long\">"), ShCommand(args));
    EXPECT_EQ(Shown(page, "PowerShell: <code class=\"powershell long\">"), PowerShellCommand(args));
    // one command a row that a command mends, none for the file cut off
    EXPECT_EQ(page.find("<code class=\"sh long\">", page.find("<code class=\"sh long\">") + 1), std::string::npos);
    EXPECT_EQ(page.find("cut-reencoded.mp4"), std::string::npos);
}

}  // namespace
