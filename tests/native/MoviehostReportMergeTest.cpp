// moviehost report: the JSON lines of several runs joined into the page one
// run over all the files gives; files checked twice, lines that are not a
// file's, text as Windows tools write it.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Report.h"
#include "ReportMerge.h"
#include "Writer.h"

using namespace moviehost;

namespace {

// A negative length, end or coverage stands for a figure that was not measured: its has flag goes
// false while the negative number itself stays in the field. Zero counts as measured. So -1, -1,
// -1 gives a judgement with none of the three figures.
Judgement Make(Verdict verdict, std::vector<Reason> reasons, std::vector<Reason> notes, double length, double end,
               double coverage)
{
    Judgement j;
    j.verdict = verdict;
    j.reasons = std::move(reasons);
    j.notes = std::move(notes);
    j.hasLength = length >= 0;
    j.length = length;
    j.hasEnd = end >= 0;
    j.end = end;
    j.hasCoverage = coverage >= 0;
    j.coverage = coverage;
    return j;
}

// A run's files: every verdict, text and number parameters, notes, figures
// missing, a name outside ASCII.
std::vector<ReportRow> RunRows()
{
    // The tests below pick rows by index, so the order is part of the fixture: 0 is a file that
    // plays, 1 carries the rotation reason alone, 2 is the missing file and 4 has the name outside
    // ASCII. Add new rows at the end, and adjust the verdict counts in the first test.
    return {
        {"movies\\intro.mp4", Make(Verdict::kPlays, {}, {{ReasonCode::kNoSoundDevice, {}, {}}}, 4, 4.25, 1), "intro.mp4-1.png"},
        {"movies\\turned.mp4", Make(Verdict::kPartial, {{ReasonCode::kRotationIgnored, {}, {90}}}, {}, 2, 2.5, 1), "t.png"},
        {"movies\\missing.avi", Make(Verdict::kDoesNotPlay, {{ReasonCode::kNoFile, {}, {}}}, {}, -1, -1, -1), ""},
        {"movies\\two.mp4",
         Make(Verdict::kPartial, {{ReasonCode::kSecondRenderer, {"'Video Renderer'"}, {}}, {ReasonCode::kEndsEarly, {}, {1.5, 4}}},
              {{ReasonCode::kStartsLate, {}, {5}}}, 4, 1.5, 0.5),
         "two.png"},
        {"movies\\caf\xC3\xA9.mp4", Make(Verdict::kPlays, {}, {}, 3, 3.125, 1), "cafe.png"},
        {"movies\\old.mpg", Make(Verdict::kDoesNotPlay, {{ReasonCode::kNoDecoder, {"8.0"}, {static_cast<double>(0x80040218u)}}}, {}, -1, -1, -1), ""},
        // figures with more digits than the JSON lines keep
        {"movies\\third.mp4", Make(Verdict::kPartial, {{ReasonCode::kCoverage, {}, {1.0 / 3.0}}}, {}, 10.0 / 3.0, 3.3349999999, 1.0 / 3.0), "third.png"},
        {"movies\\big.mp4", Make(Verdict::kPartial, {{ReasonCode::kCoverageLargerThanWindow, {}, {0.375, 1920, 1080, 1024, 768}}}, {}, 2, 2.25, 0.375), "big.png"},
        {"movies\\busy.mp4", Make(Verdict::kNotJudged, {{ReasonCode::kMachineDroppedFrames, {}, {212, 250}}}, {}, 10, 10.5, 1), "busy.png"},
    };
}

// The text ends in a newline, which callers rely on to join lines and which some strip with
// pop_back. A row without a sheet still gets the folder, "Z:\shard\", as its sheet; Merged cuts
// that back to an empty name.
std::string Line(const ReportRow& row) { return JsonLine(row.file, row.judgement, "Z:\\shard\\" + row.sheetFile); }

// Turns merged rows back into rows ReportPage takes, with the sheet reduced to its bare file name
// so that pages from different folders can be compared.
std::vector<ReportRow> Merged(const ReportMerger& merger)
{
    std::vector<ReportRow> rows;
    for (const MergedRow& m : merger.Rows()) {
        ReportRow row = m.row;
        // With no backslash in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the
        // whole string is kept. A path that ends in a backslash gives an empty name.
        row.sheetFile = m.sheet.empty() ? "" : m.sheet.substr(m.sheet.find_last_of('\\') + 1);
        rows.push_back(row);
    }
    return rows;
}

TEST(MoviehostReportMergeTest, ThreeShardsGiveTheReportOfOneRun)
{
    const std::vector<ReportRow> run = RunRows();
    const std::string platform = PlatformJsonLine(true, {});
    // one run over every file, and three over every third, in another order
    std::string all = platform, shards[3] = {platform, platform, platform};
    for (size_t i = 0; i < run.size(); ++i) {
        all += Line(run[i]);
        // The index (i * 2) % 3 runs 0, 2, 1, 0, 2, 1 and so on. Each line goes in front of what
        // the shard already has, so shard 0 reads rows 6, 3, 0 and then its platform line: neither
        // the order of the rows nor the place of the platform line may matter.
        shards[(i * 2) % 3] = Line(run[i]) + shards[(i * 2) % 3];
    }
    ReportMerger one, three;
    one.Add("all.jsonl", all);
    for (int k = 0; k < 3; ++k) three.Add("shard" + std::to_string(k) + ".jsonl", shards[k]);
    EXPECT_EQ(three.Rows().size(), run.size());
    // The platform lines, one in "all" and one in each shard, are neither rows nor unread lines,
    // and no file is in two shards, so both counters have to stay at zero.
    EXPECT_EQ(three.Replaced() + three.Unread(), 0u);
    EXPECT_TRUE(three.Notes().empty());

    // the same rows, the same counts, the same page; and the page the run
    // wrote itself, through the writer from the rows it wrote its lines from
    std::string page;
    // The writer hands its text over in pieces through the callback, which holds page by
    // reference; page is declared first so that it outlives the writer.
    const std::unique_ptr<Writer> html = MakeHtmlWriter([&page](const std::string& text) { page += text; });
    for (const ReportRow& r : run) {
        FileRow row = RowOf(r.file, r.judgement);
        // RowOf is given only the name and the judgement, so the sheet has to be set by hand
        // before the row is written.
        row.sheetFile = r.sheetFile;
        html->File(row);
    }
    html->Summary(RunSummary());
    // The merged rows went through JSON, which keeps ten significant digits, while the page above
    // started from the full figures. 3.3349999999 comes back as 3.335, right at a rounding edge,
    // so the two pages agree only if the page treats both forms alike.
    EXPECT_EQ(ReportPage(Merged(one)), page);
    EXPECT_EQ(ReportPage(Merged(three)), page);
    // nothing was lost on the way: these figures survive the JSON's rounding
    EXPECT_EQ(page, ReportPage(run));
    // The nine rows split into two that do not play (missing, old), four partial (turned, two,
    // third, big), one not judged (busy) and two that play.
    EXPECT_NE(page.find(">2 do not play<"), std::string::npos);
    EXPECT_NE(page.find(">4 partial<"), std::string::npos);
    EXPECT_NE(page.find(">1 not judged<"), std::string::npos);
    EXPECT_NE(page.find("<tbody class=\"not-judged\">"), std::string::npos);
    EXPECT_NE(page.find("&#39;Video Renderer&#39;"), std::string::npos);
}

TEST(MoviehostReportMergeTest, AFileCheckedTwiceKeepsTheLaterLineAndTheReportSaysSo)
{
    const ReportRow before{"Movies\\Intro.MP4", Make(Verdict::kPartial, {{ReasonCode::kRotationIgnored, {}, {90}}}, {}, 2, 2, 1), ""};
    // The same file as "before" in other letter case and with the other slash; the merger has to
    // see one file in both spellings.
    const ReportRow after{"movies/intro.mp4", Make(Verdict::kPlays, {}, {}, 2, 2, 1), ""};
    ReportMerger merger;
    merger.Add("monday.jsonl", Line(before) + Line(RunRows()[2]));
    merger.Add("tuesday.jsonl", "\n" + Line(after));
    ASSERT_EQ(merger.Rows().size(), 2u);
    // The later line takes over the place of the earlier one, index 0, ahead of the missing file
    // that was read before it, and brings its own spelling of the name.
    EXPECT_EQ(merger.Rows()[0].row.file, "movies/intro.mp4");
    EXPECT_EQ(merger.Rows()[0].row.judgement.verdict, Verdict::kPlays);
    EXPECT_EQ(merger.Replaced(), 1u);
    const std::vector<std::string> notes = merger.Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0], "movies/intro.mp4: checked in monday.jsonl line 1 and again in tuesday.jsonl line 2; the later line stands");
    EXPECT_NE(ReportPage(Merged(merger), notes).find("<li>movies/intro.mp4: checked in monday.jsonl line 1"), std::string::npos);
}

TEST(MoviehostReportMergeTest, LinesThatAreNotAFilesAreCountedAndNamed)
{
    std::string good = Line(RunRows()[0]);
    // The newline is taken off because the loop that builds the text adds one to each entry; left
    // in, it would make an extra empty line and shift the line numbers.
    good.pop_back();
    std::string noVerdict = good;
    // The counts 17, 13 and 10 in these edits are the lengths of the pieces searched for. If the
    // JSON is ever written differently, find gives npos and replace throws, so the test cannot
    // pass on an unedited line.
    noVerdict.replace(noVerdict.find("\"verdict\":\"plays\""), 17, "\"verdict\":\"fine\"");
    std::string mismatched = Line(RunRows()[1]);
    // Two codes now stand against a single entry of params.
    mismatched.replace(mismatched.find("\"codes\":[409]"), 13, "\"codes\":[409,501]");
    mismatched.pop_back();
    std::string newer = good;
    newer.replace(newer.find("\"schema\":2"), 10, "\"schema\":3");
    // The position in this table is the line number in the file: entry i is expected in the notes
    // as line i + 1.
    const struct {
        std::string line;
        const char* why;
    } bad[] = {
        {"{", "not JSON"},
        {good.substr(0, good.size() / 2), "not JSON"},  // a run cut off mid-line
        {"[1,2]", "not a JSON object"},
        {"\"text\"", "not a JSON object"},
        {"{\"schema\":2,\"kind\":\"list\"}", "an object of kind 'list', not a file's"},
        {"{\"kind\":\"file\",\"file\":\"a.mp4\"}", "no schema"},
        {newer, "schema 3, which this moviehost does not read"},
        {noVerdict, "no verdict"},
        {mismatched, "its codes and params do not match"},
        {"{\"schema\":2,\"kind\":\"file\",\"file\":\"caf\xE9.mp4\",\"verdict\":\"plays\"}", "not JSON"},  // not UTF-8
        {"moviehost: cannot use the game folder C:\\Game: it does not exist", "not JSON"},
    };
    std::string text;
    for (const auto& b : bad) text += b.line + "\n";
    text += good + "\n";  // a good line after them is still read
    ReportMerger merger;
    merger.Add("run.jsonl", text);
    ASSERT_EQ(merger.Rows().size(), 1u);
    EXPECT_EQ(merger.Rows()[0].where, "run.jsonl line 12");
    EXPECT_EQ(merger.Unread(), sizeof bad / sizeof bad[0]);
    const std::vector<std::string> notes = merger.Notes();
    // One note for each bad line, in file order, and a last one with their total, so 12 notes for
    // 11 lines.
    ASSERT_EQ(notes.size(), sizeof bad / sizeof bad[0] + 1);
    for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i)
        EXPECT_EQ(notes[i], "run.jsonl line " + std::to_string(i + 1) + ": " + bad[i].why);
    EXPECT_EQ(notes.back(), "11 lines were not read: the files of those lines are missing from this report");

    ReportMerger files;
    files.Unreadable("gone.jsonl", "the file does not exist");
    // and with nothing read, the page says so
    EXPECT_EQ(files.Notes(), (std::vector<std::string>{"gone.jsonl: the file does not exist",
                                                       "no line of a file was read: this report holds no file"}));
}

TEST(MoviehostReportMergeTest, TextAsWindowsToolsWriteIt)
{
    const std::string line = Line(RunRows()[4]);  // café.mp4
    std::string crlf = line;
    // Inserted before the final newline, so that the line ends in "\r\n".
    crlf.insert(crlf.size() - 1, "\r");
    // UTF-16 with its byte-order mark, as Windows PowerShell's > writes it
    std::string utf16 = "\xFF\xFE";
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        unsigned code = c;
        // Decodes the two-byte form by hand: 0xC3 0xA9 gives 0xC0 | (0xA9 & 0x3F) = 0xC0 | 0x29 =
        // 0xE9, the code point of é. The extra ++i steps over the second byte.
        if (c == 0xC3) code = 0xC0 | (static_cast<unsigned char>(line[i + 1]) & 0x3F), ++i;  // é, the only one here
        // Low byte first, to agree with the FF FE mark: é becomes E9 00.
        utf16 += static_cast<char>(code & 0xFF);
        utf16 += static_cast<char>(code >> 8);
        ++i;
    }
    for (const std::string& text : {crlf, "\xEF\xBB\xBF" + line, utf16}) {
        ReportMerger merger;
        merger.Add("a.jsonl", text);
        // The message is evaluated only when the assertion fails; on success Notes() may be empty
        // and [0] would be out of range.
        ASSERT_EQ(merger.Rows().size(), 1u) << merger.Notes()[0];
        EXPECT_EQ(merger.Rows()[0].row.file, "movies\\caf\xC3\xA9.mp4");
        EXPECT_EQ(merger.Unread(), 0u);
    }
}

TEST(MoviehostReportMergeTest, TheSheetBesideItsJsonFile)
{
    // The folder comes from the JSON file and only the file name from the sheet's path, so a
    // report copied from another machine finds its pictures next to the lines. Both kinds of slash
    // separate folders, and a JSON file named without a folder gives a bare name.
    EXPECT_EQ(SheetBeside("C:\\ci\\shard1\\check.jsonl", "D:\\runner\\report\\intro.mp4-1a2b3c4d.png"),
              "C:\\ci\\shard1\\intro.mp4-1a2b3c4d.png");
    EXPECT_EQ(SheetBeside("check.jsonl", "report/intro.png"), "intro.png");
    EXPECT_EQ(SheetBeside("out/check.jsonl", "intro.png"), "out/intro.png");
}

}  // namespace
