// The background set against a recording animation library: what reaches the
// library from each operation, in which state the set is left, and that every
// background is released exactly once, also when the library throws or memory
// runs out. Each test runs in a folder of its own, where it writes the list
// file that Create reads.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include "AllocationFaults.h"
#include "PerMovie.h"
#include "RecordingAnimation.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// Opens the fields to the test, as a host's derived class sees them.
class OpenSet : public cPerMovie {
public:
    using cPerMovie::m_bEnd;
    using cPerMovie::m_bShow;
    using cPerMovie::m_pActive;
    using cPerMovie::m_vecBackground;

    // Translates the pointers into the recorder's labels, in list order, so a test can compare the
    // set's content with the "bgN" prefixes of the call log.
    Lines Names() const
    {
        Lines names;
        for (const cBackground* p : m_vecBackground) names.push_back(recording::BackgroundName(p));
        return names;
    }
    // A null pointer has no label, so it becomes "none" and is never handed to the recorder.
    std::string Active() const { return m_pActive ? recording::BackgroundName(m_pActive) : "none"; }
};

// Counts the entries of this process's descriptor folder. The count includes "." and ".." and the
// descriptor opendir itself holds, so it means nothing alone: compare two calls, where these
// extras cancel out and a difference is a descriptor left open or closed between them. If the
// folder cannot be opened both calls give 0 and the comparison holds without having checked
// anything.
int OpenFiles()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir)) ++n;
        closedir(dir);
    }
    return n;
}

// Gives each test an empty recorder and an empty current folder, because Create looks for
// client_config/permovie.ini relative to the current folder. Destroying a set releases nothing, so
// a test that has loaded backgrounds must call Destroy on the set before it ends, or the check in
// TearDown fails.
class PerMovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        recording::ResetAnimation();
        m_home = fs::current_path();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/permovie-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        fs::current_path(m_dir);
    }
    void TearDown() override
    {
        // Runs after the test body has returned and its local sets are gone, so it counts what no
        // set can release any more.
        EXPECT_EQ(recording::LiveBackgrounds(), 0) << "backgrounds left behind";
        // Leaves the folder before deleting it, so that the process and the next SetUp, which
        // reads the current path, do not stand in a folder that no longer exists.
        fs::current_path(m_home);
        fs::remove_all(m_dir);
    }

    // Replaces the whole list, so a later call changes what the next Create reads.
    static void WriteList(const std::string& content)
    {
        fs::create_directories("client_config");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a Create can open the file. Binary mode keeps the line ends exactly as the test wrote
        // them.
        std::ofstream("client_config/permovie.ini", std::ios::binary) << content;
    }

    // Returns the calls logged since the last Take and empties the log, so each expectation covers
    // only the steps between two Takes. Calling it without using the result discards the calls of
    // the preparation.
    static Lines Take()
    {
        Lines calls = recording::AnimationCalls();
        recording::ClearAnimationCalls();
        return calls;
    }

    // A set of one background, active and shown, with the log emptied.
    static void SetUpShown(cPerMovie& set)
    {
        // With a single entry the choice is rand() % 1, which is 0 whatever the seed, so callers
        // can rely on bg1 being active.
        WriteList("sky 1 2\n");
        set.Create();
        set.SetActive();
        set.Show(true);
        Take();
    }

    fs::path m_home;
    fs::path m_dir;
};

TEST_F(PerMovieTest, FreshSetIsEmptyAndItsOperationsDoNothing)
{
    OpenSet set;
    EXPECT_FALSE(set.IsShow());
    EXPECT_TRUE(set.IsEnd());
    EXPECT_THAT(set.m_vecBackground, IsEmpty());
    EXPECT_EQ(set.m_pActive, nullptr);

    set.Run(0);
    set.Draw();
    // With an empty list the choice must be skipped, since a remainder by a count of 0 is
    // undefined.
    set.SetActive();
    set.Show(true);
    set.Run(0xFFFFFFFFu);
    set.Draw();
    set.Destroy();
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(set.m_pActive, nullptr);
    // Show only sets the flag and needs no background: the set counts as shown although nothing
    // can be drawn.
    EXPECT_TRUE(set.IsShow());
    EXPECT_TRUE(set.IsEnd());
}

TEST_F(PerMovieTest, CreateMakesOneBackgroundPerEntryInFileOrder)
{
    // Beyond the plain entry this covers a name with capitals and a dot, a minus and a plus sign
    // (+4 arrives as 4), and white space after the last entry, which must not produce a third
    // background.
    WriteList("sky 1 2\nSea.ANI -3 +4 \n\t\n");
    recording::FailCreate("Sea.ANI");
    OpenSet set;
    EXPECT_TRUE(set.Create());
    // Each background is made and created before the next one.
    EXPECT_THAT(Take(), ElementsAre("bg1.cBackground()", "bg1.Create(\"sky\", 1, 2, true)", "bg2.cBackground()",
                                    "bg2.Create(\"Sea.ANI\", -3, 4, true)"));
    EXPECT_THAT(set.Names(), ElementsAre("bg1", "bg2"));
    EXPECT_EQ(set.m_pActive, nullptr);
    EXPECT_FALSE(set.IsShow());
    EXPECT_TRUE(set.IsEnd());

    // The background whose Create failed is one like the others.
    set.m_pActive = set.m_vecBackground[1];
    // The active pointer was set by hand to bg2, so the log below shows that Run and Draw reach
    // the second background and leave bg1 alone.
    set.Show(true);
    set.Run(7);
    set.Draw();
    set.Destroy();
    EXPECT_THAT(Take(), ElementsAre("bg2.Run(7)", "bg2.Draw()", "bg1.Destroy()", "bg1.~cBackground()", "bg2.Destroy()",
                                    "bg2.~cBackground()"));
}

TEST_F(PerMovieTest, CreateWithoutAReadableFileReturnsTrueAndKeepsTheList)
{
    OpenSet set;
    // True therefore does not mean that anything was loaded; a caller has to look at the list to
    // know.
    EXPECT_TRUE(set.Create()) << "no client_config folder";
    fs::create_directories("client_config");
    EXPECT_TRUE(set.Create()) << "no file in it";
    EXPECT_THAT(Take(), IsEmpty());

    // No line end follows the last number, so the entry is complete only through the end of the
    // file, and it still has to count.
    WriteList("sky 1 2");
    set.Create();
    set.SetActive();
    Take();
    fs::remove("client_config/permovie.ini");
    EXPECT_TRUE(set.Create());
    // On Linux a folder can be opened for reading and fails only at the first read, so this case
    // can take another path through Create than the missing file does.
    fs::create_directory("client_config/permovie.ini");
    EXPECT_TRUE(set.Create()) << "a folder where the file should be";
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_THAT(set.Names(), ElementsAre("bg1"));
    EXPECT_EQ(set.Active(), "bg1");
    set.Destroy();
}

// Create never empties the list first: 2 + 2 + 1 entries give five backgrounds, with "a" and "b"
// there twice as separate objects. A host that wants to reload calls Destroy before Create.
TEST_F(PerMovieTest, EveryCreateReadsTheFileAnewAndAppends)
{
    WriteList("a 1 1 b 2 2");
    OpenSet set;
    set.Create();
    set.Create();
    WriteList("c 3 3");
    set.Create();
    EXPECT_THAT(Take(), ElementsAre("bg1.cBackground()", "bg1.Create(\"a\", 1, 1, true)", "bg2.cBackground()",
                                    "bg2.Create(\"b\", 2, 2, true)", "bg3.cBackground()", "bg3.Create(\"a\", 1, 1, true)",
                                    "bg4.cBackground()", "bg4.Create(\"b\", 2, 2, true)", "bg5.cBackground()",
                                    "bg5.Create(\"c\", 3, 3, true)"));
    EXPECT_THAT(set.Names(), ElementsAre("bg1", "bg2", "bg3", "bg4", "bg5"));
    set.Destroy();
}

TEST_F(PerMovieTest, SetActiveTakesRandModuloTheCountAndNeverSeeds)
{
    WriteList("a 1 1 b 2 2 c 3 3");
    OpenSet set;
    set.Create();
    set.Create();  // six backgrounds: the choice spans both loads

    const unsigned kSeed = 20240601;
    const int kPicks = 40;
    // The sequence is drawn twice from the same seed: here to compute the expected indices, and
    // below by SetActive itself.
    std::srand(kSeed);
    std::vector<int> expected;
    for (int i = 0; i < kPicks; ++i) expected.push_back(std::rand() % 6);
    // The 41st value of the sequence. The set gives the same one at the end only if 40 choices
    // took exactly 40 values and Destroy took none.
    const int next = std::rand();

    std::srand(kSeed);
    std::vector<int> picked;
    for (int i = 0; i < kPicks; ++i) {
        set.SetActive();
        // Turns the active pointer into its index. A pointer that is not in the list gives 6,
        // which no expected value, being 0 to 5, can equal.
        picked.push_back(static_cast<int>(std::find(set.m_vecBackground.begin(), set.m_vecBackground.end(), set.m_pActive) -
                                          set.m_vecBackground.begin()));
    }
    set.Destroy();
    EXPECT_EQ(picked, expected);
    EXPECT_EQ(std::rand(), next) << "one value of the host's sequence a choice, and no seeding";
    // Indices 0 to 2 come from the first load and 3 to 5 from the second; without a pick of 3 or
    // more the test would not show that the appended backgrounds take part.
    EXPECT_GE(*std::max_element(picked.begin(), picked.end()), 3) << "the seed should reach the second load";

    // Without backgrounds there is no active one; with one, it is always chosen.
    set.SetActive();
    EXPECT_EQ(set.m_pActive, nullptr);
    WriteList("only 1 1");
    set.Create();
    for (int i = 0; i < 5; ++i) {
        set.SetActive();
        EXPECT_EQ(set.m_pActive, set.m_vecBackground[0]);
    }
    set.Destroy();
}

TEST_F(PerMovieTest, ShowGatesRunAndDrawAndRunPassesItsValueUnchanged)
{
    OpenSet set;
    SetUpShown(set);
    // The values lie around the limits of signed and unsigned 32 bits. 0x80000000 must be logged
    // as 2147483648; a detour through a signed int would make it negative.
    for (DWORD value : {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        set.Run(value);
        EXPECT_THAT(Take(), ElementsAre("bg1.Run(" + std::to_string(value) + ")"));
    }
    set.Draw();
    EXPECT_THAT(Take(), ElementsAre("bg1.Draw()"));

    set.Show(false);
    set.Run(5);
    set.Draw();
    EXPECT_THAT(Take(), IsEmpty());

    // Shown again: the same background, whatever the end flag says.
    set.Show(true);
    // The end flag is only stored: Run goes through while it is false and Draw while it is true.
    set.End(false);
    EXPECT_FALSE(set.IsEnd());
    set.Run(6);
    set.End(true);
    set.Draw();
    EXPECT_THAT(Take(), ElementsAre("bg1.Run(6)", "bg1.Draw()"));
    set.Destroy();
}

// A host's set that decides itself when it is shown.
class GatedSet : public OpenSet {
public:
    // Counts the questions and answers from its own field, without looking at m_bShow, so a test
    // can set the two against each other.
    bool IsShow() override
    {
        ++asked;
        return answer;
    }
    int asked = 0;
    bool answer = false;
};

// Fixes the order of the two conditions: first the active pointer, then the virtual IsShow. A
// host's override may have effects of its own, so swapping them would be noticed.
TEST_F(PerMovieTest, RunAndDrawAskIsShowThroughTheVirtualTableOnlyWithAnActiveBackground)
{
    GatedSet set;
    set.answer = true;
    set.Run(1);
    set.Draw();
    EXPECT_EQ(set.asked, 0) << "without an active background nothing is asked";

    WriteList("sky 1 2");
    set.Create();
    set.SetActive();
    set.Show(true);
    set.answer = false;
    Take();
    set.Run(2);
    set.Draw();
    // One question from Run and one from Draw.
    EXPECT_EQ(set.asked, 2);
    EXPECT_THAT(Take(), IsEmpty()) << "the override says no, whatever the flag";

    // The reverse of the case above: the flag is off and the override says yes. Together they show
    // that Run and Draw never read the flag directly.
    set.Show(false);
    set.answer = true;
    set.Run(3);
    set.Draw();
    EXPECT_EQ(set.asked, 4);
    EXPECT_THAT(Take(), ElementsAre("bg1.Run(3)", "bg1.Draw()"));
    set.Destroy();
}

TEST_F(PerMovieTest, DestroyReleasesEveryBackgroundInListOrderAndForwardingStops)
{
    WriteList("a 1 1 b 2 2 c 3 3");
    OpenSet set;
    set.Create();
    set.SetActive();
    set.Show(true);
    set.End(false);
    Take();

    set.Destroy();
    EXPECT_THAT(Take(), ElementsAre("bg1.Destroy()", "bg1.~cBackground()", "bg2.Destroy()", "bg2.~cBackground()",
                                    "bg3.Destroy()", "bg3.~cBackground()"));
    EXPECT_THAT(set.m_vecBackground, IsEmpty());
    // Clearing a vector keeps its capacity, so Destroy has to give up the storage as well.
    EXPECT_EQ(set.m_vecBackground.capacity(), 0u) << "the list's storage goes too";
    EXPECT_EQ(set.m_pActive, nullptr);
    EXPECT_TRUE(set.IsShow()) << "the flags keep their values";
    EXPECT_FALSE(set.IsEnd());

    set.Run(1);
    set.Draw();
    // The second Destroy finds an empty list, so no background is released twice.
    set.Destroy();
    set.SetActive();
    set.Run(2);
    EXPECT_THAT(Take(), IsEmpty());

    set.Create();
    set.SetActive();
    set.Run(3);
    // Create logs its own calls before this one, so only the last is compared; which background is
    // active depends on rand, so its label is asked of the set.
    EXPECT_EQ(Take().back(), set.Active() + ".Run(3)");
    set.Destroy();
}

TEST_F(PerMovieTest, CopiesShareTheBackgroundsOfTheirSource)
{
    WriteList("a 1 1 b 2 2 c 3 3");
    OpenSet set;
    set.Create();
    set.SetActive();
    set.Show(true);
    set.End(false);
    const std::string active = set.Active();
    Take();
    {
        // Both copies end with this block, before the log is taken, so a release in their
        // destructors would show up in it.
        OpenSet copy(set);
        EXPECT_EQ(copy.m_vecBackground, set.m_vecBackground);
        EXPECT_EQ(copy.m_pActive, set.m_pActive);
        EXPECT_TRUE(copy.IsShow());
        EXPECT_FALSE(copy.IsEnd());
        copy.Run(9);

        OpenSet assigned;
        EXPECT_EQ(&(assigned = set), &assigned);
        EXPECT_EQ(assigned.m_vecBackground, set.m_vecBackground);
        EXPECT_EQ(assigned.m_pActive, set.m_pActive);
        EXPECT_TRUE(assigned.IsShow());
        EXPECT_FALSE(assigned.IsEnd());
        assigned.Draw();

        OpenSet& alias = assigned;
        // Self-assignment: an operator that emptied its target before copying would lose the list
        // here.
        assigned = alias;
        EXPECT_EQ(assigned.m_vecBackground, set.m_vecBackground);
        EXPECT_EQ(assigned.m_pActive, set.m_pActive);
    }
    EXPECT_THAT(Take(), ElementsAre(active + ".Run(9)", active + ".Draw()"))
        << "copies forward to the same background and release nothing";
    // One Destroy serves all three sets, as they hold the same pointers. It comes after the copies
    // are gone, because a copy still in use would be left with pointers to deleted backgrounds.
    set.Destroy();
}

// One way for the library to throw: plan arms the fault, and calls is the full log expected up to
// the moment the exception leaves Create.
struct LibraryThrows {
    const char* label;
    void (*plan)();
    Lines calls;
};

TEST_F(PerMovieTest, AnExceptionOfTheLibraryReleasesTheBackgroundNotYetInTheSetAndPassesOn)
{
    // The cases differ in what there is to release. When the constructor throws no object exists,
    // so neither Destroy nor a destructor may follow; when Create throws the object is complete
    // but not yet in the list, so it gets both. "sun" is never reached in either.
    const LibraryThrows cases[] = {
        {"the second constructor throws", [] { recording::ThrowInConstructor(2); },
         {"bg1.cBackground()", "bg1.Create(\"sky\", 1, 2, true)", "bg2.cBackground() throws"}},
        {"the second Create throws", [] { recording::ThrowInCreate("sea"); },
         {"bg1.cBackground()", "bg1.Create(\"sky\", 1, 2, true)", "bg2.cBackground()",
          "bg2.Create(\"sea\", 3, 4, true) throws", "bg2.Destroy()", "bg2.~cBackground()"}},
    };
    for (const LibraryThrows& c : cases) {
        SCOPED_TRACE(c.label);
        // Both expected logs begin at bg1, so the recorder starts afresh for each case, and the
        // fault is armed only after that.
        recording::ResetAnimation();
        WriteList("sky 1 2 sea 3 4 sun 5 6");
        c.plan();
        OpenSet set;
        const int files = OpenFiles();
        EXPECT_THROW(set.Create(), recording::AnimationError);
        EXPECT_EQ(OpenFiles(), files) << "the list file is closed";
        EXPECT_THAT(Take(), ElementsAreArray(c.calls));
        EXPECT_THAT(set.Names(), ElementsAre("bg1")) << "what was appended before stays";
        set.Destroy();
        EXPECT_THAT(Take(), ElementsAre("bg1.Destroy()", "bg1.~cBackground()"));
        EXPECT_EQ(recording::LiveBackgrounds(), 0);
    }
}

TEST_F(PerMovieTest, AFailedAllocationInCreateLosesNoBackgroundAndReachesTheHost)
{
    // Names too long for the string's own buffer, so reading them allocates.
    const Lines names = {"TheFirstBackgroundsLongName", "TheSecondBackgroundsLongName", "TheThirdBackgroundsLongName"};
    WriteList(names[0] + " 1 1\n" + names[1] + " 2 2\n" + names[2] + " 3 3\n");
    int releasedInCreate = 0;
    // Fails the first allocation, then the second and so on, each time with a fresh set, until a
    // Create gets through without an exception. This reaches each allocation in Create without the
    // test knowing how many there are.
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        recording::ResetAnimation();
        OpenSet set;
        const int files = OpenFiles();
        bool bThrew = false;
        {
            // The scope surrounds Create alone, so the test's own strings and vectors are not the
            // ones to fail.
            alloc_faults::Scope scope(failAt);
            try {
                set.Create();
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        EXPECT_EQ(OpenFiles(), files) << "the list file is closed";
        const Lines calls = Take();
        const Lines inSet = set.Names();
        if (!bThrew) {
            // Stream extraction can swallow an exception and merely set a state bit, which looks
            // like the end of the input. Create would then return normally with fewer than three
            // backgrounds, and this catches it.
            EXPECT_EQ(inSet.size(), names.size()) << "a failure is never taken for the end of the file";
            set.Destroy();
            break;
        }
        // Every background made is in the set, or was released, once.
        for (int n = 1; n <= static_cast<int>(names.size()); ++n) {
            const std::string bg = "bg" + std::to_string(n);
            const auto made = std::count(calls.begin(), calls.end(), bg + ".cBackground()");
            const auto destroyed = std::count(calls.begin(), calls.end(), bg + ".Destroy()");
            const auto destructed = std::count(calls.begin(), calls.end(), bg + ".~cBackground()");
            const bool kept = std::find(inSet.begin(), inSet.end(), bg) != inSet.end();
            // For example, if bg2 was constructed and the list then failed to grow, made is 1 and
            // kept is false, so one Destroy is due. A background in the set, or one never
            // constructed, is due none.
            EXPECT_EQ(destroyed, made && !kept ? 1 : 0) << bg;
            EXPECT_EQ(destructed, destroyed) << bg;
            releasedInCreate += static_cast<int>(destroyed);
        }
        set.Destroy();
        EXPECT_EQ(recording::LiveBackgrounds(), 0);
    }
    // Keeps the loop from passing emptily: if no failure ever fell between making a background and
    // storing it, the release checked above would never have run.
    EXPECT_GT(releasedInCreate, 0) << "the list could not grow at least once";
}

}  // namespace
