// The reading of the background list file, on a table of contents: which
// entries are handed over, in which order, and where and why reading stops.
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "AllocationFaults.h"
#include "BackgroundList.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// What the tests compare of an entry handed over: its name and both numbers. The entry's offset is
// left out, so the cases say nothing about it; a test that needs offName collects it in its own
// receiver.
struct Entry {
    std::string name;
    int n1;
    int n2;
    bool operator==(const Entry& o) const { return name == o.name && n1 == o.n1 && n2 == o.n2; }
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Entry.
// PrintToString escapes unprintable bytes, which keeps a failure readable for names such as
// "\x80\xFF\x01\x7F".
void PrintTo(const Entry& e, std::ostream* os) { *os << '{' << ::testing::PrintToString(e.name) << ", " << e.n1 << ", " << e.n2 << '}'; }

using Stop = BackgroundListStop;

// One input with the whole result expected of it. When the input runs out, at a clean end or with
// a number missing, the expected offset is the length of the content, trailing white space
// included.
struct Case {
    std::string label;
    std::string content;
    std::vector<Entry> entries;
    Stop stop;
    // 0 is the name, 1 and 2 are the numbers; a clean end counts as field 0, because a name would
    // have come next.
    int field;          // the field that ended the reading
    // Counted in bytes from 0: in "sky 1 2 big 2147483648 1" the number out of range is field 1 of
    // the second entry and starts at offset 12.
    std::streamoff at;  // where it lies
};

// Collects what ReadBackgroundList hands over. The fields are copied inside the receiver because
// the reader uses the same entry again for the next one; a kept reference would show later values.
std::vector<Entry> Read(std::istream& in, BackgroundListEnd& end)
{
    std::vector<Entry> entries;
    end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) { entries.push_back({e.strName, e.nValue1, e.nValue2}); });
    return entries;
}

// The table behind both reading functions: a case added here is run with positions and without
// them, so its expectations must hold for both.
std::vector<Case> Cases()
{
    const std::vector<Entry> two = {{"sky", 1, 2}, {"sea", 3, 4}};
    // A number ends at the first byte that cannot belong to it, and the next field starts right
    // there, with no white space needed between. In "sky 1x 2" the 1 at offset 4 is taken as the
    // first number, and field 2 then fails on the x at offset 5.
    std::vector<Case> cases = {
        {"empty file", "", {}, Stop::EndOfFile, 0, 0},
        {"white space only", " \t\n\v\f\r", {}, Stop::EndOfFile, 0, 6},
        {"last number is the last byte", "sky 1 2\nsea 3 4", two, Stop::EndOfFile, 0, 15},
        {"CR LF line ends", "sky 1 2\r\nsea 3 4\r\n", two, Stop::EndOfFile, 0, 18},
        {"six fields on one line", "sky 1 2 sea 3 4\n", two, Stop::EndOfFile, 0, 16},
        {"six fields on six lines", "sky\n1\n2\nsea\n3\n4\n", two, Stop::EndOfFile, 0, 16},
        {"entries over lines, in any white space", "\t sky\v1\f2\r\r\n\nsea 3\t\t4", two, Stop::EndOfFile, 0, 21},
        // The extra word becomes a name, and the next line's name sits where
        // a number is expected.
        {"a fourth field shifts the rest", "sky 1 2 extra\nsea 3 4\n", {{"sky", 1, 2}}, Stop::NotANumber, 1, 14},
        {"letters behind digits begin the next field", "sky 1 2x 3 4", {{"sky", 1, 2}, {"x", 3, 4}}, Stop::EndOfFile, 0, 12},
        {"letters behind the first number", "sky 1x 2", {}, Stop::NotANumber, 2, 5},
        {"hexadecimal is a zero and letters", "sky 0x10 2", {}, Stop::NotANumber, 2, 5},
        {"signs and leading zeros", "a +7 -0012 b 007 -0 c +0 00",
         {{"a", 7, -12}, {"b", 7, 0}, {"c", 0, 0}}, Stop::EndOfFile, 0, 27},
        {"the signed 32-bit limits", "max 2147483647 -2147483648", {{"max", 2147483647, -2147483647 - 1}}, Stop::EndOfFile, 0, 26},
        {"just above the range", "sky 1 2 big 2147483648 1", {{"sky", 1, 2}}, Stop::OutOfRange, 1, 12},
        {"just below the range", "small 1 -2147483649", {}, Stop::OutOfRange, 2, 8},
        {"far beyond 64 bits", "huge 99999999999999999999999 1", {}, Stop::OutOfRange, 1, 5},
        {"a sign without digits", "sky - 2", {}, Stop::NotANumber, 1, 4},
        {"a sign at the end of the file", "sky -", {}, Stop::NotANumber, 1, 4},
        {"the file ends after a name", "sky 1 2 sea", {{"sky", 1, 2}}, Stop::MissingNumber, 1, 11},
        {"the file ends after a first number", "sky 1 2 sea 3 \n", {{"sky", 1, 2}}, Stop::MissingNumber, 2, 15},
        // The entry is read into the same storage each time: a limit value of
        // the entry before must not make a missing number look out of range.
        {"the file ends after a name, behind a limit", "a 1 2147483647 b 1", {{"a", 1, 2147483647}},
         Stop::MissingNumber, 2, 18},
        {"the file ends after a name, behind the lowest", "a -2147483648 1 b", {{"a", -2147483647 - 1, 1}},
         Stop::MissingNumber, 1, 17},
        {"a byte-order mark stays in the first name", "\xEF\xBB\xBFsky 1 2", {{"\xEF\xBB\xBFsky", 1, 2}}, Stop::EndOfFile, 0, 10},
        {"names byte for byte, no sections or comments",
         "Sky.TGA 1 2\n[Section] 3 4\n;comment 5 6\n#x=y 7 8\n\x80\xFF\x01\x7F 9 10\n",
         {{"Sky.TGA", 1, 2}, {"[Section]", 3, 4}, {";comment", 5, 6}, {"#x=y", 7, 8}, {"\x80\xFF\x01\x7F", 9, 10}},
         Stop::EndOfFile, 0, 58},
        {"a zero byte is part of a name", std::string("a\0b 1 2", 7), {{std::string("a\0b", 3), 1, 2}}, Stop::EndOfFile, 0, 7},
        {"a name has no length limit", std::string(100000, 'n') + " 1 2", {{std::string(100000, 'n'), 1, 2}},
         Stop::EndOfFile, 0, 100004},
        // Only a file read in text mode on Windows ends there.
        {"a Ctrl-Z byte is a byte like any other", "sky 1 1 \x1A" "sea 2 2", {{"sky", 1, 1}, {"\x1A" "sea", 2, 2}},
         Stop::EndOfFile, 0, 16},
        {"the same name twice is two entries", "sky 1 2 sky 1 2", {{"sky", 1, 2}, {"sky", 1, 2}}, Stop::EndOfFile, 0, 15},
    };
    // Whatever white space follows the last entry.
    for (char space : std::string(" \t\n\v\f\r")) {
        // The label gives the character's code, as the character itself would not show in a trace.
        // The offset is the 7 bytes of "sky 1 2" plus 2 of white space, so the end is reported
        // behind the white space and not behind the last digit.
        cases.push_back({"trailing white space " + std::to_string(int(space)), "sky 1 2" + std::string(2, space),
                         {{"sky", 1, 2}}, Stop::EndOfFile, 0, 9});
    }
    return cases;
}

TEST(BackgroundListTest, ReadsEntriesUntilTheEndOrTheFirstFieldThatCannotBeRead)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::istringstream in(c.content);
        BackgroundListEnd end{};
        // Read fills end as a side effect, so this line has to come before the three checks of
        // end.
        EXPECT_THAT(Read(in, end), ElementsAreArray(c.entries));
        EXPECT_EQ(end.stop, c.stop);
        EXPECT_EQ(end.nField, c.field);
        EXPECT_EQ(end.offField, c.at);
    }
}

// Runs the same table through ReadBackgroundEntries, which must agree on entries and failing field
// but reports -1 for each offset. The reason for stopping may differ in a single case, picked out
// by its label below.
TEST(BackgroundListTest, TheSetsReadingWithoutPositionsReadsTheSameEntries)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.label);
        std::istringstream in(c.content);
        std::vector<Entry> entries;
        std::vector<std::streamoff> names;
        const BackgroundListEnd end = ReadBackgroundEntries(in, [&](const BackgroundListEntry& e) {
            entries.push_back({e.strName, e.nValue1, e.nValue2});
            names.push_back(e.offName);
        });
        EXPECT_THAT(entries, ElementsAreArray(c.entries));
        EXPECT_THAT(names, ::testing::Each(-1));
        EXPECT_EQ(end.offField, -1);
        EXPECT_EQ(end.nField, c.field);
        // without looking ahead, a lone sign at the end reads as a number missing
        const bool loneSignAtEnd = c.label == "a sign at the end of the file";
        // The exception hangs on the label's exact text: renaming that case in Cases() would make
        // this check expect NotANumber. "sky - 2", where more input follows the sign, is
        // NotANumber in both readings.
        EXPECT_EQ(end.stop, loneSignAtEnd ? Stop::MissingNumber : c.stop);
    }
}

TEST(BackgroundListTest, HandsEachEntryOverBeforeTheNextFieldIsRead)
{
    // "sky" starts at 0 and its last digit ends at 7; "sea" starts at 10 and its last digit ends
    // at 17. "tail" is then taken as a third name, so its first number is missing at 22, the end
    // of the input.
    std::istringstream in("sky 1 2 \n sea 3 4 tail");
    std::vector<std::streamoff> names;
    std::vector<std::streamoff> positions;
    const BackgroundListEnd end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) {
        names.push_back(e.offName);
        // A seek by 0 from the current place just reports the position. Asking the buffer instead
        // of calling tellg() keeps the stream's state flags out of it, as tellg() answers -1 on a
        // failed stream.
        positions.push_back(in.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in));
    });
    EXPECT_THAT(names, ElementsAre(0, 10));
    EXPECT_THAT(positions, ElementsAre(7, 17)) << "the stream stands just behind each entry's last digit";
    EXPECT_EQ(end.stop, Stop::MissingNumber);
    EXPECT_EQ(end.offField, 22);

    // What the receiver throws passes through, and nothing further is read.
    std::istringstream again("sky 1 2 sea 3 4");
    int handed = 0;
    EXPECT_THROW(ReadBackgroundList(again,
                                    [&](const BackgroundListEntry&) {
                                        ++handed;
                                        throw std::runtime_error("receiver");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(again.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in), 7);
}

// Standard string extraction catches an exception thrown while it stores characters, sets badbit,
// and rethrows only if badbit is in the exception mask. The test runs both masks; the 64-letter
// name is there to need heap storage.
TEST(BackgroundListTest, FailedAllocationReachesTheCallerOnlyWithBadbitInTheMask)
{
    const std::string content = std::string(64, 'n') + " 1 2";
    for (bool badbitMask : {false, true}) {
        SCOPED_TRACE(badbitMask ? "badbit in the mask" : "default mask");
        std::istringstream in(content);
        if (badbitMask) in.exceptions(std::ios_base::badbit);
        int handed = 0;
        bool bThrew = false;
        BackgroundListEnd end{};
        {
            // Opened after the stream has been given its content, so the allocations made for that
            // are not the ones counted.
            alloc_faults::Scope scope(1);  // the name's storage
            try {
                end = ReadBackgroundList(in, [&](const BackgroundListEntry&) { ++handed; });
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
            EXPECT_TRUE(scope.Failed());
        }
        EXPECT_EQ(handed, 0);
        // When the exception gets out, end is never assigned and still holds its initial value;
        // that is why the stop reason is checked for the default mask alone.
        EXPECT_EQ(bThrew, badbitMask);
        // The standard extraction alone takes the failure for a broken stream.
        if (!badbitMask) EXPECT_EQ(end.stop, Stop::ReadError);
    }
}

TEST(BackgroundListTest, AStreamThatCannotBeReadEndsTheReading)
{
    // A folder opens as a file here, and fails at the first read.
    char dir[] = "/tmp/background-list-XXXXXX";
    // mkdtemp writes the final name over the X's, so dir has to be a writable array and not a
    // pointer to a literal.
    ASSERT_NE(mkdtemp(dir), nullptr);
    using Reader = BackgroundListEnd (*)(std::istream&, const std::function<void(const BackgroundListEntry&)>&);
    // Both functions share one signature, so a table of pointers can run each of them under both
    // masks.
    const std::pair<const char*, Reader> readers[] = {
        {"with positions", &ReadBackgroundList},
        {"the set's reading", &ReadBackgroundEntries},
    };
    for (const auto& [how, read] : readers) {
        for (bool badbitMask : {false, true}) {
            SCOPED_TRACE(std::string(how) + (badbitMask ? ", badbit in the mask" : ", default mask"));
            std::ifstream in(dir);
            ASSERT_TRUE(in.is_open());
            if (badbitMask) in.exceptions(std::ios_base::badbit);
            int handed = 0;
            // There is no try block here on purpose of the check: even with badbit in the mask, a
            // failed read must come back as ReadError, and an exception escaping the reader would
            // fail the test.
            const BackgroundListEnd end = read(in, [&](const BackgroundListEntry&) { ++handed; });
            EXPECT_EQ(handed, 0);
            EXPECT_EQ(end.stop, Stop::ReadError);
            EXPECT_EQ(end.nField, 0);
        }
    }
    rmdir(dir);
}

}  // namespace
