// Our stand-in of the animation library: a background builds one frame per
// count it is given, Run picks the frame the value falls on, Draw shows it, and
// Destroy gives back everything Create built. Numbers that make no animation
// leave a background that loads nothing but can still be run and drawn.
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "Background.h"
#include "PerMovie.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

struct RunCase {
    bool bLoop;
    DWORD dwValue;
    int frame;
};

TEST(AnimationTest, CreateBuildsAFrameListAndRunPicksTheFrameOfItsValue)
{
    cBackground background;
    ASSERT_TRUE(background.Create("sky", 3, 100, true));
    EXPECT_EQ(background.m_strText, "sky");
    ASSERT_EQ(background.m_vecFrame.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(background.m_vecFrame[i].m_Value, 100);
        EXPECT_EQ(background.m_vecFrame[i].m_strText, "frame" + std::to_string(i));
    }
    EXPECT_EQ(background.m_Byte1, 1);

    const RunCase cases[] = {
        {true, 0, 0},     {true, 99, 0},    {true, 100, 1},          {true, 299, 2},
        {true, 300, 0},   {true, 0xFFFFFFFFu, 1},  // 42949672 frames in: one past a whole round
        {false, 250, 2},  {false, 300, 2},  {false, 0xFFFFFFFFu, 2}, {false, 0, 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.dwValue) + (c.bLoop ? " looping" : " once"));
        background.m_Byte2 = c.bLoop ? 1 : 0;
        background.Run(c.dwValue);
        EXPECT_EQ(background.m_Value4, c.dwValue);
        EXPECT_EQ(background.m_Value3, c.frame);
        background.Draw();
        EXPECT_EQ(background.m_Value6, c.frame);
    }
    EXPECT_EQ(background.m_Value5, 10) << "frames drawn";
    background.Destroy();
}

TEST(AnimationTest, NumbersThatMakeNoAnimationLoadNothing)
{
    struct Case {
        const char* szName;
        int nFrames;
        int nLength;
    };
    const Case cases[] = {{"", 3, 100},      {nullptr, 3, 100},    {"sky", 0, 100},      {"sky", -1, 100},
                          {"sky", 4097, 100}, {"sky", INT_MAX, 100}, {"sky", INT_MIN, 100}, {"sky", 3, 0},
                          {"sky", 3, INT_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nFrames) + " frames of " + std::to_string(c.nLength));
        cBackground background;
        EXPECT_FALSE(background.Create(c.szName, c.nFrames, c.nLength, true));
        EXPECT_THAT(background.m_vecFrame, IsEmpty());
        EXPECT_EQ(background.m_Byte1, 0);
        background.Run(500);
        background.Draw();
        EXPECT_EQ(background.m_Value5, 0) << "nothing to draw";
        background.Destroy();
    }
    cBackground largest;
    EXPECT_TRUE(largest.Create("sky", 4096, INT_MAX, false));
    largest.Run(0xFFFFFFFFu);
    EXPECT_EQ(largest.m_Value3, 2) << "4294967295 ms into frames 2147483647 ms long";
    largest.Destroy();
}

TEST(AnimationTest, DestroyGivesBackWhatCreateBuiltAndCreateStartsAnew)
{
    cBackground background;
    background.Create("a background with a long name", 5, 10, true);
    background.Create("sea", 2, 10, true);
    EXPECT_EQ(background.m_vecFrame.size(), 2u) << "a second Create replaces the first";
    EXPECT_EQ(background.m_strText, "sea");

    background.Destroy();
    EXPECT_EQ(background.m_vecFrame.capacity(), 0u);
    EXPECT_EQ(background.m_strText, "");
    EXPECT_EQ(background.m_Byte1, 0);
}

// The module with the stand-in, as the host gets them: a set loads, drives and
// releases real backgrounds (the sanitizers watch the frame lists).
TEST(AnimationTest, ASetDrivesTheStandInsBackgrounds)
{
    namespace fs = std::filesystem;
    const fs::path home = fs::current_path();
    char dir[] = "/tmp/animation-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    fs::current_path(dir);
    fs::create_directory("client_config");
    std::ofstream("client_config/permovie.ini") << "sky 4 25\n";

    struct OpenSet : cPerMovie {
        using cPerMovie::m_pActive;
        using cPerMovie::m_vecBackground;
    } set;
    set.Create();
    set.SetActive();
    set.Show(true);
    set.Run(60);
    set.Draw();
    ASSERT_EQ(set.m_vecBackground.size(), 1u);
    const cBackground& sky = *set.m_pActive;
    EXPECT_EQ(sky.m_strText, "sky");
    EXPECT_EQ(sky.m_vecFrame.size(), 4u);
    EXPECT_EQ(sky.m_Byte2, 1) << "the set creates looping backgrounds";
    EXPECT_EQ(sky.m_Value3, 2);
    EXPECT_EQ(sky.m_Value5, 1);
    set.Destroy();

    fs::current_path(home);
    fs::remove_all(dir);
}

}  // namespace
