// The movie view against the recording platform: which platform calls each
// operation makes, in which order and with which arguments, what every failure
// branch leaves behind, and that every reference is given back.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "MovieView.h"
#include "RecordingPlatform.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

namespace {

// Checks a movie view by comparing the text log of platform calls it causes with expected lists,
// and by counting the references still held on each recorded object. The fixture resets the shared
// platform around each test and reports live objects or platform errors left at the end. Two full
// scripts, one for setting a movie and one for destroying it, are the base; the failure cases
// derive their expectation by removing lines from the first. Small derived views open the
// protected fields or record virtual calls. The log keeps growing until Take empties it, so tests
// call Take just before the step they examine.
const HWND kWindow = reinterpret_cast<HWND>(0x1234);
// Differs from kWindow so that the handle printed in a logged call shows which window reached it.
const HWND kOtherWindow = reinterpret_cast<HWND>(0x5678);

// Opens the fields to the test, as a host's derived class sees them.
class OpenView : public cMovieView {
public:
    using cMovieView::m_bLoop;
    using cMovieView::m_bShow;
    using cMovieView::m_hWnd;
    using cMovieView::m_pBasicAudio;
    using cMovieView::m_pGraphBuilder;
    using cMovieView::m_pMediaControl;
    using cMovieView::m_pMediaEventEx;
    using cMovieView::m_pMediaPosition;
    using cMovieView::m_pMediaSeeking;
    using cMovieView::m_pWindowlessControl;
    using cMovieView::m_strName;

    // Covers the seven interface pointers only. Window, name and flags may still be set when this
    // is true, as they are after Destroy.
    bool HoldsNoInterface() const
    {
        return !m_pGraphBuilder && !m_pMediaControl && !m_pMediaPosition && !m_pMediaEventEx && !m_pMediaSeeking &&
               !m_pBasicAudio && !m_pWindowlessControl;
    }
};

// The whole log of a first SetMovie with path movie.avi and window 0x1234. Object names carry a
// running number, so the list fits only the first graph and renderer after a platform reset; the
// next movie logs graph2 and vmr2. The filter configuration and the base filter are released on
// the way, while the windowless control is kept and has no Release here.
const Lines kSetMovieCalls = {
    "CoCreateInstance(CLSID_FilterGraph, null, CLSCTX_INPROC_SERVER, IID_IGraphBuilder)",
    "CoCreateInstance(CLSID_VideoMixingRenderer, null, CLSCTX_INPROC, IID_IBaseFilter)",
    "graph1.IGraphBuilder::AddFilter(vmr1, \"Video Mixing Renderer\")",
    "vmr1.IBaseFilter::QueryInterface(IID_IVMRFilterConfig)",
    "vmr1.IVMRFilterConfig::SetRenderingMode(2)",
    "vmr1.IVMRFilterConfig::Release()",
    "vmr1.IBaseFilter::QueryInterface(IID_IVMRWindowlessControl)",
    "vmr1.IVMRWindowlessControl::SetVideoClippingWindow(0x1234)",
    "vmr1.IVMRWindowlessControl::SetBorderColor(0)",
    "vmr1.IBaseFilter::Release()",
    "graph1.IGraphBuilder::RenderFile(\"movie.avi\", null)",
    "graph1.IGraphBuilder::QueryInterface(IID_IMediaControl)",
    "graph1.IGraphBuilder::QueryInterface(IID_IMediaEventEx)",
    "graph1.IGraphBuilder::QueryInterface(IID_IMediaSeeking)",
    "graph1.IGraphBuilder::QueryInterface(IID_IMediaPosition)",
    "graph1.IGraphBuilder::QueryInterface(IID_IBasicAudio)",
    "SetRect(0, 0, 800, 600)",
    "vmr1.IVMRWindowlessControl::SetVideoPosition(null, {0, 0, 800, 600})",
};

// One release for each interface the view keeps, with the graph builder last. Six of them count
// against graph1 and one against vmr1.
const Lines kDestroyCalls = {
    "vmr1.IVMRWindowlessControl::Release()", "graph1.IMediaPosition::Release()",
    "graph1.IBasicAudio::Release()",         "graph1.IMediaSeeking::Release()",
    "graph1.IMediaControl::Release()",       "graph1.IMediaEventEx::Release()",
    "graph1.IGraphBuilder::Release()",
};

// Keeps the order of the remaining lines and drops every copy of a removed one. An entry that
// matches no line is ignored, so a misspelt entry shows up only as an expected call that never
// came.
Lines Without(const Lines& lines, const Lines& removed)
{
    Lines kept;
    for (const std::string& line : lines) {
        bool drop = false;
        for (const std::string& r : removed) drop = drop || r == line;
        if (!drop) kept.push_back(line);
    }
    return kept;
}

// Views declared in a test body are destroyed before TearDown runs, so anything still alive there
// is a reference that was not given back.
class MovieViewTest : public ::testing::Test {
protected:
    void SetUp() override { P().Reset(); }
    void TearDown() override
    {
        EXPECT_THAT(P().LiveObjects(), IsEmpty()) << "references left behind";
        EXPECT_THAT(P().Errors(), IsEmpty());
        P().Reset();
    }

    static recording::Platform& P() { return recording::Platform::Get(); }

    // The calls made since the last Take.
    static Lines Take()
    {
        // Copied before the log is cleared, so the caller's lines survive ClearCalls.
        Lines calls = P().Calls();
        P().ClearCalls();
        return calls;
    }

    // A view bound to kWindow with movie.avi set, and the log emptied.
    static void SetUpMovie(cMovieView& view)
    {
        // Create has to come first, because SetMovie hands the stored window to the renderer as
        // its clipping window.
        view.Create(kWindow);
        view.SetMovie("movie.avi", "intro");
        Take();
    }
};

TEST_F(MovieViewTest, FreshViewIsEmptyAndItsOperationsDoNothing)
{
    {
        // The inner block ends the view's life before the last check, so that the CoUninitialize
        // from its destruction can be read from the log.
        OpenView view;
        EXPECT_THAT(Take(), ElementsAre("CoInitialize(null)"));
        EXPECT_FALSE(view.IsShow());
        EXPECT_FALSE(view.IsLoop());
        EXPECT_FALSE(view.IsPlaying());
        EXPECT_TRUE(view.HoldsNoInterface());
        EXPECT_EQ(view.m_hWnd, nullptr);
        // A view without a name holds the text "null", not an empty string.
        EXPECT_EQ(view.m_strName, "null");

        view.Play(false, false);
        view.Draw();
        // Run gets the smallest and the largest value of its type; neither may cause a platform
        // call.
        view.Run(0);
        view.Run(std::numeric_limits<DWORD>::max());
        view.Destroy();
        view.Stop();
        EXPECT_THAT(Take(), IsEmpty());
        EXPECT_FALSE(view.IsShow());
        EXPECT_TRUE(view.HoldsNoInterface());
    }
    EXPECT_THAT(Take(), ElementsAre("CoUninitialize()"));
    EXPECT_EQ(P().ComDepth(), 0);
}

TEST_F(MovieViewTest, CreateStoresAnyWindowAndCallsNothing)
{
    OpenView view;
    Take();
    EXPECT_TRUE(view.Create(kWindow));
    EXPECT_EQ(view.m_hWnd, kWindow);
    // A null window is accepted and overwrites the stored handle.
    EXPECT_TRUE(view.Create(nullptr));
    EXPECT_EQ(view.m_hWnd, nullptr);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(MovieViewTest, SetMovieBuildsTheGraphInOrderAndShowsTheView)
{
    OpenView view;
    view.Create(kWindow);
    Take();

    view.SetMovie("movie.avi", "intro");
    EXPECT_THAT(Take(), ElementsAreArray(kSetMovieCalls));
    EXPECT_TRUE(view.IsShow());
    EXPECT_EQ(view.m_strName, "intro");
    EXPECT_NE(view.m_pGraphBuilder, nullptr);
    EXPECT_NE(view.m_pMediaControl, nullptr);
    EXPECT_NE(view.m_pMediaEventEx, nullptr);
    EXPECT_NE(view.m_pMediaSeeking, nullptr);
    EXPECT_NE(view.m_pMediaPosition, nullptr);
    EXPECT_NE(view.m_pBasicAudio, nullptr);
    EXPECT_NE(view.m_pWindowlessControl, nullptr);
    // the graph holds the renderer; the view only its windowless control
    EXPECT_EQ(P().References("vmr1"), 2u);
    // Six is the builder itself plus the five interfaces queried from the graph: control, events,
    // seeking, position and audio. They share one count.
    EXPECT_EQ(P().References("graph1"), 6u);

    view.Destroy();
    EXPECT_THAT(Take(), ElementsAreArray(kDestroyCalls));
    EXPECT_TRUE(view.HoldsNoInterface());
}

TEST_F(MovieViewTest, SetMovieStoresTheNameOrNullForNone)
{
    OpenView view;
    view.SetMovie("movie.avi", nullptr);
    EXPECT_EQ(view.m_strName, "null");
    std::string name = "intro";
    view.SetMovie("movie.avi", name.c_str());
    // Changing the caller's buffer after the call shows that the view keeps its own copy of the
    // name and not the pointer.
    name[0] = 'X';
    EXPECT_EQ(view.m_strName, "intro");
    view.Stop();
}

TEST_F(MovieViewTest, PathReachesRenderFileConvertedAndCutToTheBuffer)
{
    struct Case {
        std::string path;
        std::string rendered;
    };
    // The longest path that arrives whole: 254 characters pass unchanged, while 300 are cut to
    // their first 254.
    const std::string longest(254, 'a');
    const Case cases[] = {
        {"C:\\movies\\intro.avi", "C:\\movies\\intro.avi"},
        {"caf\xc3\xa9.avi", "caf\xc3\xa9.avi"},
        {longest, longest},
        {std::string(300, 'b'), std::string(254, 'b')},
        {"", ""},
    };
    for (const Case& c : cases) {
        OpenView view;
        view.SetMovie(c.path.c_str(), "name");
        const Lines calls = Take();
        // Matched by its ending because the platform is not reset between cases, so the number in
        // the graph's name rises with each one.
        EXPECT_THAT(calls, ::testing::Contains(::testing::EndsWith(".IGraphBuilder::RenderFile(\"" + c.rendered +
                                                                   "\", null)")))
            << "path of " << c.path.size() << " bytes";
        view.Stop();
        Take();
    }
}

TEST_F(MovieViewTest, NullPathRendersAnEmptyName)
{
    OpenView view;
    view.SetMovie(nullptr, nullptr);
    // A null path does not stop the build: the file is still rendered, under an empty name, and
    // the view is shown.
    EXPECT_THAT(Take(), ::testing::Contains("graph1.IGraphBuilder::RenderFile(\"\", null)"));
    EXPECT_TRUE(view.IsShow());
    view.Stop();
}

TEST_F(MovieViewTest, SecondSetMovieReleasesTheFirstMovieBeforeTheNewGraph)
{
    OpenView view;
    SetUpMovie(view);
    view.SetMovie("other.mp4", "second");
    const Lines calls = Take();
    // Stops the test on a short log, since the range and the index below would otherwise read past
    // its end.
    ASSERT_GE(calls.size(), kDestroyCalls.size() + 1);
    // The first seven calls must be the complete teardown of the old movie, and the eighth creates
    // the new graph. The two movies therefore never hold their graphs at the same time.
    EXPECT_EQ(Lines(calls.begin(), calls.begin() + kDestroyCalls.size()), kDestroyCalls);
    EXPECT_EQ(calls[kDestroyCalls.size()],
              "CoCreateInstance(CLSID_FilterGraph, null, CLSCTX_INPROC_SERVER, IID_IGraphBuilder)");
    EXPECT_EQ(P().References("graph1"), 0u);
    EXPECT_EQ(P().References("vmr1"), 0u);
    EXPECT_THAT(calls, ::testing::Contains("graph2.IGraphBuilder::RenderFile(\"other.mp4\", null)"));
    view.Stop();
}

TEST_F(MovieViewTest, PlayRunsTheGraphWhateverItsFlags)
{
    OpenView view;
    SetUpMovie(view);
    view.Play(false, false);
    EXPECT_THAT(Take(), ElementsAre("graph1.IMediaControl::Run()"));
    // Both flags are turned over against the call above, and the one logged call stays the same.
    view.Play(true, true);
    EXPECT_THAT(Take(), ElementsAre("graph1.IMediaControl::Run()"));
    view.Stop();
}

TEST_F(MovieViewTest, DrawRepaintsInsideItsOwnPaintCycle)
{
    OpenView view;
    SetUpMovie(view);
    view.Draw();
    // The same context value appears in the repaint and in EndPaint, so the video is drawn with
    // the context of this paint cycle and before it closes.
    EXPECT_THAT(Take(), ElementsAre("BeginPaint(0x1234)", "vmr1.IVMRWindowlessControl::RepaintVideo(0x1234, 0xdc01)",
                                    "EndPaint(0x1234, 0xdc01)"));
    view.Stop();
}

TEST_F(MovieViewTest, ShowGatesDrawButNotPlayback)
{
    OpenView view;
    SetUpMovie(view);
    // Position 1.0 of 2.0 lies before the end, so IsPlaying can answer true while the view is
    // hidden.
    P().SetPosition(1.0, 2.0);
    view.Play(false, false);
    view.Show(false);
    // Drops the lines of Play, so the empty log below speaks for Draw alone.
    Take();
    view.Draw();
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_TRUE(view.IsPlaying());
    view.Show(true);
    Take();
    view.Draw();
    EXPECT_THAT(Take(), ::testing::Contains("vmr1.IVMRWindowlessControl::RepaintVideo(0x1234, 0xdc01)"));
    view.Stop();
}

TEST_F(MovieViewTest, AnotherWindowReachesDrawAtOnceAndTheRendererAtTheNextMovie)
{
    OpenView view;
    SetUpMovie(view);
    // Create only replaces the stored handle. Draw reads that handle at each call, whereas the
    // renderer got its clipping window during SetMovie and is told of the new one by the next
    // SetMovie.
    view.Create(kOtherWindow);
    EXPECT_THAT(Take(), IsEmpty()) << "the renderer keeps its window until the next movie";
    view.Draw();
    EXPECT_THAT(Take(), ElementsAre("BeginPaint(0x5678)", "vmr1.IVMRWindowlessControl::RepaintVideo(0x5678, 0xdc01)",
                                    "EndPaint(0x5678, 0xdc01)"));
    view.SetMovie("movie.avi", "intro");
    EXPECT_THAT(Take(), ::testing::Contains("vmr2.IVMRWindowlessControl::SetVideoClippingWindow(0x5678)"));
    view.Stop();
}

TEST_F(MovieViewTest, StopHidesAndReleasesInOrder)
{
    OpenView view;
    SetUpMovie(view);
    view.Loop(true);
    view.Stop();
    EXPECT_THAT(Take(), ElementsAreArray(kDestroyCalls));
    EXPECT_FALSE(view.IsShow());
    // With the position interface released there is nothing to ask, and the answer is false
    // without a platform call.
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_TRUE(view.HoldsNoInterface());
    view.Draw();
    view.Play(false, false);
    EXPECT_THAT(Take(), IsEmpty());
    // the rest is the host's and stays
    EXPECT_EQ(view.m_hWnd, kWindow);
    EXPECT_TRUE(view.IsLoop());
    EXPECT_EQ(view.m_strName, "intro");
}

TEST_F(MovieViewTest, DestroyLeavesFlagsWindowAndNameAlone)
{
    OpenView view;
    SetUpMovie(view);
    view.Loop(true);
    view.Destroy();
    // Destroy only releases interfaces; hiding the view is the part that Stop adds.
    EXPECT_TRUE(view.IsShow());
    EXPECT_TRUE(view.IsLoop());
    EXPECT_EQ(view.m_hWnd, kWindow);
    EXPECT_EQ(view.m_strName, "intro");
    EXPECT_FALSE(view.IsPlaying());
    Take();
    // The first Destroy cleared the pointers, so a second one finds nothing to release. Pointers
    // left in place would be released twice.
    view.Destroy();
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(MovieViewTest, LoopIsOnlyStored)
{
    OpenView view;
    SetUpMovie(view);
    view.Loop(true);
    EXPECT_TRUE(view.IsLoop());
    // Position equal to duration is the end of the movie. Even with looping on, the view answers
    // false and makes only the two queries, with no seek back to the start.
    P().SetPosition(2.0, 2.0);
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_THAT(Take(), ElementsAre("graph1.IMediaPosition::get_CurrentPosition()", "graph1.IMediaPosition::get_Duration()"));
    view.Loop(false);
    EXPECT_FALSE(view.IsLoop());
    view.Stop();
}

TEST_F(MovieViewTest, IsPlayingComparesPositionWithDuration)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The view plays exactly when position is less than duration: 9.5 of 10.0 plays, 10.0 of 10.0
    // does not. A comparison with NaN is false, so an unknown position or duration counts as not
    // playing, while an infinite duration counts as playing from 0.0.
    struct Case {
        double position, duration;
        bool playing;
    } const cases[] = {
        {9.5, 10.0, true}, {10.0, 10.0, false}, {10.5, 10.0, false}, {0.0, 10.0, true},   {0.0, 0.0, false},
        {nan, 10.0, false}, {0.0, nan, false},  {nan, nan, false},   {0.0, inf, true},    {-1.0, 0.0, true},
    };
    OpenView view;
    SetUpMovie(view);
    // Play is not called here. The answer rests on the two numbers alone, so a movie that was set
    // but not started can count as playing.
    for (const Case& c : cases) {
        P().SetPosition(c.position, c.duration);
        EXPECT_EQ(view.IsPlaying(), c.playing) << "position " << c.position << ", duration " << c.duration;
    }
    view.Stop();
}

TEST_F(MovieViewTest, IsPlayingIsFalseWhenEitherQueryFails)
{
    for (const char* failing : {"graph1.IMediaPosition::get_CurrentPosition()", "graph1.IMediaPosition::get_Duration()"}) {
        // Starts the object numbers over, so the second pass makes graph1 again, the name used in
        // the failing call and in the expected lines.
        P().Reset();
        OpenView view;
        SetUpMovie(view);
        // At 1.0 of 10.0 the answer would be true, so a false below can only come from the failed
        // query.
        P().SetPosition(1.0, 10.0);
        P().SetResult(failing, E_FAIL);
        EXPECT_FALSE(view.IsPlaying()) << failing;
        // Both queries are made even when the first one fails.
        EXPECT_THAT(Take(), ElementsAre("graph1.IMediaPosition::get_CurrentPosition()",
                                        "graph1.IMediaPosition::get_Duration()"));
        view.Stop();
    }
}

// Each failing platform step, and the calls of SetMovie it takes away.
struct FailureCase {
    // Also gives the test its name once spaces are stripped, so it must differ between cases in
    // its letters and digits.
    const char* what;
    // Has to match the logged text exactly, object number and arguments included, because the
    // forced result is looked up by it.
    const char* failingCall;
    HRESULT result;
    Lines missing;      // calls of the full SetMovie that no longer happen
    bool canDraw;       // a windowless control was obtained
    bool canPlay;       // a media control was obtained
    bool knowsPosition; // a position interface was obtained
};

// The failing call is itself logged, so it is not listed as missing. A renderer that cannot join
// the graph is still released, so its Release is absent from that list, unlike the case where it
// was never created. An empty list means the build carries on to its end: after a failed
// RenderFile the interfaces are still queried, and Play still runs the graph.
const FailureCase kFailures[] = {
    {"renderer cannot be created", "CoCreateInstance(CLSID_VideoMixingRenderer, null, CLSCTX_INPROC, IID_IBaseFilter)",
     REGDB_E_CLASSNOTREG,
     {"graph1.IGraphBuilder::AddFilter(vmr1, \"Video Mixing Renderer\")",
      "vmr1.IBaseFilter::QueryInterface(IID_IVMRFilterConfig)", "vmr1.IVMRFilterConfig::SetRenderingMode(2)",
      "vmr1.IVMRFilterConfig::Release()", "vmr1.IBaseFilter::QueryInterface(IID_IVMRWindowlessControl)",
      "vmr1.IVMRWindowlessControl::SetVideoClippingWindow(0x1234)", "vmr1.IVMRWindowlessControl::SetBorderColor(0)",
      "vmr1.IBaseFilter::Release()", "SetRect(0, 0, 800, 600)",
      "vmr1.IVMRWindowlessControl::SetVideoPosition(null, {0, 0, 800, 600})"},
     false, true, true},
    {"renderer cannot join the graph", "graph1.IGraphBuilder::AddFilter(vmr1, \"Video Mixing Renderer\")", E_FAIL,
     {"vmr1.IBaseFilter::QueryInterface(IID_IVMRFilterConfig)", "vmr1.IVMRFilterConfig::SetRenderingMode(2)",
      "vmr1.IVMRFilterConfig::Release()", "vmr1.IBaseFilter::QueryInterface(IID_IVMRWindowlessControl)",
      "vmr1.IVMRWindowlessControl::SetVideoClippingWindow(0x1234)", "vmr1.IVMRWindowlessControl::SetBorderColor(0)",
      "SetRect(0, 0, 800, 600)", "vmr1.IVMRWindowlessControl::SetVideoPosition(null, {0, 0, 800, 600})"},
     false, true, true},
    {"renderer has no configuration", "vmr1.IBaseFilter::QueryInterface(IID_IVMRFilterConfig)", E_NOINTERFACE,
     {"vmr1.IVMRFilterConfig::SetRenderingMode(2)", "vmr1.IVMRFilterConfig::Release()"},
     true, true, true},
    {"renderer has no windowless control", "vmr1.IBaseFilter::QueryInterface(IID_IVMRWindowlessControl)",
     E_NOINTERFACE,
     {"vmr1.IVMRWindowlessControl::SetVideoClippingWindow(0x1234)", "vmr1.IVMRWindowlessControl::SetBorderColor(0)",
      "SetRect(0, 0, 800, 600)", "vmr1.IVMRWindowlessControl::SetVideoPosition(null, {0, 0, 800, 600})"},
     false, true, true},
    {"statuses not examined", "vmr1.IVMRFilterConfig::SetRenderingMode(2)", E_FAIL, {}, true, true, true},
    {"file cannot be rendered", "graph1.IGraphBuilder::RenderFile(\"movie.avi\", null)", VFW_E_CANNOT_RENDER, {},
     true, true, true},
    {"graph has no media control", "graph1.IGraphBuilder::QueryInterface(IID_IMediaControl)", E_NOINTERFACE, {},
     true, false, true},
    {"graph has no position", "graph1.IGraphBuilder::QueryInterface(IID_IMediaPosition)", E_NOINTERFACE, {}, true,
     true, false},
};

// The first base brings the reset, Take and the leak check, so each failure branch is also checked
// for lost references; the second supplies the case to TEST_P.
class SetMovieFailureTest : public MovieViewTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SetMovieFailureTest, SkipsWhatDependsOnTheFailedStepOnly)
{
    const FailureCase& c = GetParam();
    // Set before the view exists, so the result is in place when SetMovie reaches the call.
    P().SetResult(c.failingCall, c.result);
    P().SetPosition(1.0, 10.0);
    OpenView view;
    view.Create(kWindow);
    Take();

    view.SetMovie("movie.avi", "intro");
    EXPECT_THAT(Take(), ElementsAreArray(Without(kSetMovieCalls, c.missing)));
    EXPECT_TRUE(view.IsShow()) << "the view is shown whatever failed";
    EXPECT_EQ(view.m_strName, "intro");

    view.Draw();
    // Draw leaves a line in the log only when it has a windowless control, so a log that is not
    // empty stands for having one. Play is judged the same way by its media control.
    EXPECT_EQ(!Take().empty(), c.canDraw);
    view.Play(false, false);
    EXPECT_EQ(!Take().empty(), c.canPlay);
    EXPECT_EQ(view.IsPlaying(), c.knowsPosition);
    view.Stop();
}

INSTANTIATE_TEST_SUITE_P(EachStep, SetMovieFailureTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // GoogleTest allows no spaces in a parameter's name, so "graph has no
                             // position" becomes "graphhasnoposition".
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char can hold.
                             for (const char* c = info.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                             return name;
                         });

TEST_F(MovieViewTest, WithoutAGraphNothingIsRenderedButTheViewIsShown)
{
    P().SetResult("CoCreateInstance(CLSID_FilterGraph, null, CLSCTX_INPROC_SERVER, IID_IGraphBuilder)",
                  CO_E_NOTINITIALIZED);
    OpenView view;
    view.Create(kWindow);
    Take();
    view.SetMovie("movie.avi", "intro");
    // The failed creation is the only call: no renderer is made for a missing graph, and nothing
    // is released.
    EXPECT_THAT(Take(), ElementsAre(kSetMovieCalls[0]));
    EXPECT_TRUE(view.HoldsNoInterface());
    EXPECT_TRUE(view.IsShow());
    EXPECT_EQ(view.m_strName, "intro");
    view.Play(false, false);
    view.Draw();
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_THAT(Take(), IsEmpty());
}

// A host's class that overrides the operations the view calls on itself.
class CountingView : public cMovieView {
public:
    // Holds the view's calls on itself in order, apart from the platform's own log.
    Lines seen;
    // The answer IsShow gives, independent of the base's flag, so that a test can make the two
    // disagree.
    bool shown = true;
    // Notes the call and then passes it on; without the base call the movie's references would
    // stay behind.
    void Destroy() override
    {
        seen.push_back("Destroy");
        cMovieView::Destroy();
    }
    void Show(bool b) override
    {
        seen.push_back(b ? "Show(true)" : "Show(false)");
        cMovieView::Show(b);
    }
    bool IsShow() override
    {
        seen.push_back("IsShow");
        return shown;
    }
    void InitializeWindowlessVMR() override
    {
        seen.push_back("InitializeWindowlessVMR");
        cMovieView::InitializeWindowlessVMR();
    }
};

TEST_F(MovieViewTest, OperationsCallEachOtherThroughTheTable)
{
    CountingView view;
    view.Create(kWindow);
    view.SetMovie("movie.avi", "intro");
    // Destroy comes first so that the old movie is gone before the renderer is built, and the view
    // is shown last.
    EXPECT_THAT(view.seen, ElementsAre("Destroy", "InitializeWindowlessVMR", "Show(true)"));
    view.seen.clear();

    // The base's own flag is still true after SetMovie, so a Draw that paints nothing must have
    // asked the override.
    view.shown = false;
    Take();
    view.Draw();
    EXPECT_THAT(view.seen, ElementsAre("IsShow"));
    EXPECT_THAT(Take(), IsEmpty()) << "an override of IsShow decides whether Draw paints";
    view.seen.clear();

    view.Stop();
    EXPECT_THAT(view.seen, ElementsAre("Show(false)", "Destroy"));
}

TEST_F(MovieViewTest, DrawWithoutControlDoesNotAskIsShow)
{
    CountingView view;
    // The missing control ends Draw before it asks whether the view is shown.
    view.Draw();
    EXPECT_THAT(view.seen, IsEmpty());
}

TEST_F(MovieViewTest, CopyTakesItsOwnReferencesAndComUse)
{
    OpenView source;
    SetUpMovie(source);
    source.Loop(true);
    {
        OpenView copy(source);
        // One AddRef for each of the seven interfaces, and a CoInitialize of the copy's own, which
        // its destruction pairs below.
        EXPECT_THAT(Take(), ElementsAre("graph1.IGraphBuilder::AddRef()", "graph1.IMediaControl::AddRef()",
                                        "graph1.IMediaPosition::AddRef()", "graph1.IMediaEventEx::AddRef()",
                                        "graph1.IMediaSeeking::AddRef()", "graph1.IBasicAudio::AddRef()",
                                        "vmr1.IVMRWindowlessControl::AddRef()", "CoInitialize(null)"));
        EXPECT_EQ(copy.m_pGraphBuilder, source.m_pGraphBuilder);
        EXPECT_EQ(copy.m_pWindowlessControl, source.m_pWindowlessControl);
        EXPECT_EQ(copy.m_hWnd, kWindow);
        EXPECT_TRUE(copy.IsShow());
        EXPECT_TRUE(copy.IsLoop());
        EXPECT_EQ(copy.m_strName, "intro");
        // Six references of the source and six of the copy.
        EXPECT_EQ(P().References("graph1"), 12u);

        // the copy gives back its own references; the source's movie stays
        copy.Stop();
        EXPECT_EQ(P().References("graph1"), 6u);
        EXPECT_TRUE(source.IsShow());
        P().SetPosition(1.0, 2.0);
        EXPECT_TRUE(source.IsPlaying());
        // Empties the log so that only the destruction of the copy follows. Stop has already
        // released its interfaces, which leaves CoUninitialize alone.
        Take();
    }
    EXPECT_THAT(Take(), ElementsAre("CoUninitialize()"));
    source.Stop();
}

TEST_F(MovieViewTest, AssignmentGivesUpTheTargetsMovieForTheSources)
{
    OpenView source;
    SetUpMovie(source);
    OpenView target;
    // Window, path and name all differ from the source's, so a field left uncopied would show.
    target.Create(kOtherWindow);
    target.SetMovie("other.avi", "second");
    Take();

    target = source;
    const Lines calls = Take();
    EXPECT_THAT(calls, ::testing::Contains("graph2.IGraphBuilder::Release()"));
    // The target began its COM use when it was constructed. A second CoInitialize here would need
    // a second CoUninitialize at its end.
    EXPECT_THAT(calls, ::testing::Not(::testing::Contains(::testing::HasSubstr("CoInitialize"))));
    EXPECT_EQ(P().References("graph2"), 0u) << "the target's own movie has ended";
    EXPECT_EQ(P().References("graph1"), 12u);
    EXPECT_EQ(target.m_pGraphBuilder, source.m_pGraphBuilder);
    EXPECT_EQ(target.m_hWnd, kWindow);
    EXPECT_EQ(target.m_strName, "intro");

    source.Stop();
    // The six references left are the target's, so the movie outlives the view it came from.
    EXPECT_EQ(P().References("graph1"), 6u);
    target.Stop();
}

TEST_F(MovieViewTest, AssignmentCopiesBothFlagsWhateverTheTargetHeld)
{
    struct Flags {
        bool show, loop;
    } const cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const Flags& f : cases) {
        SCOPED_TRACE(std::string("source shown ") + (f.show ? "yes" : "no") + ", looping " + (f.loop ? "yes" : "no"));
        OpenView source;
        source.Show(f.show);
        source.Loop(f.loop);
        OpenView target;
        // The target starts with both flags opposite to the source's, so a flag that is not copied
        // fails the test in each of the four combinations.
        target.Show(!f.show);
        target.Loop(!f.loop);

        target = source;
        EXPECT_EQ(target.IsShow(), f.show);
        EXPECT_EQ(target.IsLoop(), f.loop);
        EXPECT_EQ(source.IsShow(), f.show);
        EXPECT_EQ(source.IsLoop(), f.loop);
    }
}

TEST_F(MovieViewTest, AssigningAViewToItselfChangesNothing)
{
    OpenView view;
    SetUpMovie(view);
    // The reference names the same object while avoiding the warning compilers may give for a
    // plain self-assignment.
    OpenView& alias = view;
    view = alias;
    // Not even a balanced pair of AddRef and Release may appear.
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(P().References("graph1"), 6u);
    view.Stop();
}

TEST_F(MovieViewTest, AssigningBetweenViewsOfTheSameMovieKeepsItAlive)
{
    OpenView first;
    SetUpMovie(first);
    OpenView second(first);
    first = second;
    // Both views hold the same graph, so the six references given up and the six taken must cancel
    // out: twelve before and twelve after.
    EXPECT_EQ(P().References("graph1"), 12u);
    first.Stop();
    second.Stop();
}

TEST_F(MovieViewTest, ComUseEndsOnlyWhereItBegan)
{
    // This code is a failure: COM already runs on the thread in another mode. A CoUninitialize
    // from the view would then end a use that it did not begin.
    P().SetResult("CoInitialize(null)", RPC_E_CHANGED_MODE);
    {
        cMovieView view;
    }
    EXPECT_THAT(Take(), ElementsAre("CoInitialize(null)")) << "no CoUninitialize for a refused CoInitialize";

    // S_FALSE passes a test for success but is not equal to S_OK, so comparing with S_OK would
    // leave this call unpaired.
    P().SetResult("CoInitialize(null)", S_FALSE);
    {
        cMovieView view;
    }
    EXPECT_THAT(Take(), ElementsAre("CoInitialize(null)", "CoUninitialize()"))
        << "S_FALSE is a success that must be paired";
}

}  // namespace
