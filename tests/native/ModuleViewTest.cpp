// The module's own movie view, reached through GetcMovieView. Kept in a test
// program of its own: the view lives until the program ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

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

    // a view of the host's own does not meet the module's
    cMovieView own;
    own.SetMovie("movie.avi", "own");
    EXPECT_TRUE(own.IsShow());
    EXPECT_FALSE(first->IsShow());
    own.Stop();
    EXPECT_TRUE(p.LiveObjects().empty());
}

// Runs from the exit list after the module's view has gone (it was registered
// before the view's first call), and tells by its exit status and a line on
// stderr what the platform heard since that call.
void ReportComUseAtExit()
{
    const recording::Platform& p = recording::Platform::Get();
    std::string heard;
    for (const std::string& call : p.Calls()) heard += call + "; ";
    const bool ended = p.ComDepth() == 0 && p.Errors().empty() && !p.Calls().empty() &&
                       p.Calls().back() == "CoUninitialize()";
    std::fprintf(stderr, "at exit: %s\n", heard.c_str());
    std::fflush(stderr);
    _exit(ended ? 0 : 1);
}

TEST(ModuleViewExitTest, TheEndOfTheProcessDestroysTheViewAndEndsItsComUse)
{
    // A process of its own, started afresh: the view must not exist before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            recording::Platform::Get().Reset();  // made before the handler, so it outlives it
            std::atexit(ReportComUseAtExit);
            GetcMovieView()->Loop(true);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0), "at exit: CoInitialize\\(null\\); CoUninitialize\\(\\); \n");
}

}  // namespace
