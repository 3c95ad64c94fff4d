// Names Windows cannot hold, found in a path before any platform call: the
// rule the check and the list command share, from a table of names as people
// make them on other systems (a tab from a script, a colon from a time of
// day, a device's name, a dot at the end) and the paths they are found in.
#include <string>

#include <gtest/gtest.h>

#include "Judge.h"
#include "WindowsNames.h"

using namespace moviehost;

namespace {

using Kind = NameFault::Kind;

TEST(MoviehostWindowsNamesTest, EachFaultOfANameIsFoundWhereItIs)
{
    const struct {
        const char* path;
        Kind kind;
        const char* name;   // the name that has it
        const char* what;
        const char* meant;  // kTrailing: what Windows reads
    } cases[] = {
        // names Windows holds, the drive's colon, "." and ".." included
        {"C:\\Games\\movies\\intro.mp4", Kind::kNone, "", "", ""},
        {"movies/intro.mp4", Kind::kNone, "", "", ""},
        {"C:intro.mp4", Kind::kNone, "", "", ""},
        {"..\\movies\\.\\intro.mp4", Kind::kNone, "", "", ""},
        {"\\\\server\\share\\intro.mp4", Kind::kNone, "", "", ""},
        {"caf\xC3\xA9 \xE2\x80\x94 intro.mp4", Kind::kNone, "", "", ""},
        {"movies\\.hidden", Kind::kNone, "", "", ""},
        {"console.mp4", Kind::kNone, "", "", ""},  // CON is a device, CONSOLE is not
        {"COM0.mp4", Kind::kNone, "", "", ""},     // COM1 to COM9 only
        {"LPT10", Kind::kNone, "", "", ""},
        {"intro. mp4", Kind::kNone, "", "", ""},
        // characters, each where a person puts it
        {"movies\\intro\t2.mp4", Kind::kCharacter, "intro\t2.mp4", "a tab", ""},
        {"movies\\intro\n.mp4", Kind::kCharacter, "intro\n.mp4", "a line break", ""},
        {"intro\r.mp4", Kind::kCharacter, "intro\r.mp4", "a carriage return", ""},
        {"intro\x01.mp4", Kind::kCharacter, "intro\x01.mp4", "the control character U+0001", ""},
        {"intro\x1F.mp4", Kind::kCharacter, "intro\x1F.mp4", "the control character U+001F", ""},
        {"\"intro\".mp4", Kind::kCharacter, "\"intro\".mp4", "'\"'", ""},
        {"movies\\<intro>.mp4", Kind::kCharacter, "<intro>.mp4", "'<'", ""},
        {"intro>.mp4", Kind::kCharacter, "intro>.mp4", "'>'", ""},
        {"intro|outro.mp4", Kind::kCharacter, "intro|outro.mp4", "'|'", ""},
        {"intro?.mp4", Kind::kCharacter, "intro?.mp4", "'?'", ""},
        {"movies\\*.mp4", Kind::kCharacter, "*.mp4", "'*'", ""},
        {"C:\\movies\\12:30.mp4", Kind::kCharacter, "12:30.mp4", "':'", ""},
        {"movies:old\\intro.mp4", Kind::kCharacter, "movies:old", "':'", ""},
        {"C::intro.mp4", Kind::kCharacter, ":intro.mp4", "':'", ""},
        // the first fault from the start, in a folder's name
        {"a\tb\\c<d.mp4", Kind::kCharacter, "a\tb", "a tab", ""},
        // devices, whatever the case and the extension
        {"CON", Kind::kReserved, "CON", "CON", ""},
        {"movies\\nul.mp4", Kind::kReserved, "nul.mp4", "NUL", ""},
        {"Aux.avi", Kind::kReserved, "Aux.avi", "AUX", ""},
        {"prn.tar.gz", Kind::kReserved, "prn.tar.gz", "PRN", ""},
        {"COM1.mp4", Kind::kReserved, "COM1.mp4", "COM1", ""},
        {"lpt9", Kind::kReserved, "lpt9", "LPT9", ""},
        {"NUL .mp4", Kind::kReserved, "NUL .mp4", "NUL", ""},
        {"con\\intro.mp4", Kind::kReserved, "con", "CON", ""},
        // what Windows drops at the end of a name
        {"intro.mp4.", Kind::kTrailing, "intro.mp4.", "a dot", "intro.mp4"},
        {"intro.mp4 ", Kind::kTrailing, "intro.mp4 ", "a space", "intro.mp4"},
        {"intro.mp4. . ", Kind::kTrailing, "intro.mp4. . ", "a space", "intro.mp4"},
        {"movies.\\intro.mp4", Kind::kTrailing, "movies.", "a dot", "movies"},
        // written as they are after "\\?\": only the characters count
        {"\\\\?\\C:\\movies\\intro.mp4.", Kind::kNone, "", "", ""},
        {"\\\\?\\C:\\movies\\CON", Kind::kNone, "", "", ""},
        {"\\\\?\\C:\\movies\\a<b.mp4", Kind::kCharacter, "a<b.mp4", "'<'", ""},
        {"", Kind::kNone, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const NameFault f = WindowsNameFault(c.path);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.what, c.what);
        EXPECT_EQ(f.meant, c.meant);
    }
}

// The check says each kind of fault with its own code, in its words; the
// list command's message is the same reason's words.
TEST(MoviehostWindowsNamesTest, EachKindHasItsReason)
{
    const struct {
        const char* path;
        ReasonCode code;
        const char* words;
    } cases[] = {
        // a control character shown, so that it breaks no line of the words
        {"movies\\a\tb.mp4", ReasonCode::kNameCharacterWindowsLacks,
         "the name \"a\\tb.mp4\" holds a tab, which no file's name on Windows may have"},
        {"movies\\a\nb\x01.mp4", ReasonCode::kNameCharacterWindowsLacks, "the name \"a\\nb\\x01.mp4\" holds a line break"},
        {"movies\\nul.mp4", ReasonCode::kNameOfADevice,
         "the name \"nul.mp4\" is NUL, which Windows keeps for a device: the module would open the device"},
        {"movies\\intro.mp4.", ReasonCode::kNameEndsInWhatWindowsDrops,
         "the name \"intro.mp4.\" ends in a dot, which Windows drops: the module would look for \"intro.mp4\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Reason r = NameFaultReason(WindowsNameFault(c.path));
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(Words(r).find(c.words), std::string::npos) << Words(r);
        for (char ch : Words(r)) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << Words(r);

        // the check: before any look at the file, whatever lies there
        Facts f;
        f.path.file = c.path;
        f.path.nameFault = WindowsNameFault(c.path);
        f.path.found = PathFacts::Found::kNoFile;
        EXPECT_FALSE(PathOpens(f.path));
        const Judgement j = Judge(f);
        EXPECT_EQ(j.verdict, Verdict::kDoesNotPlay);
        ASSERT_EQ(j.reasons.size(), 1u);
        EXPECT_EQ(j.reasons[0].code, c.code) << "not 'the file does not exist'";
    }
    // a name outside the code page is said first: the module sees another name
    Facts f;
    f.path.file = "movies\\\xE2\x98\x83<.mp4";
    f.path.lost = {"\xE2\x98\x83"};
    f.path.nameFault = WindowsNameFault(f.path.file);
    const Judgement j = Judge(f);
    ASSERT_FALSE(j.reasons.empty());
    EXPECT_EQ(j.reasons[0].code, ReasonCode::kNameNotInCodePage);
}

}  // namespace
