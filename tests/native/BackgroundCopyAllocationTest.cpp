// The copy operations of the background records when memory runs out: each
// allocation in turn is made to fail. The sanitizers watch for leaks and double
// frees; the recording animation library shows which records were destroyed.
#include <new>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "AllocationFaults.h"
#include "BackgroundCopy.h"
#include "RecordingAnimation.h"

using namespace background_copy;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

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

TEST_F(BackgroundCopyAllocationTest, FailedCopyConstructionDestroysTheRecordsMadeOnceEachAndFreesAll)
{
    const int kFrames = 3;
    const Lines texts = Texts("s", kFrames);
    cBackground source;
    Load(source, kSourceScalars, Text("background"), texts);
    const auto before = Members(source);
    Take();

    // The allocations, in order: the list's storage, one text per record, the
    // background's text.
    const long kAllocations = 1 + kFrames + 1;
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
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
        if (!bThrew) {
            EXPECT_EQ(failAt, kAllocations + 1) << "every allocation has been made to fail once";
            EXPECT_THAT(Take(), IsEmpty());
            EXPECT_EQ(Members(*copy), before);
            copy.reset();
            Take();
            break;
        }
        // Records made before the failure go, from the first on, once each; a
        // failed text leaves the whole list to go.
        const size_t made = failAt == 1 ? 0 : std::min<size_t>(static_cast<size_t>(failAt - 2), kFrames);
        EXPECT_THAT(Take(), ElementsAreArray(FrameDestructions(Slice(texts, 0, made))));
        EXPECT_EQ(Members(source), before);
    }
}

TEST_F(BackgroundCopyAllocationTest, FailedAssignmentKeepsWhatItAssignedAndLosesNothing)
{
    // Two records over one with a short text: the list must grow and every
    // text must be copied onto the heap, so each step allocates.
    cBackground source;
    Load(source, kSourceScalars, Text("source background"), Texts("s", 2));
    const auto expected = Members(source);

    int failedInList = 0;
    int failedInText = 0;
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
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
        // values, those after it their old ones, and the list holds whole
        // records, either all old or all new.
        EXPECT_EQ(target.m_Value1, kSourceScalars.nValue1);
        EXPECT_EQ(target.m_Value2, kSourceScalars.nValue2);
        EXPECT_EQ(target.m_strText, "short");
        EXPECT_EQ(target.m_Value3, kTargetScalars.nValue3);
        EXPECT_EQ(target.m_Byte2, kTargetScalars.byByte2);
        const Frames frames = FramesOf(target);
        if (frames == FramesOf(source))
            ++failedInText;
        else if (frames == Frames{{100, "t1"}})
            ++failedInList;
        else
            ADD_FAILURE() << "the list holds neither the old records nor the new ones";
    }
    EXPECT_GT(failedInList, 0);
    EXPECT_EQ(failedInText, 1) << "the text, assigned last, fails once its list is in place";
}

}  // namespace
