// The copy operations of the background records when memory runs out: each
// allocation in turn is made to fail. The sanitizers watch for leaks and double
// frees; the recording animation library shows which records were destroyed.
#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "BackgroundCopy.h"
#include "RecordingAnimation.h"

using namespace background_copy;
using ::testing::IsEmpty;
using ::testing::IsSubsetOf;
using ::testing::UnorderedElementsAreArray;

namespace {

class BackgroundCopyAllocationTest : public RecordingAnimationTest {};

TEST_F(BackgroundCopyAllocationTest, CopyingAnEmptyListAllocatesNothing)
{
    cBackground source;
    Load(source, kSourceScalars, "short", {});
    alloc_faults::Scope scope(0);
    const cBackground copy(source);
    EXPECT_EQ(scope.Counted(), 0);
    EXPECT_EQ(Members(copy), Members(source));
}

// Which allocation belongs to which record is the standard library's
// business; what the language fixes is that the list is built before the
// background's text. So the first allocation is the list's, the last one the
// text's, and every failure in between may have made any of the records.
TEST_F(BackgroundCopyAllocationTest, FailedCopyConstructionDestroysTheRecordsMadeOnceEachAndFreesAll)
{
    const int kFrames = 3;
    const Lines texts = Texts("s", kFrames);
    cBackground source;
    Load(source, kSourceScalars, Text("background"), texts);
    const auto before = Members(source);
    Take();

    std::vector<Lines> destroyedAt;  // the records destroyed when allocation i + 1 fails
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        ASSERT_LE(failAt, 100) << "the copy never got through";
        std::optional<cBackground> copy;
        bool bThrew = false;
        {
            alloc_faults::Scope scope(failAt);
            try {
                copy.emplace(source);
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
            EXPECT_EQ(bThrew, scope.Failed());
        }
        EXPECT_EQ(Members(source), before);
        if (!bThrew) {
            EXPECT_THAT(Take(), IsEmpty());
            EXPECT_EQ(Members(*copy), before);
            copy.reset();
            Take();
            break;
        }
        // Each record made so far goes once, and only those: no text twice,
        // none that the failed copy had not made.
        const Lines destroyed = Take();
        EXPECT_THAT(destroyed, IsSubsetOf(FrameDestructions(texts)));
        destroyedAt.push_back(destroyed);
    }
    ASSERT_GE(destroyedAt.size(), static_cast<size_t>(kFrames + 2)) << "the list, each record's text, the background's text";
    EXPECT_THAT(destroyedAt.front(), IsEmpty()) << "the list's storage fails before any record exists";
    EXPECT_THAT(destroyedAt.back(), UnorderedElementsAreArray(FrameDestructions(texts)))
        << "the background's text fails with the whole list made";
}

TEST_F(BackgroundCopyAllocationTest, FailedAssignmentKeepsWhatItAssignedAndLosesNothing)
{
    // Two records over one with a short text: the list must grow and every
    // text must be copied onto the heap, so each step allocates.
    cBackground source;
    Load(source, kSourceScalars, Text("source background"), Texts("s", 2));
    const auto expected = Members(source);
    const Frames sourceFrames = FramesOf(source);
    const Frames oldFrames = {{100, "t1"}};

    std::vector<Frames> framesAt;  // what the list holds when allocation i + 1 fails
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
        ASSERT_LE(failAt, 100) << "the assignment never got through";
        cBackground target;
        Load(target, kTargetScalars, "short", {"t1"});
        bool bThrew = false;
        {
            alloc_faults::Scope scope(failAt);
            try {
                target = source;
            } catch (const std::bad_alloc&) {
                bThrew = true;
            }
        }
        if (!bThrew) {
            EXPECT_EQ(Members(target), expected);
            break;
        }
        // No rollback: the members before the failing one have their new
        // values, those after it their old ones. The text, assigned after the
        // list, is still the old one.
        EXPECT_EQ(target.m_Value1, kSourceScalars.nValue1);
        EXPECT_EQ(target.m_Value2, kSourceScalars.nValue2);
        EXPECT_EQ(target.m_strText, "short");
        EXPECT_EQ(target.m_Value3, kTargetScalars.nValue3);
        EXPECT_EQ(target.m_Byte2, kTargetScalars.byByte2);
        // Whole records only, each an old one or a copy of the source's; how
        // much of the list a failed container assignment keeps is the
        // standard library's.
        const Frames frames = FramesOf(target);
        for (const auto& frame : frames)
            EXPECT_TRUE(std::count(oldFrames.begin(), oldFrames.end(), frame) +
                            std::count(sourceFrames.begin(), sourceFrames.end(), frame) ==
                        1)
                << "a record that is neither old nor the source's: " << frame.first << " " << frame.second;
        framesAt.push_back(frames);
    }
    ASSERT_GE(framesAt.size(), 2u) << "the list and the text both allocate";
    EXPECT_EQ(framesAt.back(), sourceFrames) << "the text, assigned last, fails once its list is in place";
    EXPECT_NE(framesAt.front(), sourceFrames) << "the list's first allocation fails before it holds the new records";
}

}  // namespace
