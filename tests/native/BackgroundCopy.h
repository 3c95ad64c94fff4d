// What the copy tests of the background records share: backgrounds whose every
// member holds a value of its own, and a way to compare all members at once.
#pragma once

#include <climits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Background.h"
#include "RecordingAnimation.h"

namespace background_copy {

using Lines = std::vector<std::string>;

// Every copy test starts with a fresh recording animation library and ends
// with every background it made destroyed.
class RecordingAnimationTest : public ::testing::Test {
protected:
    void SetUp() override { recording::ResetAnimation(); }
    void TearDown() override { EXPECT_EQ(recording::LiveBackgrounds(), 0); }

    // The calls that reached the library since the last Take.
    static Lines Take()
    {
        Lines calls = recording::AnimationCalls();
        recording::ClearAnimationCalls();
        return calls;
    }
};

struct Scalars {
    int nValue1, nValue2, nValue3;
    DWORD dwValue4;
    BYTE byByte1;
    int nValue5, nValue6;
    BYTE byByte2;
};

// Every bit pattern differs between the two, so a member copied into the wrong
// place or left out shows.
constexpr Scalars kSourceScalars{INT_MIN, -1, INT_MAX, 0xFFFFFFFFu, 0xFF, 0x12345678, -7, 0x80};
constexpr Scalars kTargetScalars{1, 2, 3, 4, 5, 6, 7, 8};

// Texts too long for the string's own buffer: a text shared or freed twice by
// mistake then shows up with the sanitizers, and copying one allocates.
inline std::string Text(const std::string& tag) { return tag + " frame text, kept on the heap"; }

inline Lines Texts(const std::string& tag, int n)
{
    Lines texts;
    for (int i = 1; i <= n; ++i) texts.push_back(Text(tag + std::to_string(i)));
    return texts;
}

// Fills a background as a library would have loaded it: the scalars, the
// background's text, and one record per text with values 100, 101, ...
inline void Load(cBackground& background, const Scalars& s, const std::string& strText, const Lines& frameTexts)
{
    background.m_Value1 = s.nValue1;
    background.m_Value2 = s.nValue2;
    background.m_Value3 = s.nValue3;
    background.m_Value4 = s.dwValue4;
    background.m_Byte1 = s.byByte1;
    background.m_Value5 = s.nValue5;
    background.m_Value6 = s.nValue6;
    background.m_Byte2 = s.byByte2;
    background.m_strText = strText;
    background.m_vecFrame.reserve(frameTexts.size());
    for (const std::string& text : frameTexts) {
        background.m_vecFrame.emplace_back();
        background.m_vecFrame.back().m_Value = 100 + static_cast<int>(background.m_vecFrame.size()) - 1;
        background.m_vecFrame.back().m_strText = text;
    }
}

using Frames = std::vector<std::pair<int, std::string>>;

inline Frames FramesOf(const cBackground& background)
{
    Frames frames;
    for (const stBackgroundFrame& frame : background.m_vecFrame) frames.emplace_back(frame.m_Value, frame.m_strText);
    return frames;
}

// Every member, in declaration order.
inline auto Members(const cBackground& b)
{
    return std::make_tuple(b.m_Value1, b.m_Value2, FramesOf(b), b.m_strText, b.m_Value3, b.m_Value4, int(b.m_Byte1),
                           b.m_Value5, b.m_Value6, int(b.m_Byte2));
}

// The log lines of records destroyed holding these texts, in this order.
inline Lines FrameDestructions(const Lines& texts)
{
    Lines lines;
    for (const std::string& text : texts) lines.push_back("~stBackgroundFrame(\"" + text + "\")");
    return lines;
}

inline Lines Slice(const Lines& lines, size_t first, size_t last)
{
    return Lines(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.begin() + static_cast<std::ptrdiff_t>(last));
}

}  // namespace background_copy
