// The module's copy operations of the background records, against a recording
// animation library: what they copy, and that the only operation of the library
// they reach is the frame record's destructor, once for each record discarded.
// Built natively and, under Wine, through Movie.dll's exports.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BackgroundCopy.h"
#include "RecordingAnimation.h"

using namespace background_copy;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

namespace {

class BackgroundCopyTest : public RecordingAnimationTest {};

TEST_F(BackgroundCopyTest, FrameRecordCopiesHoldTextsOfTheirOwn)
{
    {
        const stBackgroundFrame fresh;
        EXPECT_EQ(fresh.m_Value, 0);
        EXPECT_EQ(fresh.m_strText, "");

        stBackgroundFrame source;
        source.m_Value = -5;
        source.m_strText = Text("source");

        stBackgroundFrame copy(source);
        EXPECT_EQ(copy.m_Value, -5);
        EXPECT_EQ(copy.m_strText, Text("source"));

        stBackgroundFrame target;
        target.m_Value = 9;
        target.m_strText = Text("target");
        EXPECT_EQ(&(target = source), &target);
        EXPECT_EQ(target.m_Value, -5);
        EXPECT_EQ(target.m_strText, Text("source"));

        source.m_strText[0] = 'X';
        EXPECT_EQ(copy.m_strText, Text("source"));
        EXPECT_EQ(target.m_strText, Text("source"));

        stBackgroundFrame& alias = target;
        target = alias;
        EXPECT_EQ(target.m_Value, -5);
        EXPECT_EQ(target.m_strText, Text("source"));
        EXPECT_THAT(Take(), IsEmpty()) << "constructing and copying records reaches no library";
    }
    // Four records go out of scope: each through the library's destructor.
    EXPECT_THAT(Take(),
                ElementsAreArray(FrameDestructions({Text("source"), Text("source"), "X" + Text("source").substr(1), ""})));
}

TEST_F(BackgroundCopyTest, CopyConstructionCopiesEveryMemberIntoListsOfItsOwn)
{
    for (int frames : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(frames) + " frame records");
        recording::ResetAnimation();
        Lines changedTexts;
        {
            cBackground source;
            Load(source, kSourceScalars, Text("background"), Texts("s", frames));
            Take();

            cBackground copy(source);
            EXPECT_THAT(Take(), IsEmpty()) << "a copy runs no operation of the library";
            EXPECT_EQ(Members(copy), Members(source));
            if (frames == 0) {
                EXPECT_EQ(copy.m_vecFrame.data(), nullptr) << "an empty list stays without storage";
                EXPECT_EQ(copy.m_vecFrame.capacity(), 0u);
            }

            // Changing the source afterwards, its texts in place included,
            // leaves the copy as it was.
            const auto copied = Members(copy);
            source.m_strText[0] = 'X';
            Load(source, kTargetScalars, Text("changed"), {});
            for (stBackgroundFrame& frame : source.m_vecFrame) frame.m_strText[0] = 'X';
            EXPECT_EQ(Members(copy), copied);
            for (const stBackgroundFrame& frame : source.m_vecFrame) changedTexts.push_back(frame.m_strText);
            Take();
        }
        // The copy is destroyed by the library's destructor like any
        // background, its records with it (in the container's own order).
        const Lines destroyed = Take();
        ASSERT_EQ(destroyed.size(), 2u + static_cast<size_t>(2 * frames));
        EXPECT_EQ(destroyed[0], "bg2.~cBackground()");
        EXPECT_THAT(Slice(destroyed, 1, 1 + frames), UnorderedElementsAreArray(FrameDestructions(Texts("s", frames))));
        EXPECT_EQ(destroyed[1 + frames], "bg1.~cBackground()");
        EXPECT_THAT(Slice(destroyed, 2 + frames, destroyed.size()),
                    UnorderedElementsAreArray(FrameDestructions(changedTexts)));
    }
}

struct AssignmentCase {
    int sourceFrames;
    int targetFrames;
    // The records the assignment discards, by the target's old frame numbers
    // (from 1), in any order: the container overwrites the records it can and
    // destroys the surplus, or rebuilds the list when it has too little room.
    std::vector<int> destroyed;
};

TEST_F(BackgroundCopyTest, AssignmentCopiesEveryMemberAndDestroysWhatItDiscardsOnce)
{
    const AssignmentCase cases[] = {
        {2, 5, {3, 4, 5}},
        {0, 3, {1, 2, 3}},
        {3, 0, {}},
        {2, 2, {}},
        {5, 2, {1, 2}},
    };
    for (const AssignmentCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.sourceFrames) + " records over " + std::to_string(c.targetFrames));
        recording::ResetAnimation();
        cBackground source;
        Load(source, kSourceScalars, Text("source background"), Texts("s", c.sourceFrames));
        cBackground target;
        Load(target, kTargetScalars, Text("target background"), Texts("t", c.targetFrames));
        Take();

        EXPECT_EQ(&(target = source), &target);
        Lines destroyed;
        for (int n : c.destroyed) destroyed.push_back(Text("t" + std::to_string(n)));
        EXPECT_THAT(Take(), UnorderedElementsAreArray(FrameDestructions(destroyed)));
        EXPECT_EQ(Members(target), Members(source));

        // the target's texts are its own
        const auto assigned = Members(target);
        source.m_strText[0] = 'X';
        for (stBackgroundFrame& frame : source.m_vecFrame) frame.m_strText[0] = 'X';
        EXPECT_EQ(Members(target), assigned);
    }
}

TEST_F(BackgroundCopyTest, SelfAssignmentChangesNothing)
{
    cBackground background;
    Load(background, kSourceScalars, Text("background"), Texts("f", 3));
    const auto before = Members(background);
    const stBackgroundFrame* storage = background.m_vecFrame.data();
    Take();

    cBackground& alias = background;
    EXPECT_EQ(&(background = alias), &background);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(Members(background), before);
    EXPECT_EQ(background.m_vecFrame.data(), storage);
}

}  // namespace
