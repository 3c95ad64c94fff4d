// The background set on Windows: a real client_config\permovie.ini under the
// current directory, read by Movie.dll, whose backgrounds are made by our
// Animation.dll. What the test sees of each background is what the stand-in
// made of the entry it was given.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Background.h"
#include "PerMovie.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

namespace {

class OpenSet : public cPerMovie {
public:
    using cPerMovie::m_pActive;
    using cPerMovie::m_vecBackground;

    // Each background as name, frames asked for, frame length, frames built.
    std::vector<std::string> Loaded() const
    {
        std::vector<std::string> loaded;
        for (const cBackground* p : m_vecBackground)
            loaded.push_back(p->m_strText + " " + std::to_string(p->m_Value1) + " " + std::to_string(p->m_Value2) + " " +
                             std::to_string(p->m_vecFrame.size()));
        return loaded;
    }
};

class PerMovieFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_NE(GetTempPathA(MAX_PATH, temp), 0u);
        m_dir = fs::path(temp) / ("permovie-" + std::to_string(GetCurrentProcessId()));
        fs::remove_all(m_dir);
        ASSERT_TRUE(fs::create_directory(m_dir));
        char home[MAX_PATH];
        ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, home), 0u);
        m_home = home;
        ASSERT_TRUE(SetCurrentDirectoryA(m_dir.string().c_str()));
    }
    void TearDown() override
    {
        SetCurrentDirectoryA(m_home.c_str());
        fs::remove_all(m_dir);
    }

    // Writes the bytes as they stand into folder\client_config\permovie.ini.
    static void WriteList(const fs::path& folder, const std::string& content)
    {
        fs::create_directories(folder / "client_config");
        std::ofstream((folder / "client_config" / "permovie.ini").string(), std::ios::binary) << content;
    }

    fs::path m_dir;
    std::string m_home;
};

TEST_F(PerMovieFileTest, LoadsTheListFileThroughTheAnimationLibraryAndDrivesTheActiveBackground)
{
    WriteList(".", "sky 3 100\r\nSea.ANI 2 50\r\n");
    OpenSet set;
    EXPECT_TRUE(set.Create());
    EXPECT_THAT(set.Loaded(), ElementsAre("sky 3 100 3", "Sea.ANI 2 50 2"));
    for (const cBackground* p : set.m_vecBackground) {
        EXPECT_EQ(p->m_Byte1, 1) << "loaded";
        EXPECT_EQ(p->m_Byte2, 1) << "the set asks for looping backgrounds";
    }

    // The module's rand is the C runtime's that this program seeds too.
    std::srand(12345);
    const int expected = std::rand() % 2;
    std::srand(12345);
    set.SetActive();
    ASSERT_EQ(set.m_pActive, set.m_vecBackground[expected]);

    set.Show(true);
    set.Run(4294967295u);
    set.Draw();
    const cBackground& active = *set.m_pActive;
    EXPECT_EQ(active.m_Value4, 4294967295u) << "Run's value arrives unchanged";
    EXPECT_EQ(active.m_Value5, 1) << "one frame drawn";

    set.Show(false);
    set.Run(7);
    set.Draw();
    EXPECT_EQ(active.m_Value4, 4294967295u);
    EXPECT_EQ(active.m_Value5, 1);

    set.Destroy();
    EXPECT_THAT(set.m_vecBackground, IsEmpty());
    EXPECT_EQ(set.m_pActive, nullptr);
}

TEST_F(PerMovieFileTest, EachCreateReadsTheFileUnderTheCurrentDirectoryOfThatMoment)
{
    WriteList("a", "first 1 10");
    WriteList("b", "second 2 20\nthird 3 30\n");
    fs::create_directory("empty");

    OpenSet set;
    ASSERT_TRUE(SetCurrentDirectoryA("a"));
    set.Create();
    ASSERT_TRUE(SetCurrentDirectoryA("..\\b"));
    set.Create();
    ASSERT_TRUE(SetCurrentDirectoryA("..\\empty"));
    EXPECT_TRUE(set.Create());
    EXPECT_THAT(set.Loaded(), ElementsAre("first 1 10 1", "second 2 20 2", "third 3 30 3"));

    // A folder where the file should be is no list.
    fs::create_directories("client_config\\permovie.ini");
    EXPECT_TRUE(set.Create());
    EXPECT_EQ(set.m_vecBackground.size(), 3u);
    set.Destroy();
}

TEST_F(PerMovieFileTest, BytesReachTheLibraryAsTheyStand)
{
    // No code page conversion, no byte-order mark, and line ends of any kind.
    WriteList(".", "\xEF\xBB\xBF\xC9t\xE9 1 1\r\rNAME.tga 2 2\n\r\n");
    OpenSet set;
    set.Create();
    EXPECT_THAT(set.Loaded(), ElementsAre("\xEF\xBB\xBF\xC9t\xE9 1 1 1", "NAME.tga 2 2 2"));
    set.Destroy();
}

TEST_F(PerMovieFileTest, AListLongerThanTheStreamsBufferIsReadToItsEnd)
{
    // Several refills of the buffer, with line ends translated on the way.
    std::string content;
    for (int i = 0; i < 3000; ++i) content += "background" + std::to_string(i) + " 1 " + std::to_string(i + 1) + "\r\n";
    ASSERT_GT(content.size(), 3 * 8192u);
    WriteList(".", content);
    OpenSet set;
    set.Create();
    const std::vector<std::string> loaded = set.Loaded();
    ASSERT_EQ(loaded.size(), 3000u);
    EXPECT_EQ(loaded[0], "background0 1 1 1");
    EXPECT_EQ(loaded[1234], "background1234 1 1235 1");
    EXPECT_EQ(loaded[2999], "background2999 1 3000 1");
    set.Destroy();
}

TEST_F(PerMovieFileTest, TextModeEndsTheFileAtControlZ)
{
    // The C runtime reads a text-mode file only up to a Ctrl-Z byte, so here,
    // unlike the native build, what follows one is not read.
    WriteList(".", "sky 1 1\r\n\x1A" "sea 2 2\r\n");
    OpenSet set;
    set.Create();
    EXPECT_THAT(set.Loaded(), ElementsAre("sky 1 1 1"));
    set.Destroy();
}

}  // namespace
