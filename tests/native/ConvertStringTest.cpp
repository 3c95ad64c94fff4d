// The framework's path conversion, as the movie view calls it: 256 wide
// characters of room, of which 255 are announced. A host that passes the
// exact size of its own buffer relies on where the cut falls. The same table
// runs natively (UTF-8 into 32-bit wide characters) and under Wine, where the
// conversion is MultiByteToWideChar from the ANSI code page; the Windows test
// program declares UTF-8 as its code page, so both read the same bytes alike
// and a character beyond the 16-bit range becomes a surrogate pair there.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "DXUtil.h"
// the status codes it answers, and the code page it reads
#include "Platform.h"

namespace {

constexpr WCHAR kUntouched = 0x7777;

struct Buffer {
    WCHAR chars[256];
    Buffer()
    {
        for (WCHAR& c : chars) c = kUntouched;
    }
    std::wstring Text() const { return std::wstring(chars); }
};

const HRESULT kCut = HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);

// A clapper board, U+1F3AC: one wide character natively, two on Windows.
const char kClapperUtf8[] = "\xf0\x9f\x8e\xac";
const std::wstring kClapper = L"\U0001F3AC";

#if defined(_WIN32)
TEST(ConvertStringTest, TheProcessReadsNarrowStringsAsUtf8)
{
    ASSERT_EQ(GetACP(), static_cast<UINT>(CP_UTF8)) << "the test program's manifest did not take effect";
}
#endif

TEST(ConvertStringTest, PathsUpTo254CharactersArriveWhole)
{
    for (size_t length : {0u, 1u, 100u, 253u, 254u}) {
        Buffer b;
        const std::string path(length, 'p');
        EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, path.c_str(), 255), S_OK) << length;
        EXPECT_EQ(b.Text(), std::wstring(length, L'p'));
        EXPECT_EQ(b.chars[255], kUntouched);
    }
}

TEST(ConvertStringTest, LongerPathsAreCutTerminatedAndReportedCut)
{
    for (size_t length : {255u, 256u, 300u, 100000u}) {
        Buffer b;
        const std::string path(length, 'q');
        EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, path.c_str(), 255), kCut) << length;
        EXPECT_EQ(b.Text(), std::wstring(254, L'q'));
        EXPECT_EQ(b.chars[255], kUntouched) << "wrote past the room it was given";
    }
}

TEST(ConvertStringTest, TheCutKeepsRoomMinusOneAndNeverWritesTheEndOfTheRoom)
{
    // Rooms a host may pass for buffers of its own: the text of room - 1
    // characters fits, one more is cut to room - 1 and reported cut.
    for (int room : {2, 8, 64, 255}) {
        for (int length : {room - 1, room, room + 1}) {
            SCOPED_TRACE("room " + std::to_string(room) + ", " + std::to_string(length) + " characters");
            Buffer b;
            const std::string path(static_cast<size_t>(length), 'r');
            const bool fits = length < room;
            EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, path.c_str(), room), fits ? S_OK : kCut);
            EXPECT_EQ(b.Text(), std::wstring(static_cast<size_t>(fits ? length : room - 1), L'r'));
            EXPECT_EQ(b.chars[room], kUntouched);
        }
    }
}

TEST(ConvertStringTest, ACharacterAtTheCutIsKeptWholeOrLeftOut)
{
    // The clapper board as the last character of a path in 255 characters of
    // room: whole where it fits, otherwise left out with the cut reported,
    // never half of a surrogate pair.
    for (size_t before : {250u, 251u, 252u, 253u, 254u}) {
        SCOPED_TRACE(std::to_string(before) + " characters before it");
        Buffer b;
        const std::string path = std::string(before, 's') + kClapperUtf8;
        const std::wstring whole = std::wstring(before, L's') + kClapper;
        const bool fits = whole.size() <= 254;
        EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, path.c_str(), 255), fits ? S_OK : kCut);
        EXPECT_EQ(b.Text(), fits ? whole : std::wstring(std::min<size_t>(before, 254), L's'));
        EXPECT_EQ(b.chars[255], kUntouched);
    }
}

TEST(ConvertStringTest, NullPathGivesAnEmptyString)
{
    Buffer b;
    EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, nullptr, 255), E_INVALIDARG);
    EXPECT_EQ(b.chars[0], 0);
    EXPECT_EQ(b.chars[1], kUntouched);
}

TEST(ConvertStringTest, NoRoomWritesNothing)
{
    Buffer b;
    EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, "abc", 0), E_INVALIDARG);
    EXPECT_EQ(b.chars[0], kUntouched);
    EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(nullptr, "abc", 255), E_INVALIDARG);
    EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, "abc", 1), kCut);
    EXPECT_EQ(b.chars[0], 0);
    EXPECT_EQ(b.chars[1], kUntouched);
}

TEST(ConvertStringTest, Utf8IsDecodedAndMalformedBytesBecomeReplacements)
{
    struct Case {
        const char* utf8;
        std::wstring wide;
    } const cases[] = {
        {"caf\xc3\xa9", L"caf\u00e9"},
        {"\xe6\x98\xa0\xe7\x94\xbb.mp4", L"\u6620\u753b.mp4"},
        {kClapperUtf8, kClapper},
        {"a\xff" "b", L"a\ufffdb"},
        {"a\xc3", L"a\ufffd"},          // cut sequence at the end
        {"\xc0\xaf", L"\ufffd\ufffd"},   // overlong form
#if !defined(_WIN32)
        // a surrogate half: one replacement a byte here; how many the
        // platform's decoder makes is its own (Wine 8: two)
        {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd"},
#endif
    };
    for (const Case& c : cases) {
        Buffer b;
        DXUtil_ConvertGenericStringToWideCb(b.chars, c.utf8, 255);
        EXPECT_EQ(b.Text(), c.wide) << c.utf8;
    }
}

}  // namespace
