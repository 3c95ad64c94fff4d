// Background sets the way a game host uses them for hours, and list files
// nobody would write by hand, against our animation library: with the
// sanitizers on, whatever a set loaded must be given back.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <stdlib.h>

#include "Background.h"
#include "PerMovie.h"

namespace fs = std::filesystem;

namespace {

// Makes the two members public under this type, so the tests can look at the loaded list and the
// active background directly. The set must be declared as OpenSet for that to work.
class OpenSet : public cPerMovie {
public:
    using cPerMovie::m_pActive;
    using cPerMovie::m_vecBackground;
};

// Gives each test an empty working directory of its own, because the list file is named by a
// relative path. The working directory belongs to the whole process, so these tests cannot share a
// process with threads that rely on it.
class BackgroundStressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = fs::current_path();
        char dir[] = "/tmp/permovie-stress-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        fs::current_path(dir_);
        fs::create_directories("client_config");
    }
    void TearDown() override
    {
        // Leaves the directory before deleting it; otherwise later relative paths in this process
        // would start from a directory that is gone.
        fs::current_path(home_);
        fs::remove_all(dir_);
    }

    fs::path home_, dir_;
};

TEST_F(BackgroundStressTest, TenThousandCyclesOfAHostsFrameLoop)
{
    // The temporary stream is closed at the end of this statement, so the list is complete on disk
    // before Create reads it.
    std::ofstream("client_config/permovie.ini") << "sky 4 100\nclouds 8 50\r\nrain 2 25\n";
    OpenSet set;
    set.Show(true);
    for (int cycle = 0; cycle < 10000; ++cycle) {
        ASSERT_TRUE(set.Create());
        ASSERT_EQ(set.m_vecBackground.size(), 3u) << "cycle " << cycle;
        set.SetActive();
        ASSERT_NE(set.m_pActive, nullptr);
        for (DWORD frame = 0; frame < 5; ++frame) {
            // Times rise by 40 within a cycle and fall back at the next: cycle 0 ends at 160,
            // cycle 1 starts at 1.
            set.Run(frame * 40 + static_cast<DWORD>(cycle));
            set.Draw();
        }
        set.Destroy();
        ASSERT_TRUE(set.m_vecBackground.empty());
        ASSERT_EQ(set.m_pActive, nullptr);
    }
}

TEST_F(BackgroundStressTest, AHundredThousandEntries)
{
    {
        // The enclosing block closes the file before Create runs. The first numbers go from 1 to
        // 7, the second from 0 to 49, so zeros occur too.
        std::ofstream list("client_config/permovie.ini");
        for (int i = 0; i < 100000; ++i) list << "background" << i << ' ' << (i % 7 + 1) << ' ' << (i % 50) << '\n';
    }
    OpenSet set;
    set.Create();
    ASSERT_EQ(set.m_vecBackground.size(), 100000u);
    set.SetActive();
    set.Show(true);
    // The largest value a 32-bit DWORD can hold, passed as the very first time.
    set.Run(4294967295u);
    set.Draw();
    set.Destroy();
    EXPECT_TRUE(set.m_vecBackground.empty());
    EXPECT_EQ(set.m_vecBackground.capacity(), 0u) << "the list's storage is given back too";
}

TEST_F(BackgroundStressTest, ANameOfTenMegabytes)
{
    const std::string name(10 * 1024 * 1024, 'n');
    std::ofstream("client_config/permovie.ini") << name << " 3 10\nsmall 1 1\n";
    OpenSet set;
    set.Create();
    ASSERT_EQ(set.m_vecBackground.size(), 2u);
    // our animation library keeps the name it was given, byte for byte
    EXPECT_EQ(set.m_vecBackground[0]->m_strText.size(), name.size());
    // The entry behind the huge name shows that reading went on correctly after it.
    EXPECT_EQ(set.m_vecBackground[1]->m_strText, "small");
    set.Destroy();
}

}  // namespace
