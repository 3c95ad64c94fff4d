// The module's own movie view, reached through GetcMovieView. Kept in a test
// program of its own: the view lives until the program ends.
#include <gtest/gtest.h>

#include "MovieView.h"
#include "RecordingPlatform.h"

namespace {

TEST(ModuleViewTest, FirstCallMakesTheViewOnceLaterCallsReturnIt)
{
    recording::Platform& p = recording::Platform::Get();
    p.Reset();

    cMovieView* first = GetcMovieView();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(p.Calls(), std::vector<std::string>{"CoInitialize(null)"});
    EXPECT_FALSE(first->IsShow());
    EXPECT_FALSE(first->IsLoop());
    EXPECT_FALSE(first->IsPlaying());

    p.ClearCalls();
    EXPECT_EQ(GetcMovieView(), first);
    EXPECT_TRUE(p.Calls().empty()) << "the second call constructs nothing";

    // a view of the host's own is another object, and they do not meet
    cMovieView own;
    EXPECT_NE(&own, first);
    own.SetMovie("movie.avi", "own");
    EXPECT_TRUE(own.IsShow());
    EXPECT_FALSE(first->IsShow());
    own.Stop();
    EXPECT_TRUE(p.LiveObjects().empty());
}

}  // namespace
