// moviehost list's rules and writers, over list files read by the module's own
// reader: each rule's edges on its own, the whole judgement on a table of
// files, and the cost of the rules growing with the file and no faster.
#include <time.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "BackgroundList.h"
#include "ListRules.h"
#include "ListWriters.h"
#include "Text.h"

using namespace moviehost;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// What the platform's text-mode stream delivers of a file: "\r\n" as "\n",
// nothing from a Ctrl-Z on. The Wine test reads through the real stream.
std::string TextMode(const std::string& bytes)
{
    // The scan ends at the first 0x1A, and a CR is dropped only when the very next byte is an LF.
    // So "a\r\r\nb" becomes "a\r\nb": the first CR is followed by another CR and stays, the second
    // goes.
    std::string text;
    // The bound on i + 1 is checked before the byte after the CR is looked at, which keeps a CR
    // that is the last byte of the file in the text.
    for (size_t i = 0; i < bytes.size() && bytes[i] != '\x1A'; ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) text += bytes[i];
    return text;
}

// A file read as the list command reads it: the module's reader over the
// text, the bytes beside it.
list::Reading Read(const std::string& bytes)
{
    // Both forms of the file are kept because they can differ: the text ends before a Ctrl-Z, so
    // only the bytes still show that there was one and what lies behind it.
    list::Reading reading;
    reading.bytes = bytes;
    reading.text = TextMode(bytes);
    std::istringstream in(reading.text);
    // The reader hands over each entry through the callback, in file order, and returns where and
    // why it stopped. Judge needs both halves, so neither may be left unset in a reading built by
    // hand.
    reading.end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) { reading.entries.push_back(e); });
    return reading;
}

// The name given here comes back as the first line of AsText and as "file" in AsJson, so the
// expectations in the ListText and ListJson tests depend on it.
list::Report Judged(const std::string& bytes) { return list::Judge("permovie.ini", Read(bytes)); }

// Flattens the located entries to "line: name value1 value2", so that a table can compare a whole
// list at once and a failure prints readably. Names go through Visible, which is why the expected
// name behind a byte-order mark is spelled with \xEF\xBB\xBF as visible characters.
std::vector<std::string> EntryLines(const list::Report& report)
{
    std::vector<std::string> out;
    for (const list::Entry& e : report.entries)
        out.push_back(std::to_string(e.line) + ": " + list::Visible(e.entry.strName) + " " +
                      std::to_string(e.entry.nValue1) + " " + std::to_string(e.entry.nValue2));
    return out;
}

TEST(ListLines, EachKindOfLineEndEndsOneLine)
{
    struct Case {
        const char* text;
        size_t count;
        // Offsets count from 0, lines and columns from 1. An offset equal to the size of the text
        // is valid too and gives the place just behind the last byte.
        std::vector<std::pair<size_t, list::Place>> at;  // offset, where it lies
    };
    const Case cases[] = {
        {"", 1, {{0, {1, 1}}}},
        {"ab", 1, {{1, {1, 2}}, {2, {1, 3}}}},
        {"a\nb", 2, {{1, {1, 2}}, {2, {2, 1}}}},
        {"a\r\nb", 2, {{1, {1, 2}}, {2, {1, 3}}, {3, {2, 1}}}},
        {"a\rb\r", 3, {{2, {2, 1}}, {4, {3, 1}}}},  // a lone CR, also the last byte
        {"\n\n\n", 4, {{0, {1, 1}}, {2, {3, 1}}, {3, {4, 1}}}},
        {"\r\r\n", 3, {{1, {2, 1}}, {3, {3, 1}}}},
    };
    for (const Case& c : cases) {
        const list::Lines lines(c.text);
        EXPECT_EQ(lines.Count(), c.count) << ::testing::PrintToString(c.text);
        for (const auto& [offset, place] : c.at) {
            const list::Place got = lines.At(offset);
            EXPECT_EQ(got.line, place.line) << ::testing::PrintToString(c.text) << " at " << offset;
            EXPECT_EQ(got.column, place.column) << ::testing::PrintToString(c.text) << " at " << offset;
        }
        // End takes a line's index from 0, unlike the line numbers that At returns. For the last
        // line it must be the size of the text, also when that line is empty.
        EXPECT_EQ(lines.End(lines.Count() - 1), std::string(c.text).size());
    }
}

TEST(ListVisible, ShowsWhatATerminalWouldNot)
{
    EXPECT_EQ(list::Visible("sky"), "sky");
    // Without the second argument a blank is escaped as well, which suits a field, where a blank
    // cannot occur by reading. With true a blank stays as it is, for showing a stretch of a line,
    // but a tab is still escaped.
    EXPECT_EQ(list::Visible("a b"), "a\\x20b");
    EXPECT_EQ(list::Visible("a b", true), "a b");
    EXPECT_EQ(list::Visible("a\tb", true), "a\\x09b");
    EXPECT_EQ(list::Visible("c:\\x"), "c:\\x5Cx");  // a backslash cannot pass for an escape
    // The length is passed because the literal begins with a NUL byte, at which a plain const
    // char* conversion would end with an empty string.
    EXPECT_EQ(list::Visible(std::string("\x00\x7F\x80\xFF", 4)), "\\x00\\x7F\\x80\\xFF");
    EXPECT_EQ(list::Visible("~!"), "~!");
}

TEST(ListQuoted, ALongFieldByItsBeginningAndLength)
{
    const std::string forty(40, 'x');
    // Forty bytes is the last length shown whole. From 41 on, the first forty are followed by dots
    // inside the quotes, and the count behind them is that of the whole field, not of what was
    // cut.
    EXPECT_EQ(list::Quoted(forty), "'" + forty + "'");
    EXPECT_EQ(list::Quoted(forty + "y"), "'" + forty + "...' (41 bytes)");
    // The limit counts bytes of the field before they are escaped: forty NUL bytes take 160
    // characters on the screen. Cutting after escaping would show ten of them, and could split an
    // escape in the middle.
    std::string zeros;
    for (int i = 0; i < 40; ++i) zeros += "\\x00";
    EXPECT_EQ(list::Quoted(std::string(1048576, '\0')), "'" + zeros + "...' (1048576 bytes)");
    EXPECT_EQ(list::Quoted(""), "''");
}

TEST(ListLocate, FieldsFromTheNameOn)
{
    struct Case {
        const char* text;
        size_t number1, number2, end;
    };
    // All values are offsets into the text, and end lies just behind the second number. In the
    // second case the name takes 0 to 2, two line ends and two blanks take 3 to 6, "-10" begins at
    // 7, "+20" at 11, and its last digit is at 13, hence 14. In the last case the first number
    // stops before 'a' at 6; no second number can be read there, so number2 and end are both 6.
    const Case cases[] = {
        {"sky 1 2", 4, 6, 7},
        {"sky\n\n  -10\t+20\n", 7, 11, 14},
        {"sky 1-2x", 4, 5, 7},  // glued: the second number begins at the sign
        {"sky 12abc 3", 4, 6, 6},
    };
    for (const Case& c : cases) {
        const list::Lines lines(c.text);
        // The numbers in the entry are left at zero though the text holds others: the places must
        // come from walking the text from the name on, not from the values.
        const list::Entry e = list::Locate(c.text, BackgroundListEntry{"sky", 0, 0, 0}, lines);
        // The entry's line is that of its name, even where its numbers stand on later lines, as in
        // the second case.
        EXPECT_EQ(e.line, 1) << c.text;
        EXPECT_EQ(e.number1, c.number1) << c.text;
        EXPECT_EQ(e.number2, c.number2) << c.text;
        EXPECT_EQ(e.end, c.end) << c.text;
    }
}

TEST(ListCtrlZ, WhereItLiesAndWhatItCutsOff)
{
    struct Case {
        std::string bytes;
        size_t at;
        bool fieldsAfter;
        std::string lostLines;
    };
    const std::vector<Case> cases = {
        {"sky 1 2\n", std::string::npos, false, ""},
        {"sky 1 2\r\n", std::string::npos, false, ""},  // shorter text, but no Ctrl-Z
        {"sky 1 2\n\x1A", 8, false, ""},
        {"sky 1 2\n\x1A \r\n\t\n", 8, false, ""},
        {"sky 1 2\n\x1Arain 3 4\n", 8, true, " (line 2)"},
        {"sky 1 2\n\x1A\nrain\n3 4\n\n", 8, true, " (lines 2 to 4)"},
        {"sky 1 2\x1A\x1A", 7, true, " (line 1)"},  // a second Ctrl-Z is a field to nobody but the module
    };
    for (const Case& c : cases) {
        // The text and the bytes are both passed, and they differ in length for two reasons:
        // dropped CRs and a cut at the Ctrl-Z. A shorter text alone therefore proves no Ctrl-Z,
        // which the second case pins down.
        const list::CtrlZ z = list::FindCtrlZ(TextMode(c.bytes), c.bytes);
        EXPECT_EQ(z.at, c.at) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(z.fieldsAfter, c.fieldsAfter) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(z.lostLines, c.lostLines) << ::testing::PrintToString(c.bytes);
    }
}

TEST(ListEncoding, MarksAndUtf16)
{
    EXPECT_EQ(list::CheckEncoding("sky 1 2").skip, 0u);
    EXPECT_THAT(list::CheckEncoding("sky 1 2").warning, IsEmpty());
    const list::Encoding bom = list::CheckEncoding("\xEF\xBB\xBFsky 1 2");
    // The skip is the number of bytes that other rules step over to find the true beginning of the
    // first line. It is not taken off the text itself: the reader still sees the mark as part of
    // the first name, which is what the warning quotes.
    EXPECT_EQ(bom.skip, 3u);
    EXPECT_THAT(bom.warning, HasSubstr("UTF-8 byte-order mark (EF BB BF)"));
    EXPECT_THAT(bom.warning, HasSubstr("('\\xEF\\xBB\\xBFsky')"));
    EXPECT_THAT(list::CheckEncoding("\xEF\xBBsky").warning, IsEmpty());  // two bytes of a mark are no mark
    // A file of nothing but the mark still gets the warning, and the quoted field is then the mark
    // alone.
    EXPECT_THAT(list::CheckEncoding("\xEF\xBB\xBF").warning, HasSubstr("('\\xEF\\xBB\\xBF')"));
    EXPECT_THAT(list::CheckEncoding(std::string("\xFF\xFEs\0", 4)).warning,
                HasSubstr("UTF-16 text (it begins with FF FE)"));
    EXPECT_THAT(list::CheckEncoding(std::string("\xFE\xFF\0s", 4)).warning, HasSubstr("(it begins with FE FF)"));
    // UTF-16 text is warned about but gets no skip: its NUL bytes run through the whole file, so
    // stepping over the two bytes of the mark would not make the rest readable.
    EXPECT_EQ(list::CheckEncoding(std::string("\xFF\xFEs\0", 4)).skip, 0u);
    EXPECT_THAT(list::CheckEncoding("\xFF").warning, IsEmpty());
}

TEST(ListIniSyntax, CommentsSectionsAndKeysOfOtherIniFiles)
{
    struct Case {
        std::string text;
        // This is a count of lines from the top of the file, and the empty line behind a final
        // line end is included: two lines of entries give 3.
        size_t lineCount;  // the lines that were read
        size_t skip;
        std::vector<std::string> warnings;
    };
    const std::string noComment = "' starts no comment in this file: every field counts ('";
    // The rules differ in where they look. A comment marker counts wherever it begins a field, so
    // "sky 1 2 ; the sky" is reported and "sky;1 2" is not. A bracket counts only at the beginning
    // of a line, and an '=' only in the line's first field or at the start of the second. The
    // shown part of a long comment is cut to 37 bytes and three dots, forty characters in all: ";
    // " and 35 of the 50 x's.
    const std::vector<Case> cases = {
        {"sky 1 2\nsea 3 4\n", 3, 0, {}},
        {"; backgrounds\n", 2, 0, {"line 1: ';" + noComment + "; backgrounds')"}},
        {"  # sky 1 2\n", 2, 0, {"line 1: '#" + noComment + "# sky 1 2')"}},
        {"// sky\n", 2, 0, {"line 1: '//" + noComment + "// sky')"}},
        {"sky 1 2 ; the sky\n", 2, 0, {"line 1: ';" + noComment + "; the sky')"}},
        {"sky;1 2\n", 2, 0, {}},  // inside a field it begins nothing
        {"sky /1 2\n", 2, 0, {}},
        {"[backgrounds]\n", 2, 0, {"line 1: '[backgrounds]' heads no section in this file: every field counts"}},
        {"sky [1] 2\n", 2, 0, {}},
        {"count = 2\n", 2, 0, {"line 1: 'count = 2' sets no key in this file: every field counts, the '=' too"}},
        {"count=2\n", 2, 0, {"line 1: 'count=2' sets no key in this file: every field counts, the '=' too"}},
        {"count =2\n", 2, 0, {"line 1: 'count =2' sets no key in this file: every field counts, the '=' too"}},
        {"sky 1 =\n", 2, 0, {}},  // an '=' further on is a field like any other
        // only the lines read: the module reads nothing behind its stop
        {"sky 1 2\n; one\n; two\n", 2, 0, {"line 2: ';" + noComment + "; one')"}},
        // the first line from behind a byte-order mark
        {"\xEF\xBB\xBF; list\n", 2, 3, {"line 1: ';" + noComment + "; list')"}},
        {"\xEF\xBB\xBF[s]\n", 2, 3, {"line 1: '[s]' heads no section in this file: every field counts"}},
        // shown shortened, and blanks of a line shown as blanks
        {"; " + std::string(50, 'x') + "\n", 2, 0, {"line 1: ';" + noComment + "; " + std::string(35, 'x') + "...')"}},
        {"\n\n\r\n\t\n;\n", 6, 0, {"line 5: ';" + noComment + ";')"}},
    };
    for (const Case& c : cases) {
        const list::Lines lines(c.text);
        EXPECT_THAT(list::IniSyntaxWarnings(c.text, lines, c.lineCount, c.skip), ElementsAreArray(c.warnings))
            << ::testing::PrintToString(c.text);
    }
}

TEST(ListGluedNumbers, TheDigitsReadAsTheNumber)
{
    struct Case {
        std::string text;
        std::vector<std::string> warnings;
    };
    const std::vector<Case> cases = {
        {"sky 1 2\n", {}},
        {"sky 1-2\n", {"line 1: '1-2' reads as two numbers, 1 and -2"}},
        {"sky 1+2\n", {"line 1: '1+2' reads as two numbers, 1 and 2"}},
        {"sky 1 2abc 3 4\n", {"line 1: '2abc' reads as 2, and 'abc' is read as the next entry's name"}},
        {"sky\n1\n2;\n3 4\n", {"line 3: '2;' reads as 2, and ';' is read as the next entry's name"}},
        {"sky 1 2 sea 3 4", {}},  // its last byte ends the file: nothing glued
    };
    for (const Case& c : cases) {
        // The rule works on located entries, with the offsets of their numbers, so the text is
        // judged first. The offsets fit c.text as it stands because these cases hold no CR and no
        // Ctrl-Z, and TextMode leaves them unchanged.
        const list::Report report = Judged(c.text);
        const list::Lines lines(c.text);
        EXPECT_THAT(list::GluedNumberWarnings(c.text, lines, report.entries), ElementsAreArray(c.warnings))
            << ::testing::PrintToString(c.text);
    }
}

TEST(ListSplitEntries, AnEntryThatBeginsItsLineMayRunOn)
{
    struct Case {
        std::string text;
        int count;
        int firstLine;
        std::vector<std::string> warnings;
    };
    const std::string shift = " fields: an entry is a name and two numbers, and entries run on across lines, so the "
                              "fields after ";
    // What decides is where an entry begins. One that is first on its line and ends on a later one
    // is taken as written that way and only counted, with the first such line kept. One that
    // begins behind other fields and runs on is taken as a shift: in "a 1 2 b 3 4 c" the line has
    // seven fields, c finds its numbers on the next two lines, and the warning names c. An entry
    // that fits on its line is neither.
    const std::vector<Case> cases = {
        {"sky 1 2\nsea 3 4\n", 0, 0, {}},
        {"sky\n1\n2\nsea\n3\n4\n", 2, 1, {}},
        {"sky 1 2\n\n  sea\t3\n4\n", 1, 3, {}},
        {"sky 1 2 sea\n3 4\n", 0, 0, {"line 1 has 4" + shift + "'sea' shift"}},
        {"a 1 2 b 3 4 c\n5\n6\n", 0, 0, {"line 1 has 7" + shift + "'c' shift"}},
        {"\xEF\xBB\xBFsky\n1 2\n", 1, 1, {}},  // behind a byte-order mark it still begins its line
        {"sky 1 2abc\n3 4\n", 0, 0, {}},       // the rest of a glued number has had its warning
    };
    for (const Case& c : cases) {
        const list::Reading reading = Read(c.text);
        const list::Report report = list::Judge("f", reading);
        const list::Lines lines(reading.text);
        // The npos says that reading dropped no entry, and the size of the text that it went to
        // the end. The skip lets a name behind a byte-order mark count as the first thing on its
        // line.
        const list::Splits splits = list::SplitEntries(reading.text, lines, report.entries, std::string::npos,
                                                       reading.text.size(), list::CheckEncoding(c.text).skip);
        EXPECT_EQ(splits.count, c.count) << ::testing::PrintToString(c.text);
        EXPECT_EQ(splits.firstLine, c.firstLine) << ::testing::PrintToString(c.text);
        EXPECT_THAT(splits.warnings, ElementsAreArray(c.warnings)) << ::testing::PrintToString(c.text);
    }
    // the entry that reading dropped counts as beginning where it does
    const std::string text = "sky 1 2 extra\nclouds abc 7\n";
    const list::Reading reading = Read(text);
    const list::Report report = list::Judge("f", reading);
    const list::Lines lines(text);
    const list::Splits splits = list::SplitEntries(text, lines, report.entries, 8, 14, 0);
    EXPECT_THAT(splits.warnings, ElementsAre("line 1 has 4" + shift + "'extra' shift"));
    EXPECT_EQ(splits.count, 0);
}

TEST(ListStop, AReadErrorWhereTheStreamFailed)
{
    // a stream fails only on a real file; the reader says where
    list::Reading reading = Read("sky 1 2\nsea 3 4\n");
    reading.end = {BackgroundListStop::ReadError, 12, 1};
    // The string stream read both entries without trouble. The second is removed so that the
    // reading agrees with a stream that failed in the middle of it.
    reading.entries.resize(1);
    list::Report report;
    const list::Lines lines(reading.text);
    report.entries.push_back(list::Locate(reading.text, reading.entries[0], lines));
    list::DescribeStop(reading, lines, list::CtrlZ(), report);
    EXPECT_EQ(report.stop.reason, "read-error");
    EXPECT_EQ(report.stop.message, "line 2, column 5: the file could not be read from here on: this entry and every "
                                   "one after it are ignored");
    // DescribeStop sets this flag itself along with the reason and the message, and a read error
    // must set it, because what follows is unknown and unread.
    EXPECT_TRUE(report.ignored);
}

// Whole files, judged: the entries, the stop, what is said, and whether the
// file loads as its author meant.
struct FileCase {
    // The label goes to SCOPED_TRACE, so a failed expectation names the file it was about.
    const char* label;
    std::string bytes;
    std::vector<std::string> entries;  // "line: name value1 value2"
    std::string reason;
    list::Place place;  // of the stop
    std::string message;  // a part of the stop's message, "" for none at all
    // The two-character prefix picks the list to search and is cut off before the search. Two
    // parts may be found in the same warning, as with 'shifted', where both come from one
    // sentence.
    std::vector<std::string> said;  // parts of warnings ("w:") and notes ("n:"), each in one of them
    // True when the stop left out something that the file holds; a Ctrl-Z with only white space
    // behind it does not count.
    bool ignored;
    // This is more than the absence of ignored: "sky 1-2" loads to its end, yet as 1 and -2, and
    // is not as meant. Nor does a warning alone decide it: "sky 1 2 sea\n3 4" is warned about for
    // its four fields, but the entries come out right and it stays true.
    bool asMeant;
};

// Each case is one whole file with the complete outcome, so a change to one rule shows up here
// where it disturbs another. The message column holds a part only, except that "" demands that
// there is no message at all.
std::vector<FileCase> FileCases()
{
    // Shared by the stops that end reading at a bad field: the reader does not look for the next
    // good entry, so one bad field costs the whole rest of the file.
    const std::string everyOneAfter = ": this entry and every one after it are ignored";
    return {
        {"whole", "sky 10 20\r\nclouds\t-5 +7\n\nrain 0 0", {"1: sky 10 20", "2: clouds -5 7", "4: rain 0 0"},
         "end-of-file", {4, 9}, "", {}, false, true},
        {"empty", "", {}, "end-of-file", {1, 1}, "", {"n:the file holds no entry"}, false, true},
        {"white space only", " \t\r\n\n", {}, "end-of-file", {3, 1}, "", {"n:the file holds no entry"}, false, true},
        {"split over lines", "sky\n10\n20\nclouds\n1\n2\n", {"1: sky 10 20", "4: clouds 1 2"}, "end-of-file",
         {7, 1}, "", {"n:2 entries run over several lines (the first at line 1)"}, false, true},
        {"limits", "sky -2147483648 2147483647 rain +007 -0", {"1: sky -2147483648 2147483647", "1: rain 7 0"},
         "end-of-file", {1, 40}, "", {}, false, true},
        {"shifted", "sky 10 20 extra\nclouds abc 7\nrain 1 2\n", {"1: sky 10 20"}, "not-a-number", {2, 1},
         "line 2, column 1: 'clouds' where a number is expected" + everyOneAfter,
         {"w:line 1 has 4 fields", "w:the fields after 'extra' shift"}, true, false},
        {"shifted without a stop", "sky 1 2 sea\n3 4\n", {"1: sky 1 2", "1: sea 3 4"}, "end-of-file", {3, 1}, "",
         {"w:line 1 has 4 fields"}, false, true},
        {"lone CR", "sky 1 2\rrain 3 x\r", {"1: sky 1 2"}, "not-a-number", {2, 8}, "'x' where a number is expected",
         {}, true, false},
        {"incomplete", "sky 1 2\nrain 3", {"1: sky 1 2"}, "incomplete-entry", {2, 7},
         "line 2, column 7: the file ends where the second number is expected: the last entry ('rain') is "
         "incomplete and ignored",
         {}, true, false},
        {"name alone", "sky", {}, "incomplete-entry", {1, 4}, "where the first number is expected", {}, true, false},
        {"out of range", "sky 2147483648 1\n", {}, "out-of-range", {1, 5},
         "'2147483648' is outside the range of a number (-2147483648 to 2147483647)" + everyOneAfter, {}, true,
         false},
        {"below the range", "sky 1 -2147483649\n", {}, "out-of-range", {1, 7}, "'-2147483649' is outside", {},
         true, false},
        {"hex", "sky 0x10 5\nrain 1 2\n", {}, "not-a-number", {1, 6},
         "line 1, column 6: '0x10' reads as 0, and reading stops at 'x10'" + everyOneAfter, {}, true, false},
        {"fraction", "sky 1 2\nrain 1.5 2\n", {"1: sky 1 2"}, "not-a-number", {2, 7},
         "'1.5' reads as 1, and reading stops at '.5'", {}, true, false},
        {"sign alone", "sky - 2\n", {}, "not-a-number", {1, 5}, "'-' where a number is expected", {}, true, false},
        {"glued second number", "sky 1 2abc\nrain 1 2\n", {"1: sky 1 2"}, "not-a-number", {2, 1},
         "line 2, column 1: 'rain'", {"w:'2abc' reads as 2, and 'abc' is read as the next entry's name"}, true,
         false},
        {"glued at the end", "sky 1 2abc", {"1: sky 1 2"}, "incomplete-entry", {1, 11},
         "the file ends where the first number is expected: the last entry ('abc') is incomplete",
         {"w:'2abc' reads as 2"}, true, false},
        {"glued sign", "sky 1-2\n", {"1: sky 1 -2"}, "end-of-file", {2, 1}, "",
         {"w:'1-2' reads as two numbers, 1 and -2"}, false, false},
        {"comment first", "; backgrounds\nsky 1 2\n", {}, "not-a-number", {1, 3},
         "line 1, column 3: 'backgrounds' where a number is expected", {"w:line 1: ';' starts no comment"}, true,
         false},
        {"comment behind a stop", "sky 1 2\nsea x 1\n; late\n", {"1: sky 1 2"}, "not-a-number", {2, 5},
         "'x' where a number is expected", {}, true, false},
        {"section read as a name", "sky 1 2\n[more] 3 4\n", {"1: sky 1 2", "2: [more] 3 4"}, "end-of-file", {3, 1},
         "", {"w:line 2: '[more]' heads no section"}, false, false},
        {"byte-order mark", "\xEF\xBB\xBFsky 1 2\n", {"1: \\xEF\\xBB\\xBFsky 1 2"}, "end-of-file", {2, 1}, "",
         {"w:byte-order mark (EF BB BF)"}, false, false},
        {"UTF-16", std::string("\xFF\xFEs\0k\0y\0 \0" "1\0", 12), {}, "not-a-number", {1, 10},
         "where a number is expected",
         {"w:the file is UTF-16 text (it begins with FF FE)"}, true, false},
        {"Ctrl-Z, nothing after it", "sky 1 2\r\n\x1A", {"1: sky 1 2"}, "ctrl-z", {2, 1}, "",
         {"n:line 2: a Ctrl-Z byte (0x1A) ends the file, with nothing but white space after it: nothing is lost"},
         false, true},
        {"Ctrl-Z before entries", "sky 1 2\r\n\x1Arain 3 4\r\n", {"1: sky 1 2"}, "ctrl-z", {2, 1},
         "line 2, column 1: a Ctrl-Z byte (0x1A) ends the file for the module here: the rest of the file is "
         "ignored (line 2)",
         {}, true, false},
        {"Ctrl-Z in a name", "sky 1 2\nrain\x1A 3 4\n", {"1: sky 1 2"}, "ctrl-z", {2, 5},
         "line 2, column 5: a Ctrl-Z byte (0x1A) cuts the entry 'rain' where the first number is expected: the "
         "module reads nothing after it, so the entry and the rest of the file (line 2) are ignored",
         {}, true, false},
        {"Ctrl-Z behind a name", "sky 1 2\nrain\x1A", {"1: sky 1 2"}, "ctrl-z", {2, 5},
         "so the entry is ignored", {}, true, false},
        {"Ctrl-Z in a number", "sky 1 2\nrain 3 4\x1A" "5\n", {"1: sky 1 2", "2: rain 3 4"}, "ctrl-z", {2, 9},
         "line 2, column 9: a Ctrl-Z byte (0x1A) cuts the entry 'rain': its second number reads as 4, and the "
         "module reads nothing after the Ctrl-Z (line 2)",
         {}, true, false},
    };
}

TEST(ListJudge, WholeFiles)
{
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.label);
        const list::Report report = Judged(c.bytes);
        EXPECT_THAT(EntryLines(report), ElementsAreArray(c.entries));
        EXPECT_EQ(report.stop.reason, c.reason);
        // Unread reports have no place, but every file in this table was read, so the stop must
        // carry one whatever its reason.
        EXPECT_TRUE(report.stop.placed);
        EXPECT_EQ(report.stop.place.line, c.place.line);
        EXPECT_EQ(report.stop.place.column, c.place.column);
        if (c.message.empty())
            EXPECT_THAT(report.stop.message, IsEmpty());
        else
            EXPECT_THAT(report.stop.message, HasSubstr(c.message));
        // Used as flags, not counts: they record whether the case named a warning or a note at
        // all. A list the case does not mention must be empty; in one it does mention, each named
        // part must be found.
        size_t warnings = 0, notes = 0;
        for (const std::string& s : c.said) {
            const bool warning = s[0] == 'w';
            const std::vector<std::string>& in = warning ? report.warnings : report.notes;
            EXPECT_TRUE(std::any_of(in.begin(), in.end(),
                                    [&](const std::string& w) { return w.find(s.substr(2)) != std::string::npos; }))
                << "not said: " << s << "\n" << list::AsText(report);
            (warning ? warnings : notes) = 1;
        }
        // nothing said that the case does not expect
        if (!warnings) EXPECT_THAT(report.warnings, IsEmpty()) << list::AsText(report);
        // The report is printed with the failure, because an unexpected note is easier to
        // understand beside the entries and the stop it belongs to.
        if (!notes) EXPECT_THAT(report.notes, IsEmpty()) << list::AsText(report);
        EXPECT_EQ(report.ignored, c.ignored);
        EXPECT_EQ(report.asMeant, c.asMeant);
    }
}

TEST(ListText, WhatWouldBeLoaded)
{
    struct Case {
        list::Report report;
        std::string last;
    };
    // These reports are kept by name because two of them are compared again below, line by line,
    // after the table has looked at their last lines.
    list::Report one = Judged("sky 1 2\n");
    list::Report ignored = Judged("sky 1 2\nsea x 1\n");
    list::Report notMeant = Judged("sky 1-2\n");
    // The last line depends on the count and on how reading ended: 1 takes the singular, 0 and 2
    // the plural, and an ignored rest is mentioned before the hint about warnings. An unread file
    // still says that no backgrounds would be loaded, except for "not-a-file", where nothing can
    // be said about loading and the line is "nothing was read".
    const std::vector<Case> cases = {
        {Judged(""), "  0 backgrounds would be loaded\n"},
        {one, "  1 background would be loaded\n"},
        {Judged("a 1 2 b 3 4"), "  2 backgrounds would be loaded\n"},
        {ignored, "  1 background would be loaded; the rest of the file is ignored\n"},
        {notMeant, "  1 background would be loaded, but not as the file means: see the warnings\n"},
        {list::Unread("f", "cannot-open", "the file does not exist"), "  no backgrounds would be loaded\n"},
        {list::Unread("f", "too-large", "the file is too large"), "  no backgrounds would be loaded\n"},
        {list::Unread("f", "bad-name", "the name \"a<b.ini\" holds '<'"), "  no backgrounds would be loaded\n"},
        {list::Unread("f", "not-a-file", "this is a pipe (a FIFO)"), "  nothing was read\n"},
    };
    for (const Case& c : cases) {
        const std::string text = list::AsText(c.report);
        // A fatal check, because the subtraction in the next step is unsigned: with a text shorter
        // than the expected ending it would wrap to a huge position, and substr would throw
        // instead of reporting the text.
        ASSERT_GE(text.size(), c.last.size());
        EXPECT_EQ(text.substr(text.size() - c.last.size()), c.last) << text;
    }
    EXPECT_EQ(list::AsText(ignored), "permovie.ini\n"
                                     "  line 1: sky 1 2\n"
                                     "  line 2, column 5: 'x' where a number is expected: this entry and every one "
                                     "after it are ignored\n"
                                     "  1 background would be loaded; the rest of the file is ignored\n");
    EXPECT_EQ(list::AsText(notMeant), "permovie.ini\n"
                                      "  line 1: sky 1 -2\n"
                                      "  warning: line 1: '1-2' reads as two numbers, 1 and -2\n"
                                      "  1 background would be loaded, but not as the file means: see the warnings\n");
    // The text escapes every byte outside printable ASCII, even the well-formed UTF-8 pair C3 A9,
    // while the JSON form decodes such a name.
    EXPECT_THAT(list::AsText(Judged("\x01\xC3\xA9 1 2")), HasSubstr("  line 1: \\x01\\xC3\\xA9 1 2\n"));
}

TEST(ListJson, TheSameFactsAsTheText)
{
    const list::Report report = Judged("sky 10 20 extra\nclouds abc 7\n");
    const std::string out = list::AsJson(report);
    // The whole report is one line with a single newline at its end, so a reader can take the
    // output line by line. Line ends inside values must be escaped for this to hold.
    ASSERT_EQ(out.back(), '\n');
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    const nlohmann::json got = nlohmann::json::parse(out);
    // In an initializer list of this library, a list of pairs that begin with strings becomes an
    // object and other lists become arrays. That is why the one entry stands in an extra pair of
    // braces, and why the empty notes are written as json::array().
    const nlohmann::json want = {
        {"file", "permovie.ini"},
        {"entries", {{{"line", 1}, {"name", "sky"}, {"value1", 10}, {"value2", 20}}}},
        {"stop",
         {{"reason", "not-a-number"}, {"line", 2}, {"column", 1}, {"message", report.stop.message}}},
        {"warnings", report.warnings},
        {"notes", nlohmann::json::array()},
        {"ignored", true},
        {"as_meant", false},
    };
    // This comparison says nothing about the order of the keys, since the library's default object
    // type sorts them when parsing. The order is checked on the raw output after it.
    EXPECT_EQ(got, want) << out;
    // in the order people have read them in
    EXPECT_EQ(out.find("{\"file\":"), 0u) << out;
    EXPECT_LT(out.find("\"entries\""), out.find("\"stop\""));
    EXPECT_LT(out.find("\"notes\""), out.find("\"ignored\""));
    EXPECT_LT(out.find("\"ignored\""), out.find("\"as_meant\""));

    // not read: no place, and a stop without words has none
    const nlohmann::json unread = nlohmann::json::parse(list::AsJson(list::Unread("f", "cannot-open", "gone")));
    // The keys stay present with a null value when there is no place, so a consumer can always
    // look them up; a 0 could be mistaken for a real line.
    EXPECT_TRUE(unread["stop"]["line"].is_null());
    EXPECT_TRUE(unread["stop"]["column"].is_null());
    EXPECT_EQ(unread["stop"]["message"], "gone");
    EXPECT_EQ(unread["entries"], nlohmann::json::array());
    // An ordinary end of file has an empty message in the report, which must come out as null
    // rather than as "".
    EXPECT_TRUE(nlohmann::json::parse(list::AsJson(Judged("sky 1 2")))["stop"]["message"].is_null());
}

TEST(ListJson, NamesOfAnyBytesLoseNothing)
{
    struct Case {
        std::string name;   // the bytes in the file
        std::string utf8;   // the name as JSON gives it, in UTF-8
    };
    // A name that is well-formed UTF-8 is kept. Otherwise each byte stands for the code point of
    // the same number, so the original bytes can be worked out again: E9 becomes C3 A9, and the
    // surrogate ED A0 80 becomes three characters, C3 AD, C2 A0 and C2 80. Surrogates, overlong
    // forms, cut sequences and values beyond U+10FFFF all have to count as malformed, or the JSON
    // would hold invalid text.
    const std::vector<Case> cases = {
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},          // U+10FFFF
        {"a\x01\x1F" "b\x7F", "a\x01\x1F" "b\x7F"},           // control characters stay, escaped
        {"n\xC2\x85\xC2\x9F\xC2\xA0", "n\xC2\x85\xC2\x9F\xC2\xA0"},
        {"caf\xE9\"x", "caf\xC3\xA9\"x"},                  // Latin-1
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},      // a surrogate: three bytes
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // beyond U+10FFFF
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                  // overlong
        {"\xE0\x80\xAF", "\xC3\xA0\xC2\x80\xC2\xAF"},
        {"\x80x", "\xC2\x80x"},
        {"\xE2\x82", "\xC3\xA2\xC2\x82"},                  // cut short
        {"\xF5\xFF", "\xC3\xB5\xC3\xBF"},
    };
    std::string file;
    // One file holds all the names, one entry to a line. This works only while no name contains
    // white space or a Ctrl-Z, which would split it or end the file early.
    for (const Case& c : cases) file += c.name + " 1 2\n";
    const std::string out = list::AsJson(Judged(file));
    // ASCII only: no control character of any kind reaches a terminal
    const auto printable = [](char c) {
        // The casts matter where char is signed: a byte such as 0xE9 would be negative there, and
        // comparisons would no longer be about the byte's value.
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    };
    // The range leaves out the last character, the newline that ends the report and is the one
    // control character allowed.
    EXPECT_TRUE(std::all_of(out.begin(), out.end() - 1, printable)) << out;
    const nlohmann::json got = nlohmann::json::parse(out);
    // Fatal, since the loop below indexes the entries by the position of the case and relies on
    // both lists being equally long and in the same order.
    ASSERT_EQ(got["entries"].size(), cases.size()) << out;
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(got["entries"][i]["name"].get<std::string>(), cases[i].utf8) << i;
    EXPECT_EQ(Utf8FromBytes(""), "");
}

// The cost of the rules over files of n and of 10n units of one shape: ten
// times as much when it grows with the file, a hundred when a rule looks at
// the rest of the file from every line. Thirty times is allowed, whatever the
// machine's speed; each size is timed in processor time at its best of
// several runs, so that neither load nor a moment of it passes for growth.
TEST(ListJudge, CostGrowsWithTheFileNoFaster)
{
    struct Shape {
        const char* label;
        // The argument counts units of the shape, not bytes, so ten times n gives ten times the
        // repeated part while a fixed beginning or end stays the same.
        std::function<std::string(size_t)> make;
    };
    // Reserving the full size first keeps the building of large inputs cheap.
    const auto times = [](const std::string& s, size_t n) {
        std::string out;
        out.reserve(s.size() * n);
        for (size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    // The shapes aim at places where a rule might scan ahead or back again and again: long runs of
    // blanks, many entries on one line, a warning on each line. With the Ctrl-Z shape the text
    // stays at 7 bytes and only the bytes behind it grow, so it measures the search for what was
    // cut off.
    const Shape shapes[] = {
        {"blank lines", [&](size_t n) { return times("\n", n); }},
        {"lines of blanks", [&](size_t n) { return times("  \t \r\n", n); }},
        {"an entry, then blank lines", [&](size_t n) { return "sky 1 2" + times("\n", n); }},
        {"blank lines, then an incomplete entry", [&](size_t n) { return "sky 1 2" + times("\n", n) + "sea"; }},
        {"blanks on one line, then an entry", [&](size_t n) { return times(" ", n) + "sky 1 2"; }},
        {"entries", [&](size_t n) { return times("sky 1 2\n", n); }},
        {"entries apart", [&](size_t n) { return times("sky 1 2\n\n\n\n\n", n); }},
        {"entries on one line", [&](size_t n) { return times("a 1 2 ", n); }},
        {"entries over lines", [&](size_t n) { return times("sky\n1\n\n2\n", n); }},
        {"keys", [&](size_t n) { return times("a=b 1 2\n", n); }},
        {"shifted", [&](size_t n) { return times("a 1 2 b\n1 2\n", n); }},
        {"sections", [&](size_t n) { return times("[a] 1 2\n", n); }},
        {"glued numbers", [&](size_t n) { return times("a 1-2\n", n); }},
        {"a long field", [&](size_t n) { return times("x", n); }},
        {"Ctrl-Z, then blank lines", [&](size_t n) { return "sky 1 2\x1A" + times("\n", n) + "sea"; }},
    };
    constexpr size_t kSmall = 3000;
    for (const Shape& shape : shapes) {
        // the thread's own processor time, not the wall clock: a run of a
        // second beside other work is preempted where one of 30 ms is not,
        // and a busy machine made the large one look 32 times the small
        const auto cpu = [] {
            timespec t = {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
        };
        // Only the judging is timed; the reading is made beforehand and shared by the runs. The
        // check on the entries also confirms that Judge keeps as many as the reader delivered.
        const auto judge = [&cpu](const list::Reading& reading) {
            const double start = cpu();
            const list::Report report = list::Judge("f", reading);
            EXPECT_EQ(report.entries.size(), reading.entries.size());
            return cpu() - start;
        };
        const list::Reading small = Read(shape.make(kSmall));
        double smallBest = judge(small);
        for (int run = 1; run < 3; ++run) smallBest = std::min(smallBest, judge(small));
        // a millisecond more for a clock that cannot tell short times apart
        const double bound = 30 * smallBest + 0.001;
        // With 1 ms for the small file the bound is 31 ms. Linear growth needs about 10 ms and
        // passes with room to spare, quadratic growth needs about 100 ms and fails.
        const list::Reading large = Read(shape.make(kSmall * 10));
        double largeBest = judge(large);
        // One run under the bound settles the matter, so further runs are made only while the best
        // so far is too slow. Noise can only add time, which is why the minimum is the fair
        // figure.
        for (int run = 1; run < 3 && largeBest >= bound; ++run) largeBest = std::min(largeBest, judge(large));
        EXPECT_LT(largeBest, bound) << shape.label << ": " << smallBest * 1e3 << " ms for " << kSmall << " of it, "
                                    << largeBest * 1e3 << " ms for ten times as many";
    }
}

}  // namespace
