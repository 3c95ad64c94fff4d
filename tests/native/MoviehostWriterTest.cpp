// The writers of check and report: each told the platform, the files in
// their order and the summary, and each writing only what its rows say; the
// JUnit XML and the CSV with their quoting. (Python's junitparser and csv read
// them back in the Windows tests, from a real run.)
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Writer.h"

using namespace moviehost;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

Judgement With(Verdict verdict, std::vector<Reason> reasons, std::vector<Reason> notes = {})
{
    Judgement j;
    j.verdict = verdict;
    j.reasons = std::move(reasons);
    j.notes = std::move(notes);
    return j;
}

std::vector<FileRow> Rows()
{
    FileRow plays = RowOf("movies\\intro.mp4", With(Verdict::kPlays, {}, {{ReasonCode::kNoSoundDevice, {}, {}}}));
    plays.judgement.hasLength = plays.judgement.hasEnd = plays.judgement.hasCoverage = true;
    plays.judgement.length = 4;
    plays.judgement.end = 4.05;
    plays.judgement.coverage = 1;
    FileRow partial = RowOf("movies\\a, \"quoted\"\n<name>.mp4",
                            With(Verdict::kPartial, {{ReasonCode::kRotationIgnored, {}, {90}}, {ReasonCode::kSpillsOut, {}, {}}}));
    FileRow missing = RowOf("gone.avi", With(Verdict::kDoesNotPlay, {{ReasonCode::kNoFile, {}, {}}}));
    FileRow busy = RowOf("busy.mp4", With(Verdict::kNotJudged, {{ReasonCode::kMachineDroppedFrames, {}, {212, 250}}}));
    return {plays, partial, missing, busy};
}

std::string Written(std::unique_ptr<Writer> (*make)(Sink), std::string& into)
{
    std::unique_ptr<Writer> w = make([&into](const std::string& text) { into += text; });
    w->Platform(With(Verdict::kPartial, {{ReasonCode::kPlatformIgnoresRectangle, {}, {}}}));
    for (const FileRow& row : Rows()) w->File(row);
    RunSummary s;
    s.given = 4;
    for (const FileRow& row : Rows()) s.tally.Add(row.judgement.verdict);
    w->Summary(s);
    return into;
}

// Every writer writes each file once, in the order given, and names its
// reasons by code; none writes before it is told.
TEST(MoviehostWriterTest, EachFormatWritesEveryFileInItsOrder)
{
    const struct {
        const char* format;
        std::unique_ptr<Writer> (*make)(Sink);
        std::vector<std::string> inOrder;  // what each file's part holds, in the order of the files
    } formats[] = {
        {"text", [](Sink s) { return MakeTextWriter(std::move(s), true); },
         {"platform:   ", "result:     plays", "result:     partial", "result:     does not play",
          "result:     not judged: this machine dropped 212 of 250 frames", "4 files:", ", 1 not judged\n"}},
        {"json lines", MakeJsonLinesWriter,
         {"\"kind\":\"platform\"", "intro.mp4", "\"codes\":[409,408]", "\"codes\":[104]",
          "\"verdict\":\"not judged\",\"reasons\":[\"this machine dropped 212 of 250 frames", "\"codes\":[801]"}},
        {"html", MakeHtmlWriter,
         {"<tbody class=\"does-not-play\">", "data-codes=\"104\"", "data-codes=\"409 408\"", "<tbody class=\"not-judged\">",
          "data-codes=\"801\"", "data-codes=\"\""}},
        {"junit", MakeJunitWriter, {"<testsuites", "intro.mp4", "quoted", "gone.avi", "busy.mp4", "</testsuites>"}},
        {"csv", MakeCsvWriter, {"file,verdict,codes", "intro.mp4", "quoted", "gone.avi", "busy.mp4,not judged,801,"}},
    };
    for (const auto& f : formats) {
        SCOPED_TRACE(f.format);
        std::string text;
        Written(f.make, text);
        size_t at = 0;
        for (const std::string& part : f.inOrder) {
            const size_t found = text.find(part, at);
            ASSERT_NE(found, std::string::npos) << "'" << part << "' after " << at << " in\n" << text;
            at = found + part.size();
        }
    }
}

TEST(MoviehostWriterTest, JunitFailsWhatDoesNotPlayWithItsReasonsAndCodes)
{
    std::string xml;
    Written(MakeJunitWriter, xml);
    EXPECT_THAT(xml, HasSubstr("<testsuites name=\"moviehost check\" tests=\"4\" failures=\"2\" errors=\"0\">"));
    EXPECT_THAT(xml, HasSubstr("<testsuite name=\"moviehost check\" tests=\"4\" failures=\"2\" errors=\"0\" skipped=\"1\">"));
    // a file not judged is neither passed nor failed: skipped, with its reasons
    const size_t busy = xml.find("name=\"busy.mp4\"");
    ASSERT_NE(busy, std::string::npos) << xml;
    const std::string busyCase = xml.substr(busy, xml.find("</testcase>", busy) - busy);
    EXPECT_THAT(busyCase, Not(HasSubstr("<failure")));
    EXPECT_THAT(busyCase, HasSubstr("<property name=\"verdict\" value=\"not judged\"/>"));
    EXPECT_THAT(busyCase, HasSubstr("<property name=\"code\" value=\"801\"/>"));
    const std::string dropped = Words({ReasonCode::kMachineDroppedFrames, {}, {212, 250}});
    EXPECT_THAT(busyCase, HasSubstr("<skipped type=\"not judged\" message=\"not judged: " + dropped + "\">" + dropped +
                                    "\n</skipped>"));
    // a file that plays: a case without a failure, its note's code a property
    const size_t intro = xml.find("name=\"movies\\intro.mp4\"");
    const size_t next = xml.find("</testcase>", intro);
    ASSERT_NE(intro, std::string::npos) << xml;
    const std::string introCase = xml.substr(intro, next - intro);
    EXPECT_THAT(introCase, Not(HasSubstr("<failure")));
    EXPECT_THAT(introCase, HasSubstr("<property name=\"warning_code\" value=\"903\"/>"));
    EXPECT_THAT(introCase, HasSubstr("<system-out>note: "));
    // the name escaped, the codes in the order of the reasons, the message its result
    EXPECT_THAT(xml, HasSubstr("name=\"movies\\a, &quot;quoted&quot;\n&lt;name&gt;.mp4\""));
    EXPECT_THAT(xml, HasSubstr("<property name=\"code\" value=\"409\"/>\n        <property name=\"code\" value=\"408\"/>"));
    EXPECT_THAT(xml, HasSubstr("<failure type=\"partial\" message=\"partial: " + Words({ReasonCode::kRotationIgnored, {}, {90}})));
    EXPECT_THAT(xml, HasSubstr("<failure type=\"does not play\" message=\"does not play: "));

    // characters XML cannot hold at all, and bytes that are no UTF-8
    std::string odd;
    std::unique_ptr<Writer> w = MakeJunitWriter([&odd](const std::string& text) { odd += text; });
    w->File(RowOf(std::string("a\x01\x1b\xff&.mp4"), With(Verdict::kPlays, {})));
    w->Summary(RunSummary());
    EXPECT_THAT(odd, HasSubstr("name=\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD&amp;.mp4\"")) << odd;
}

TEST(MoviehostWriterTest, CsvQuotesWhatWouldSplitAField)
{
    std::string csv;
    Written(MakeCsvWriter, csv);
    const std::string header = "file,verdict,codes,length,end,coverage,reasons\r\n";
    ASSERT_EQ(csv.compare(0, header.size(), header), 0) << csv;
    EXPECT_THAT(csv, HasSubstr("\r\nmovies\\intro.mp4,plays,,4,4.05,1,\r\n")) << "figures as the JSON lines give them";
    EXPECT_THAT(csv, HasSubstr("\r\n\"movies\\a, \"\"quoted\"\"\n<name>.mp4\",partial,409 408,,,,\"" +
                               Words({ReasonCode::kRotationIgnored, {}, {90}}) + "; "))
        << csv;
    EXPECT_THAT(csv, HasSubstr("\r\ngone.avi,does not play,104,,,," + Words({ReasonCode::kNoFile, {}, {}}) + "\r\n"));
    EXPECT_THAT(csv, HasSubstr("\r\nbusy.mp4,not judged,801,,,," + Words({ReasonCode::kMachineDroppedFrames, {}, {212, 250}}) +
                               "\r\n"));
}

// A merged line has no facts: the text shows the verdict and its reasons,
// and no line of what was seen.
TEST(MoviehostWriterTest, TextShowsWhatWasSeenOnlyWhenItWasSeen)
{
    FileRow row = RowOf("a.mp4", With(Verdict::kDoesNotPlay, {{ReasonCode::kPlayerCrashed, {}, {3221225477.0}}}));
    std::string text;
    std::unique_ptr<Writer> w = MakeTextWriter([&text](const std::string& t) { text += t; }, false);
    w->File(row);
    EXPECT_THAT(text, Not(HasSubstr("checked:")));
    row.hasSeen = true;
    row.seen.answered = false;
    w->File(row);
    EXPECT_THAT(text, HasSubstr("  checked:    in a player process of its own, which gave no answer\n"));
    RunSummary one;
    one.given = 1;
    w->Summary(one);
    EXPECT_THAT(text, Not(HasSubstr("1 files"))) << "one file has no summary line";

    std::string batch;
    std::unique_ptr<Writer> b = MakeTextWriter([&batch](const std::string& t) { batch += t; }, true);
    RunSummary s;
    s.given = 4;
    s.tally.failed = 2;
    s.died = 1;
    b->Summary(s);
    EXPECT_EQ(batch, "2 of 4 files checked: 0 play, 0 partial, 2 do not play (1 of them in a player that died or hung)\n");
}

// The rows of a run hold their numbers as the JSON lines give them back, so
// that a page written from them and one merged from the lines agree.
TEST(MoviehostWriterTest, ARowHoldsItsNumbersAsWritten)
{
    Judgement j = With(Verdict::kPartial, {{ReasonCode::kCoverage, {}, {1.0 / 3.0}}});
    j.hasCoverage = true;
    j.coverage = 2.0 / 3.0;
    const FileRow row = RowOf("a.mp4", j);
    const nlohmann::json line = nlohmann::json::parse(JsonLine("a.mp4", j, ""));
    EXPECT_EQ(row.judgement.reasons[0].numbers[0], line.at("params").at(0).at("numbers").at(0).get<double>());
    EXPECT_EQ(row.judgement.coverage, line.at("coverage").get<double>());
    EXPECT_NE(row.judgement.coverage, 2.0 / 3.0) << "ten digits, not seventeen";
}

}  // namespace
