// The framework's path conversion, as the movie view calls it: 256 wide
// characters of room, of which 255 are announced.
#include <string>

#include <gtest/gtest.h>

#include "DXUtil.h"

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
        EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, path.c_str(), 255),
                  HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER))
            << length;
        EXPECT_EQ(b.Text(), std::wstring(254, L'q'));
        EXPECT_EQ(b.chars[255], kUntouched) << "wrote past the room it was given";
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
    EXPECT_EQ(DXUtil_ConvertGenericStringToWideCb(b.chars, "abc", 1), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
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
        {"\xf0\x9f\x8e\xac", std::wstring(1, static_cast<WCHAR>(0x1F3AC))},
        {"a\xff" "b", L"a\ufffdb"},
        {"a\xc3", L"a\ufffd"},          // cut sequence at the end
        {"\xc0\xaf", L"\ufffd\ufffd"},   // overlong form
        {"\xed\xa0\x80", L"\ufffd\ufffd\ufffd"},  // surrogate half
    };
    for (const Case& c : cases) {
        Buffer b;
        DXUtil_ConvertGenericStringToWideCb(b.chars, c.utf8, 255);
        EXPECT_EQ(b.Text(), c.wide) << c.utf8;
    }
}

}  // namespace
