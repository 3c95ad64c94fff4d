// What moviehost check writes of a judgement: JSON lines, the HTML page, the
// lines for people and the batch's summary; valid UTF-8 whatever the names hold.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Judge.h"
#include "Quote.h"
#include "Report.h"
#include "Text.h"

using namespace moviehost;

namespace {

// ValidUtf8 replaces what is not valid, so a string it leaves unchanged was valid already. The
// check is only as good as ValidUtf8, which the table of cases below tests against fixed bytes.
bool IsValidUtf8(const std::string& s) { return ValidUtf8(s) == s; }

// A partial result with each figure measured, two reasons and one note. The JSON test changes
// reasons[0] and reasons[1] by index, so coverage has to stay first and the early end second.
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
    // Compared as a whole line, so the order of the keys is fixed too. The empty sheet name
    // becomes null, and only code 501 yields a fix here: neither coverage, 406, nor the missing
    // sound device, 903, has one.
    const std::string line = JsonLine("movies\\a.mp4", Partial(), "");
    EXPECT_EQ(line,
              "{\"schema\":2,\"kind\":\"file\",\"file\":\"movies\\\\a.mp4\",\"verdict\":\"partial\","
              "\"reasons\":[\"picture covers 50% of the 800x600 rectangle\","
              "\"ends at 1.50 s of its 4.00 s: the file may be cut off\"],\"codes\":[406,501],"
              "\"params\":[{\"texts\":[],\"numbers\":[0.5]},{\"texts\":[],\"numbers\":[1.5,4.0]}],"
              "\"length_s\":4.0,\"end_s\":1.5,\"coverage\":0.5,"
              "\"warnings\":[\"this machine has no sound device, so the sound was not rendered\"],"
              "\"warning_codes\":[903],\"warning_params\":[{\"texts\":[],\"numbers\":[]}],\"sheet\":null,"
              "\"fixes\":[{\"code\":501,\"words\":\"export it again from its source and let the writing finish: "
              "what is missing cannot be re-encoded back\",\"command\":null,\"argv\":null,\"sh\":null,"
              "\"powershell\":null}]}\n");

    Judgement none;  // does not play, with nothing measured
    none.reasons = {{ReasonCode::kNoFile, {}, {}}};
    EXPECT_NE(JsonLine("x", none, "s.png").find("\"codes\":[104],\"params\":[{\"texts\":[],\"numbers\":[]}],"
                                                "\"length_s\":null,\"end_s\":null,\"coverage\":null"),
              std::string::npos);
    Judgement named;  // a text parameter as given, a number that is no number as null
    // JSON has no form for NaN. Writing null keeps the number's place in the list, so the
    // parameters after it would not shift.
    named.reasons = {{ReasonCode::kSecondRenderer, {"'R\"1'"}, {std::nan("")}}};
    EXPECT_NE(JsonLine("x", named, "").find("\"params\":[{\"texts\":[\"'R\\\"1'\"],\"numbers\":[null]}]"),
              std::string::npos);

    // one rule for every number of the line: ten significant digits
    Judgement digits = Partial();
    digits.reasons[0].numbers = {1.0 / 3.0};
    // 2147746328 is 0x80040218, an error code carried as a number. It has ten digits, as does the
    // largest 32-bit value, 4294967295, so ten significant digits keep such codes exact.
    digits.reasons[1].numbers = {2147746328.0, 1e-7 / 3.0};
    digits.coverage = 2.0 / 3.0;
    // Ten significant digits of 12.3456789012345 are 12.34567890, written without the trailing
    // zero as 12.3456789. The digits are counted from the first one, not from the decimal point,
    // which is why 1e-7 / 3 also keeps ten.
    digits.end = 12.3456789012345;
    const std::string rounded = JsonLine("x", digits, "");
    EXPECT_NE(rounded.find("\"numbers\":[0.3333333333]},{\"texts\":[],\"numbers\":[2147746328.0,3.333333333e-08]}"),
              std::string::npos)
        << rounded;
    EXPECT_NE(rounded.find("\"end_s\":12.3456789,\"coverage\":0.6666666667,"), std::string::npos) << rounded;

    const std::string platform = PlatformJsonLine(false, {{ReasonCode::kSpillsOut, {}, {}}});
    // rfind with position 0 can match only at the start, so this tests that the line begins with
    // the text.
    EXPECT_EQ(platform.rfind("{\"schema\":2,\"kind\":\"platform\",\"passed\":false,\"reasons\":[\"the picture spills", 0), 0u);
    EXPECT_NE(platform.find("\"codes\":[408],\"params\":[{\"texts\":[],\"numbers\":[]}]}\n"), std::string::npos);
}

// Names from anyone: stray bytes of a code page, surrogates, overlong forms,
// code points past U+10FFFF and control characters.
TEST(MoviehostReportTest, OutputIsValidUtf8WhateverTheInputHolds)
{
    // One replacement character, EF BF BD, stands for each bad byte and not for each bad sequence:
    // the three bytes of the surrogate give three, the four bytes past U+10FFFF give four. Good
    // bytes after a bad one are kept, as the ".mp4" after E9 shows.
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
        // The raw name goes in as a reason's text as well as the file name and, in the JSON line,
        // the sheet, so each way a foreign string gets into the output is tried.
        j.reasons = {{ReasonCode::kOtherRendererToo, {c.in}, {}}};
        ReportRow row{c.in, j, ""};
        EXPECT_TRUE(IsValidUtf8(JsonLine(c.in, j, c.in)));
        EXPECT_TRUE(IsValidUtf8(ReportPage({row})));
        EXPECT_TRUE(IsValidUtf8(Words(j.reasons[0])));
    }
    // control characters, quotes and backslashes escaped: the line reads back as the name
    const std::string controls("a\0b\x1f\"\\", 6);
    const std::string line = JsonLine(controls, Judgement(), "");
    EXPECT_NE(line.find("\"file\":\"a\\u0000b\\u001f\\\"\\\\\""), std::string::npos) << line;
    // Parsing it back shows that the escapes stand for the same six characters, NUL included, and
    // not merely that the line looks right.
    EXPECT_EQ(nlohmann::json::parse(line).at("file").get<std::string>(), controls);
}

TEST(MoviehostReportTest, HtmlEscapesNamesAndReasons)
{
    // The ampersand must be escaped once only: "<" has to end as "&lt;" and not "&amp;lt;".
    EXPECT_EQ(Html("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
    Judgement j;
    j.verdict = Verdict::kPartial;
    j.reasons = {{ReasonCode::kVideoToOtherRenderer, {"'R&D <renderer>'"}, {}}};
    // The name has to be cut from its folder and given its break before ".mp4" with the escapes
    // left whole, as the expected text shows.
    const std::string page = ReportPage({{"movies\\Tom & Jerry's <\"best\">.mp4", j, "sheet.png"}});
    EXPECT_NE(page.find("<div class=\"name\">Tom &amp; Jerry&#39;s &lt;&quot;best&quot;&gt;<wbr>.mp4</div>"),
              std::string::npos);
    EXPECT_NE(page.find("another renderer (&#39;R&amp;D &lt;renderer&gt;&#39;)"), std::string::npos);
    // Finding the escaped forms does not rule out a raw copy elsewhere on the page, so the raw
    // forms are searched for too.
    EXPECT_EQ(page.find("Tom & Jerry"), std::string::npos);
    EXPECT_EQ(page.find("<renderer>"), std::string::npos);
    EXPECT_NE(page.find("class=\"verdict partial\""), std::string::npos);
    EXPECT_NE(page.find("0 of 1 files play"), std::string::npos);
}

TEST(MoviehostReportTest, ReasonsQuoteShortExcerptsCutAtCharacters)
{
    std::string path = "C:\\";
    // The path comes to 3 + 600 + 8 = 611 bytes. With two bytes to a character, a cut by bytes
    // alone could fall inside an é and leave half of it.
    for (int i = 0; i < 300; ++i) path += "\xC3\xA9";  // é, two bytes each
    path += "\\end.mp4";
    Facts f;
    f.path.wideLength = 400;
    f.path.ansiCutAsUtf8 = path;
    const Judgement j = Judge(f);
    ASSERT_EQ(j.reasons.size(), 1u);
    const std::string words = Words(j.reasons[0]);
    EXPECT_TRUE(IsValidUtf8(words));
    // The path alone has 611 bytes, so words under 400 bytes must hold a shortened one. The next
    // checks want its start, a whole é right after the dots, and its end.
    EXPECT_LT(words.size(), 400u) << words;
    EXPECT_NE(words.find("C:\\\xC3\xA9"), std::string::npos);
    EXPECT_NE(words.find("...\xC3\xA9"), std::string::npos);
    EXPECT_NE(words.find("\\end.mp4\""), std::string::npos);

    EXPECT_EQ(Excerpt("short", 120), "short");
    // The limit of 20 includes the dots: 5 characters from the start, 3 dots and 12 from the end,
    // 8 of them "a" and 4 "tail". The end gets the larger share, which for a path keeps the file
    // name.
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
    // Filled by position, so the values must follow the order of the fields in the struct; a field
    // put in between would silently move the rest. The 4.0 comes out as the length and the 1.5 as
    // the time the end was reached.
    f.playback = {true, true, 4.0, true, false, 1.5, false, 11.0};
    f.container.hasDeclaredLength = true;
    // Differs from the 4.00 s of the playback on purpose: the declared length gets its own line,
    // and the early end is measured against the 4.00 s.
    f.container.declaredLength = 4.5;
    // The window is larger than the 800x600 rectangle, so there is room around it in which a
    // picture can spill.
    f.screen.clientWidth = 1024;
    f.screen.clientHeight = 768;
    // One of the two samples has drawing outside the rectangle, and that is enough for both the
    // picture line and the reason.
    f.screen.samples = {{1, 1, 0.5, false}, {2, 2, 0.5, true}};
    const Seen seen = SeenOf(f);
    // The facts seen are passed by pointer, and a null pointer is allowed: the test of the fixes
    // passes one and still gets its fix lines.
    const std::string text = TextBlock(f.path.file, &seen, Judge(f), "shots\\a.png");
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
              "given, or another window lies over it; ends at 1.50 s of its 4.00 s: the file may be cut off\n"
              "  fix:        export it again from its source and let the writing finish: what is missing cannot be "
              "re-encoded back\n");
}

TEST(MoviehostReportTest, SummaryAndExitStatusCountTheFilesChecked)
{
    Tally t;
    for (Verdict v : {Verdict::kPlays, Verdict::kPartial, Verdict::kDoesNotPlay, Verdict::kPlays}) t.Add(v);
    // The second argument is the number of files asked for. When it equals the number checked, the
    // line gives one figure, otherwise "4 of 10 files checked".
    EXPECT_EQ(SummaryLine(t, 4), "4 files: 2 play, 1 partial, 1 does not play\n");
    EXPECT_EQ(SummaryLine(t, 10), "4 of 10 files checked: 2 play, 1 partial, 1 does not play\n");

    // each verdict alone
    const struct {
        // Partial and does-not-play share status 1; not judged has a status of its own.
        Verdict verdict;
        int status;
    } statuses[] = {{Verdict::kPlays, 0}, {Verdict::kPartial, 1}, {Verdict::kDoesNotPlay, 1}, {Verdict::kNotJudged, 4}};
    for (const auto& c : statuses) {
        Tally alone;
        alone.Add(c.verdict);
        // The verdict is added twice to show that the status depends on the kinds of verdict
        // present and not on how many files have them.
        alone.Add(c.verdict);
        EXPECT_EQ(ExitStatus(alone), c.status) << VerdictWords(c.verdict);
    }

    // a file not judged beside others: what is known of the content decides,
    // and the machine's own status only where nothing else is wrong
    const struct {
        // The rows cover the order of precedence: one partial or failing file gives 1 whatever
        // stands beside it, even two files not judged, and a file not judged among files that play
        // gives kExitNotJudged. The summaries also show the wording: "1 plays" but "0 play", and
        // no part for files not judged when there are none.
        std::vector<Verdict> files;
        int status;
        const char* summary;
    } mixed[] = {
        {{Verdict::kPlays, Verdict::kNotJudged}, kExitNotJudged, "2 files: 1 plays, 0 partial, 0 do not play, 1 not judged\n"},
        {{Verdict::kNotJudged, Verdict::kPartial}, 1, "2 files: 0 play, 1 partial, 0 do not play, 1 not judged\n"},
        {{Verdict::kDoesNotPlay, Verdict::kNotJudged, Verdict::kNotJudged}, 1,
         "3 files: 0 play, 0 partial, 1 does not play, 2 not judged\n"},
        {{Verdict::kPlays, Verdict::kPlays}, 0, "2 files: 2 play, 0 partial, 0 do not play\n"},
    };
    for (const auto& c : mixed) {
        Tally t;
        for (Verdict v : c.files) t.Add(v);
        EXPECT_EQ(t.Checked(), static_cast<int>(c.files.size()));
        EXPECT_EQ(ExitStatus(t), c.status) << c.summary;
        EXPECT_EQ(SummaryLine(t, c.files.size()), c.summary);
    }
    // Scripts tell the outcomes apart by this number, so it may not fall together with a status
    // that has another meaning.
    EXPECT_NE(kExitNotJudged, 1);
    EXPECT_NE(kExitNotJudged, 2) << "2 is a usage error's";
    EXPECT_NE(kExitNotJudged, 3) << "3 is tools/moviehost.sh's, for a moviehost it could not build";
}

// Leaves length, end and coverage unset, for tests that look only at codes, fixes and the order of
// the page.
Judgement WithReasons(Verdict verdict, std::vector<Reason> reasons, std::vector<Reason> notes = {})
{
    Judgement j;
    j.verdict = verdict;
    j.reasons = std::move(reasons);
    j.notes = std::move(notes);
    return j;
}

// Finds a piece of the page and names it in the failure if it is missing. The test goes on with
// npos, the largest size_t, so a missing piece can still pass an EXPECT_LT on the right-hand side;
// it is the check in here that fails the test.
size_t At(const std::string& page, const std::string& what)
{
    const size_t at = page.find(what);
    EXPECT_NE(at, std::string::npos) << "no " << what;
    return at;
}

TEST(MoviehostReportTest, FixesOfWhatReEncodingMends)
{
    // the command for a file: its name in, the new file beside it out
    const struct {
        const char* file;
        const char* in;
        const char* out;
    } names[] = {
        {"movies\\intro.avi", "\"movies\\intro.avi\"", "\"movies\\intro-reencoded.mp4\""},
        {"C:\\game.v2\\intro", "\"C:\\game.v2\\intro\"", "\"C:\\game.v2\\intro-reencoded.mp4\""},
        {"clip.mp4", "\"clip.mp4\"", "\"clip-reencoded.mp4\""},
    };
    for (const auto& n : names) {
        std::string expected = kFixCommand;
        // The placeholders are replaced together with their quotes, 4 characters for "IN" and 9
        // for "OUT.mp4", and the names in the table bring their own quotes.
        expected.replace(expected.find("\"IN\""), 4, n.in);
        expected.replace(expected.find("\"OUT.mp4\""), 9, n.out);
        EXPECT_EQ(FixCommandFor(n.file), expected);
    }

    // a rotation has words and the command, a cut file words only, a path none
    const Fix* turn = FixFor(ReasonCode::kRotationIgnored);
    // FixFor gives a null pointer for a code that has no fix, so the pointer is asserted before it
    // is read; with EXPECT the next line would dereference null.
    ASSERT_TRUE(turn);
    EXPECT_TRUE(turn->command);
    ASSERT_TRUE(FixFor(ReasonCode::kCutInsideDataNoIndex));
    EXPECT_FALSE(FixFor(ReasonCode::kCutInsideDataNoIndex)->command);
    EXPECT_FALSE(FixFor(ReasonCode::kNoFile));

    // JSON: a fix a code, reasons first, then notes; a code met twice once
    const Judgement j = WithReasons(Verdict::kPartial,
                                    {{ReasonCode::kRotationIgnored, {}, {90}}, {ReasonCode::kEndsEarly, {}, {1, 4}}},
                                    {{ReasonCode::kStartsLate, {}, {5}}, {ReasonCode::kStartsLate, {}, {5}},
                                     {ReasonCode::kNoSoundDevice, {}, {}}});
    const std::string line = JsonLine("a.mp4", j, "");
    // dump() gives the command as a JSON string with quotes and escapes, ready to be put into the
    // expected text.
    const std::string command = nlohmann::json(FixCommandFor("a.mp4")).dump();
    // beside the one line, the arguments and the lines for sh and PowerShell
    const size_t fix = line.find(",\"fixes\":[{\"code\":409,\"words\":" + nlohmann::json(turn->words).dump() + ",\"command\":" +
                                 command + ",\"argv\":[\"ffmpeg\",\"-i\",\"a.mp4\",\"-map\",");
    EXPECT_NE(fix, std::string::npos) << line;
    // Searches from the place of the first fix onwards, so that these pieces are found inside the
    // fixes and in their order. If that fix was missing, the start is npos and these checks fail
    // as well.
    EXPECT_NE(line.find("a-reencoded.mp4\"],\"sh\":\"ffmpeg -i a.mp4 ", fix), std::string::npos) << line;
    EXPECT_NE(line.find("a-reencoded.mp4\",\"powershell\":\"ffmpeg -i a.mp4 ", fix), std::string::npos) << line;
    EXPECT_NE(line.find("a-reencoded.mp4\"},{\"code\":501,", fix), std::string::npos) << line;
    // A fix with words only still has the four command keys, set to null, so a reader of the JSON
    // finds the same keys in each fix. The 908 entry follows directly, which shows that 903 added
    // nothing between them.
    EXPECT_NE(line.find("\"command\":null,\"argv\":null,\"sh\":null,\"powershell\":null},{\"code\":908,"),
              std::string::npos)
        << line;
    // The inner search finds the first 908 and the outer one starts just after it, so npos means
    // there is no second.
    EXPECT_EQ(line.find("\"code\":908", line.find("\"code\":908") + 1), std::string::npos) << line;
    // The code does occur in the line, but in the list "warning_codes"; the key "code" belongs to
    // the fixes.
    EXPECT_EQ(line.find("\"code\":903"), std::string::npos) << line;
    // Without a fix the key stays and holds an empty array.
    EXPECT_NE(JsonLine("x", WithReasons(Verdict::kDoesNotPlay, {{ReasonCode::kNoFile, {}, {}}}), "").find(",\"fixes\":[]}"),
              std::string::npos);

    // text: each fix in words, the command once, with the file's own name
    const std::string text = TextBlock("movies\\turned.mp4", nullptr, j, "");
    EXPECT_NE(text.find(std::string("  fix:        ") + turn->words + "\n"), std::string::npos) << text;
    // the command once for each shell, labelled
    const std::vector<std::string> args = FixArguments("movies\\turned.mp4");
    for (const std::string& labelled : {"  sh:         " + ShCommand(args) + "\n", "  PowerShell: " + PowerShellCommand(args) + "\n"}) {
        const size_t at = text.find(labelled);
        EXPECT_NE(at, std::string::npos) << text;
        // The first 14 characters are the label with its padding, the same width for both shells.
        // Searching for the label alone also catches a second command line with different text.
        EXPECT_EQ(text.find(labelled.substr(0, 14), at + 1), std::string::npos) << text;
    }
}

TEST(MoviehostReportTest, PageShowsProblemsFirstWhateverTheOrderGiven)
{
    const Reason turned{ReasonCode::kRotationIgnored, {}, {90}};
    // Neither the verdicts nor the folders are in order here, so a page that kept the given order
    // would fail below. One file has the rotation twice and an early end besides, which separates
    // counting files from counting reasons.
    const std::vector<ReportRow> rows = {
        {"b\\plays.mp4", WithReasons(Verdict::kPlays, {}), ""},
        {"b\\turned.mp4", WithReasons(Verdict::kPartial, {turned}), "turned.png"},
        {"a\\missing.mp4", WithReasons(Verdict::kDoesNotPlay, {{ReasonCode::kNoFile, {}, {}}}), ""},
        {"a\\turned.mp4", WithReasons(Verdict::kPartial, {turned, turned, {ReasonCode::kEndsEarly, {}, {1, 4}}}), ""},
        {"a\\plays.mp4", WithReasons(Verdict::kPlays, {}, {{ReasonCode::kEndNotChecked, {}, {}}}), ""},
        {"c\\busy.mp4", WithReasons(Verdict::kNotJudged, {{ReasonCode::kMachineDroppedFrames, {}, {212, 250}}}), ""},
    };
    const std::string page = ReportPage(rows);
    // The file not judged stays in the total: two of six play, although only five have a verdict
    // on their content.
    EXPECT_NE(page.find("2 of 6 files play"), std::string::npos);
    EXPECT_NE(page.find("The machine that checked 1 file did not keep up well enough to judge them"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"count not-judged\">1 not judged</span>"), std::string::npos);
    EXPECT_NE(page.find("Quick check: the end of 1 file was not checked."), std::string::npos);
    EXPECT_NE(page.find(">1 does not play<"), std::string::npos);
    EXPECT_NE(page.find(">2 partial<"), std::string::npos);
    EXPECT_NE(page.find(">2 play<"), std::string::npos);

    // a line a kind, the most files first, then what stops a file playing;
    // a code twice in a file counts once
    const size_t rotation = At(page, "<li data-code=\"409\"><b>2 files</b>: a rotation the game does not honour. <i>Fix:</i>");
    const size_t early = At(page, "<li data-code=\"501\"><b>1 file</b>: ending early");
    const size_t missing = At(page, "<li data-code=\"104\"><b>1 file</b>: files that do not exist</li>");
    EXPECT_LT(rotation, missing);
    EXPECT_LT(missing, early);
    // The summary of kinds speaks of no single file, so it shows the command with its
    // placeholders, escaped like other text.
    EXPECT_NE(page.find("<code>" + Html(kFixCommand) + "</code>"), std::string::npos);

    // the groups in that order, each by path, each a filter of its own: a
    // file this machine could not judge after those that fail, before those
    // that play
    const size_t groups[] = {At(page, "<tbody class=\"does-not-play\">"), At(page, "a\\<wbr>missing<wbr>.mp4"),
                             At(page, "<tbody class=\"partial\">"), At(page, "a\\<wbr>turned<wbr>.mp4"),
                             At(page, "b\\<wbr>turned<wbr>.mp4"), At(page, "<tbody class=\"not-judged\">"),
                             At(page, "<th colspan=\"7\">not judged: 1 file</th>"), At(page, "c\\<wbr>busy<wbr>.mp4"),
                             At(page, "<tbody class=\"plays\">"), At(page, "a\\<wbr>plays<wbr>.mp4"),
                             At(page, "b\\<wbr>plays<wbr>.mp4")};
    // Comparing neighbours is enough to prove the whole order, and the printed k tells which pair
    // is wrong.
    for (size_t k = 1; k < sizeof groups / sizeof groups[0]; ++k) EXPECT_LT(groups[k - 1], groups[k]) << k;
    EXPECT_NE(page.find("<td class=\"verdict not-judged\">not judged</td>"), std::string::npos);
    for (const char* verdict : {"does-not-play", "partial", "plays", "not-judged"}) {
        EXPECT_NE(page.find(std::string("<input type=\"radio\" name=\"show\" id=\"show-") + verdict + "\">"), std::string::npos);
        // The filter works without a script: the checked radio button selects the groups that are
        // not its own. The "~" reaches only later siblings, so the buttons have to stand before
        // the table and under the same parent.
        EXPECT_NE(page.find(std::string("#show-") + verdict + ":checked~table tbody:not(." + verdict + ")"), std::string::npos);
    }

    // the same files in another order give the same page
    std::vector<ReportRow> reversed(rows.rbegin(), rows.rend());
    // Comparing whole pages also covers ties, such as two files with the same verdict or two kinds
    // with the same number of files.
    EXPECT_EQ(ReportPage(reversed), page);
    // and the report's own notes come under the counts
    const std::string noted = ReportPage(rows, {"a.jsonl line 3: not JSON"});
    EXPECT_LT(At(noted, "<li>a.jsonl line 3: not JSON</li>"), At(noted, "What is wrong"));
}

TEST(MoviehostReportTest, FileNamesWrapAtSeparatorsOnly)
{
    const std::string page = ReportPage({{"C:\\Games\\My Game/movies\\intro_final-cut.v2.mp4", Judgement(), ""}});
    // The break comes after a backslash, slash, underscore or hyphen but before a dot, so that
    // ".mp4" stays together on its line. The space in "My Game" gets no mark, since a browser can
    // already wrap there.
    EXPECT_NE(page.find("<div class=\"path\">C:\\<wbr>Games\\<wbr>My Game/<wbr>movies\\<wbr>intro_<wbr>final-<wbr>cut<wbr>.v2<wbr>"
                        ".mp4</div>"),
              std::string::npos);
    EXPECT_NE(page.find("<div class=\"name\">intro_<wbr>final-<wbr>cut<wbr>.v2<wbr>.mp4</div>"), std::string::npos);
    // A dot at the very start gets no break, as there is nothing in front of it to separate.
    EXPECT_NE(ReportPage({{".hidden", Judgement(), ""}}).find("<div class=\"name\">.hidden</div>"), std::string::npos);
    // a run too long to be a word may break anywhere, the rest of the path not
    const std::string run(25, 'p');
    // The underscore goes inside the long span, because the break comes after it; before a dot the
    // span ends with the run itself, as in the reason further down.
    EXPECT_NE(ReportPage({{"C:\\" + run + "_end.mp4", Judgement(), ""}})
                  .find("<div class=\"path\">C:\\<wbr><span class=\"long\">" + run + "_</span><wbr>end<wbr>.mp4</div>"),
              std::string::npos);
    EXPECT_NE(ReportPage({{std::string(24, 'p'), Judgement(), ""}}).find("<div class=\"path\">" + std::string(24, 'p') + "</div>"),
              std::string::npos);
    // a path a reason quotes wraps as a path, its other words and numbers not
    Judgement cut;
    // The numbers 300 and 254 are printed in the sentence as they are, while the text parameter is
    // the path that gets the breaks and the long span.
    cut.reasons = {{ReasonCode::kPathTooLong, {"C:\\movies\\" + run + ".mp4"}, {300, 254}}};
    EXPECT_NE(ReportPage({{"x", cut, ""}}).find("<li class=\"reason\">the path is 300 characters long; the module reads only "
                                              "the first 254 of them, so it would look for &quot;C:\\<wbr>movies\\<wbr>"
                                              "<span class=\"long\">" + run + "</span><wbr>.mp4&quot;</li>"),
              std::string::npos);
    // nothing lets a browser break a name or a number inside a word
    EXPECT_EQ(page.find("break-all"), std::string::npos);
}

}  // namespace
