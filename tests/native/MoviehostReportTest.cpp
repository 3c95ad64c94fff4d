// What moviehost check writes of a judgement: JSON lines, the HTML page, the
// lines for people and the batch's summary; valid UTF-8 whatever the names hold.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Judge.h"
#include "Report.h"
#include "Text.h"

using namespace moviehost;

namespace {

bool IsValidUtf8(const std::string& s) { return ValidUtf8(s) == s; }

Judgement Partial()
{
    Judgement j;
    j.verdict = Verdict::kPartial;
    j.reasons = {{ReasonCode::kCoverage, {}, {0.5}}, {ReasonCode::kEndsEarly, {}, {1.5, 4.0}}};
    j.notes = {{ReasonCode::kNoSoundDevice, {}, {}}};
    j.hasLength = true;
    j.length = 4.0;
    j.hasEnd = true;
    j.end = 1.5;
    j.hasCoverage = true;
    j.coverage = 0.5;
    return j;
}

TEST(MoviehostReportTest, JsonLineKeepsItsKeysAndAddsSchemaAndCodes)
{
    const std::string line = JsonLine("movies\\a.mp4", Partial(), "");
    EXPECT_EQ(line,
              "{\"schema\":2,\"kind\":\"file\",\"file\":\"movies\\\\a.mp4\",\"verdict\":\"partial\","
              "\"reasons\":[\"picture covers 50% of the 800x600 rectangle\","
              "\"ends at 1.50 s of its 4.00 s: the file may be cut off\"],\"codes\":[406,501],"
              "\"params\":[{\"texts\":[],\"numbers\":[0.5]},{\"texts\":[],\"numbers\":[1.5,4]}],"
              "\"length_s\":4.000,\"end_s\":1.500,\"coverage\":0.500,"
              "\"warnings\":[\"this machine has no sound device, so the sound was not rendered\"],"
              "\"warning_codes\":[903],\"warning_params\":[{\"texts\":[],\"numbers\":[]}],\"sheet\":null}\n");

    Judgement none;  // does not play, with nothing measured
    none.reasons = {{ReasonCode::kNoFile, {}, {}}};
    EXPECT_NE(JsonLine("x", none, "s.png").find("\"codes\":[104],\"params\":[{\"texts\":[],\"numbers\":[]}],"
                                                "\"length_s\":null,\"end_s\":null,\"coverage\":null"),
              std::string::npos);
    Judgement named;  // a text parameter as given, a number that is no number as null
    named.reasons = {{ReasonCode::kSecondRenderer, {"'R\"1'"}, {std::nan("")}}};
    EXPECT_NE(JsonLine("x", named, "").find("\"params\":[{\"texts\":[\"'R\\\"1'\"],\"numbers\":[null]}]"),
              std::string::npos);

    const std::string platform = PlatformJsonLine(false, {{ReasonCode::kSpillsOut, {}, {}}});
    EXPECT_EQ(platform.rfind("{\"schema\":2,\"kind\":\"platform\",\"passed\":false,\"reasons\":[\"the picture spills", 0), 0u);
    EXPECT_NE(platform.find("\"codes\":[408],\"params\":[{\"texts\":[],\"numbers\":[]}]}\n"), std::string::npos);
}

// Names from anyone: stray bytes of a code page, surrogates, overlong forms,
// code points past U+10FFFF and control characters.
TEST(MoviehostReportTest, OutputIsValidUtf8WhateverTheInputHolds)
{
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"plain", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"a byte of code page 1252", "caf\xE9.mp4", "caf\xEF\xBF\xBD.mp4"},
        {"a lead byte at the end", "a\xE6", "a\xEF\xBF\xBD"},
        {"a surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong '/'", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"four bytes, valid", "\xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"},
        {"a C1 control character", "\xC2\x85", "\xC2\x85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ValidUtf8(c.in), c.out);
        Judgement j;
        j.reasons = {{ReasonCode::kOtherRendererToo, {c.in}, {}}};
        ReportRow row{c.in, j, ""};
        EXPECT_TRUE(IsValidUtf8(JsonLine(c.in, j, c.in)));
        EXPECT_TRUE(IsValidUtf8(ReportPage({row}, false)));
        EXPECT_TRUE(IsValidUtf8(Words(j.reasons[0])));
    }
    EXPECT_EQ(JsonString(std::string("a\0b\x1f\"\\", 6)), "\"a\\u0000b\\u001f\\\"\\\\\"");
}

TEST(MoviehostReportTest, HtmlEscapesNamesAndReasons)
{
    EXPECT_EQ(Html("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    Judgement j;
    j.verdict = Verdict::kPartial;
    j.reasons = {{ReasonCode::kVideoToOtherRenderer, {"'R&D <renderer>'"}, {}}};
    const std::string page = ReportPage({{"movies\\Tom & Jerry's <\"best\">.mp4", j, "sheet.png"}}, false);
    EXPECT_NE(page.find("<div class=\"name\">Tom &amp; Jerry&#39;s &lt;&quot;best&quot;&gt;.mp4</div>"),
              std::string::npos);
    EXPECT_NE(page.find("another renderer (&#39;R&amp;D &lt;renderer&gt;&#39;)"), std::string::npos);
    EXPECT_EQ(page.find("Tom & Jerry"), std::string::npos);
    EXPECT_EQ(page.find("<renderer>"), std::string::npos);
    EXPECT_NE(page.find("class=\"verdict partial\""), std::string::npos);
    EXPECT_NE(page.find("0 of 1 files play"), std::string::npos);
}

TEST(MoviehostReportTest, ReasonsQuoteShortExcerptsCutAtCharacters)
{
    std::string path = "C:\\";
    for (int i = 0; i < 300; ++i) path += "\xC3\xA9";  // é, two bytes each
    path += "\\end.mp4";
    Facts f;
    f.path.wideLength = 400;
    f.path.ansiCutAsUtf8 = path;
    const Judgement j = Judge(f);
    ASSERT_EQ(j.reasons.size(), 1u);
    const std::string words = Words(j.reasons[0]);
    EXPECT_TRUE(IsValidUtf8(words));
    EXPECT_LT(words.size(), 400u) << words;
    EXPECT_NE(words.find("C:\\\xC3\xA9"), std::string::npos);
    EXPECT_NE(words.find("...\xC3\xA9"), std::string::npos);
    EXPECT_NE(words.find("\\end.mp4\""), std::string::npos);

    EXPECT_EQ(Excerpt("short", 120), "short");
    const std::string cut = Excerpt(std::string(200, 'a') + "tail", 20);
    EXPECT_EQ(cut, "aaaaa...aaaaaaaatail");
}

TEST(MoviehostReportTest, TextForPeople)
{
    Facts f;
    f.graph.windowlessConnected = true;
    f.graph.audioLeftOver = true;
    f.graph.videoWidth = 640;
    f.graph.videoHeight = 480;
    f.playback = {true, true, 4.0, true, false, 1.5, false, 11.0};
    f.container.hasDeclaredLength = true;
    f.container.declaredLength = 4.5;
    f.screen.clientWidth = 1024;
    f.screen.clientHeight = 768;
    f.screen.samples = {{1, 1, 0.5, false}, {2, 2, 0.5, true}};
    const std::string text = TextBlock(f, Judge(f), "shots\\a.png");
    EXPECT_EQ(text,
              "  rendered:   yes, but its sound reaches no renderer\n"
              "  length:     4.00 s\n"
              "  declared:   4.50 s in the file's own header\n"
              "  size:       640x480\n"
              "  end:        reached 1.50 s after Play\n"
              "  picture:    covers 50% of the 800x600 rectangle, something drawn outside it\n"
              "  sheet:      shots\\a.png\n"
              "  note:       this machine has no sound device, so the sound was not rendered\n"
              "  result:     partial: picture covers 50% of the 800x600 rectangle; the picture spills out of the "
              "800x600 rectangle over the rest of the window: the renderer did not keep to the rectangle it was "
              "given, or another window lies over it; ends at 1.50 s of its 4.00 s: the file may be cut off\n");
}

TEST(MoviehostReportTest, SummaryAndExitStatusCountTheFilesChecked)
{
    Tally t;
    for (Verdict v : {Verdict::kPlays, Verdict::kPartial, Verdict::kDoesNotPlay, Verdict::kPlays}) t.Add(v);
    EXPECT_EQ(SummaryLine(t, 4), "4 files: 2 play, 1 partial, 1 does not play\n");
    EXPECT_EQ(SummaryLine(t, 10), "4 of 10 files checked: 2 play, 1 partial, 1 does not play\n");

    // each verdict alone
    const struct {
        Verdict verdict;
        int status;
    } statuses[] = {{Verdict::kPlays, 0}, {Verdict::kPartial, 1}, {Verdict::kDoesNotPlay, 1}};
    for (const auto& c : statuses) {
        Tally alone;
        alone.Add(c.verdict);
        alone.Add(c.verdict);
        EXPECT_EQ(ExitStatus(alone), c.status) << VerdictWords(c.verdict);
    }
}

}  // namespace
