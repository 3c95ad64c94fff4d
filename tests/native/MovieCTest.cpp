// The C interface against the recording platform and the recording animation
// library: each function reaches the right operation through the table of
// virtual operations (an override of a derived class is what runs), a null
// handle does nothing, and every exception becomes its status, leaving the
// object as the C++ operation left it.
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include "AllocationFaults.h"
#include "MovieC.h"
#include "MovieCFromC.h"
#include "MovieView.h"
#include "PerMovie.h"
#include "RecordingAnimation.h"
#include "RecordingPlatform.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

// The number names no real window. It is there to be recognised in the recorded calls, where it
// appears as the text 0x1234.
const HWND kWindow = reinterpret_cast<HWND>(0x1234);

// Keeps a null pointer apart from an empty string: null gives the bare word null, while "" gives a
// pair of quotes. The test comes first because building a std::string from a null pointer is
// undefined.
std::string Quoted(const char* sz) { return sz ? "\"" + std::string(sz) + "\"" : "null"; }
const char* Truth(bool b) { return b ? "true" : "false"; }

// What a derived class of the host's own does: every virtual operation
// overridden, each writing what reached it, each answering `answer`, and each
// throwing through `thrower` when one is set.
struct Overrides {
    // Kept outside the derived object, so that lines written by its destructor can still be read
    // once it is gone.
    Lines calls;
    bool answer = true;
    // An empty std::function tests as false, so an Overrides left as made throws nothing.
    std::function<void()> thrower;

    // The call is written down before the thrower runs, so a test of a throwing operation can
    // still see that the operation was reached, and how many times. Overrides that return void
    // drop the answer.
    bool Note(std::string call)
    {
        calls.push_back(std::move(call));
        if (thrower) thrower();
        return answer;
    }
};

// Holds a reference to the test's Overrides, which must outlive the view because the destructor
// writes there too; the tests declare the Overrides first for that reason. The constructor and
// destructor of cMovieView still run, so the platform hears from this view although its operations
// are overridden.
class DerivedView : public cMovieView {
public:
    explicit DerivedView(Overrides& o) : o_(o) {}
    // Writes to the list directly instead of through Note. The thrower may still be set when the
    // view goes out of scope, and an exception leaving a destructor would end the program.
    ~DerivedView() override { o_.calls.push_back("~DerivedView()"); }
    bool Create(HWND hWnd) override { return o_.Note("Create(" + recording::HandleText(hWnd) + ")"); }
    void Destroy() override { o_.Note("Destroy()"); }
    void SetMovie(const char* szPath, const char* szName) override
    {
        o_.Note("SetMovie(" + Quoted(szPath) + ", " + Quoted(szName) + ")");
    }
    void Play(bool b1, bool b2) override { o_.Note(std::string("Play(") + Truth(b1) + ", " + Truth(b2) + ")"); }
    void Stop() override { o_.Note("Stop()"); }
    void Draw() override { o_.Note("Draw()"); }
    void Run(DWORD dw) override { o_.Note("Run(" + std::to_string(dw) + ")"); }
    void Show(bool b) override { o_.Note(std::string("Show(") + Truth(b) + ")"); }
    bool IsShow() override { return o_.Note("IsShow()"); }
    void Loop(bool b) override { o_.Note(std::string("Loop(") + Truth(b) + ")"); }
    bool IsLoop() override { return o_.Note("IsLoop()"); }
    bool IsPlaying() override { return o_.Note("IsPlaying()"); }

private:
    Overrides& o_;
};

// The counterpart of DerivedView for a set, under the same two rules: the Overrides must outlive
// it, and its destructor bypasses Note so that a thrower left set cannot throw out of it.
class DerivedSet : public cPerMovie {
public:
    explicit DerivedSet(Overrides& o) : o_(o) {}
    ~DerivedSet() override { o_.calls.push_back("~DerivedSet()"); }
    bool Create() override { return o_.Note("Create()"); }
    void Destroy() override { o_.Note("Destroy()"); }
    void Run(DWORD dw) override { o_.Note("Run(" + std::to_string(dw) + ")"); }
    void Draw() override { o_.Note("Draw()"); }
    void SetActive() override { o_.Note("SetActive()"); }
    void Show(bool b) override { o_.Note(std::string("Show(") + Truth(b) + ")"); }
    bool IsShow() override { return o_.Note("IsShow()"); }
    void End(bool b) override { o_.Note(std::string("End(") + Truth(b) + ")"); }
    bool IsEnd() override { return o_.Note("IsEnd()"); }

private:
    Overrides& o_;
};

// The parameter is a pointer to the base class, so a DerivedView pointer is first converted to its
// cMovieView part and only then reinterpreted. Casting the derived pointer directly would skip
// that adjustment.
mm_view* Handle(cMovieView* view) { return reinterpret_cast<mm_view*>(view); }
mm_backgrounds* Handle(cPerMovie* set) { return reinterpret_cast<mm_backgrounds*>(set); }

// One function of the C interface, called on a handle. `answers` says whether
// its result is the operation's truth value; `status` whether it is a status.
template <class H>
struct Function {
    const char* name;
    // Gives an int for every function, so one loop can run them all; the wrappers of functions
    // that return nothing answer 0.
    std::function<int(H*)> call;
    std::string reaches;  // the operation's line, as the derived class writes it
    bool answers = false;
    bool status = false;
};
using ViewFunction = Function<mm_view>;
using SetFunction = Function<mm_backgrounds>;

// Adapts a function that takes just a handle and returns nothing: the comma runs it, then yields
// 0. Which of the two overloads is meant follows from the type of the function passed.
int None(void (*f)(mm_view*), mm_view* h) { return f(h), 0; }
int None(void (*f)(mm_backgrounds*), mm_backgrounds* h) { return f(h), 0; }

// The odd truth values catch a conversion that narrows instead of comparing with zero: 256 has a
// low byte of 0, and INT_MIN has nothing but its top bit set, yet both must arrive as true.
// Negative numbers catch a test for greater than zero. The table is static, so references to its
// entries stay good after a loop over it has ended.
const std::vector<ViewFunction>& ViewFunctions()
{
    static const std::vector<ViewFunction> table = {
        {"mm_view_create", [](mm_view* h) { return mm_view_create(h, kWindow); }, "Create(0x1234)", true},
        {"mm_view_set_movie", [](mm_view* h) { return mm_view_set_movie(h, "movie.avi", "intro"), 0; },
         "SetMovie(\"movie.avi\", \"intro\")"},
        {"mm_view_set_movie without a name", [](mm_view* h) { return mm_view_set_movie(h, "movie.avi", nullptr), 0; },
         "SetMovie(\"movie.avi\", null)"},
        {"mm_view_play", [](mm_view* h) { return None(mm_view_play, h); }, "Play(false, false)"},
        {"mm_view_stop", [](mm_view* h) { return None(mm_view_stop, h); }, "Stop()"},
        {"mm_view_destroy", [](mm_view* h) { return None(mm_view_destroy, h); }, "Destroy()"},
        {"mm_view_draw", [](mm_view* h) { return None(mm_view_draw, h); }, "Draw()"},
        {"mm_view_is_playing", [](mm_view* h) { return mm_view_is_playing(h); }, "IsPlaying()", true},
        {"mm_view_show 1", [](mm_view* h) { return mm_view_show(h, 1), 0; }, "Show(true)"},
        {"mm_view_show 0", [](mm_view* h) { return mm_view_show(h, 0), 0; }, "Show(false)"},
        {"mm_view_show -7", [](mm_view* h) { return mm_view_show(h, -7), 0; }, "Show(true)"},
        {"mm_view_show 256", [](mm_view* h) { return mm_view_show(h, 256), 0; }, "Show(true)"},
        {"mm_view_show INT_MIN", [](mm_view* h) { return mm_view_show(h, INT_MIN), 0; }, "Show(true)"},
        {"mm_view_is_show", [](mm_view* h) { return mm_view_is_show(h); }, "IsShow()", true},
        {"mm_view_loop 2", [](mm_view* h) { return mm_view_loop(h, 2), 0; }, "Loop(true)"},
        {"mm_view_loop 0", [](mm_view* h) { return mm_view_loop(h, 0), 0; }, "Loop(false)"},
        {"mm_view_loop 1", [](mm_view* h) { return mm_view_loop(h, 1), 0; }, "Loop(true)"},
        {"mm_view_loop -1", [](mm_view* h) { return mm_view_loop(h, -1), 0; }, "Loop(true)"},
        {"mm_view_loop 256", [](mm_view* h) { return mm_view_loop(h, 256), 0; }, "Loop(true)"},
        {"mm_view_is_loop", [](mm_view* h) { return mm_view_is_loop(h); }, "IsLoop()", true},
    };
    return table;
}

// Create is the one entry marked as returning a status, so its fourth value is false and its fifth
// true. The largest Run argument must arrive as 4294967295; passed on as a signed 32-bit number it
// would read -1.
const std::vector<SetFunction>& SetFunctions()
{
    static const std::vector<SetFunction> table = {
        {"mm_backgrounds_create", [](mm_backgrounds* h) { return mm_backgrounds_create(h); }, "Create()", false,
         true},
        {"mm_backgrounds_destroy", [](mm_backgrounds* h) { return None(mm_backgrounds_destroy, h); }, "Destroy()"},
        {"mm_backgrounds_set_active", [](mm_backgrounds* h) { return None(mm_backgrounds_set_active, h); },
         "SetActive()"},
        {"mm_backgrounds_show 1", [](mm_backgrounds* h) { return mm_backgrounds_show(h, 1), 0; }, "Show(true)"},
        {"mm_backgrounds_show 0", [](mm_backgrounds* h) { return mm_backgrounds_show(h, 0), 0; }, "Show(false)"},
        {"mm_backgrounds_show 2", [](mm_backgrounds* h) { return mm_backgrounds_show(h, 2), 0; }, "Show(true)"},
        {"mm_backgrounds_show -1", [](mm_backgrounds* h) { return mm_backgrounds_show(h, -1), 0; }, "Show(true)"},
        {"mm_backgrounds_show 256", [](mm_backgrounds* h) { return mm_backgrounds_show(h, 256), 0; }, "Show(true)"},
        {"mm_backgrounds_is_show", [](mm_backgrounds* h) { return mm_backgrounds_is_show(h); }, "IsShow()", true},
        {"mm_backgrounds_run 0", [](mm_backgrounds* h) { return mm_backgrounds_run(h, 0), 0; }, "Run(0)"},
        {"mm_backgrounds_run largest", [](mm_backgrounds* h) { return mm_backgrounds_run(h, 0xFFFFFFFFul), 0; },
         "Run(4294967295)"},
        {"mm_backgrounds_draw", [](mm_backgrounds* h) { return None(mm_backgrounds_draw, h); }, "Draw()"},
        {"mm_backgrounds_end 1", [](mm_backgrounds* h) { return mm_backgrounds_end(h, 1), 0; }, "End(true)"},
        {"mm_backgrounds_end 0", [](mm_backgrounds* h) { return mm_backgrounds_end(h, 0), 0; }, "End(false)"},
        {"mm_backgrounds_end 2", [](mm_backgrounds* h) { return mm_backgrounds_end(h, 2), 0; }, "End(true)"},
        {"mm_backgrounds_end 256", [](mm_backgrounds* h) { return mm_backgrounds_end(h, 256), 0; }, "End(true)"},
        {"mm_backgrounds_end INT_MIN", [](mm_backgrounds* h) { return mm_backgrounds_end(h, INT_MIN), 0; },
         "End(true)"},
        {"mm_backgrounds_is_end", [](mm_backgrounds* h) { return mm_backgrounds_is_end(h); }, "IsEnd()", true},
    };
    return table;
}

// Leaves an error as this thread's status, so that a test sees a call set it.
void SpoilStatus()
{
    mm_view_play(nullptr);
    // A failing ASSERT leaves just this helper. The calling test is marked as failed but carries
    // on.
    ASSERT_EQ(mm_last_error(), MM_E_NULLHANDLE);
}

// The recordings are shared by the whole process, so they are reset before and after each test.
// Every test also works in a temporary directory of its own, because the background list is
// written to a path relative to the current directory.
class MovieCTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        P().Reset();
        recording::ResetAnimation();
        // Taken before the assertion below can leave SetUp: TearDown runs even then, and needs a
        // directory to go back to.
        m_home = fs::current_path();
        // A writable array, since mkdtemp replaces the six X characters in place with the name it
        // chose.
        char dir[] = "/tmp/moviec-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        fs::current_path(m_dir);
    }
    // The checks for leftovers come before the Reset, which would wipe what they look at. They
    // apply to every test of the fixture, so a test must stop or free what it made before it
    // returns.
    void TearDown() override
    {
        EXPECT_THAT(P().LiveObjects(), IsEmpty()) << "references left behind";
        EXPECT_THAT(P().Errors(), IsEmpty());
        EXPECT_EQ(recording::LiveBackgrounds(), 0) << "backgrounds left behind";
        P().Reset();
        // Step out of the temporary directory first, so that the process is not left standing in
        // one that has been removed.
        fs::current_path(m_home);
        fs::remove_all(m_dir);
    }

    static recording::Platform& P() { return recording::Platform::Get(); }
    // Copies the record and then empties it, so two takes in a row split the calls into before and
    // after. Tests also call it and ignore the result, to drop calls they do not mean to check.
    static Lines TakePlatform()
    {
        Lines calls = P().Calls();
        P().ClearCalls();
        return calls;
    }
    static Lines TakeAnimation()
    {
        Lines calls = recording::AnimationCalls();
        recording::ClearAnimationCalls();
        return calls;
    }
    static void WriteList(const std::string& content)
    {
        fs::create_directories("client_config");
        // The stream is a temporary, destroyed at the end of the statement; the file is therefore
        // written out and closed before a later Create reads it.
        std::ofstream("client_config/permovie.ini", std::ios::binary) << content;
    }

    fs::path m_home;
    fs::path m_dir;
};

// Both answers are needed: with true alone, a function returning a constant 1 would pass, and with
// false alone a constant 0 would.
TEST_F(MovieCTest, EachViewFunctionReachesItsOperationThroughTheTable)
{
    for (bool answer : {true, false}) {
        for (const ViewFunction& f : ViewFunctions()) {
            SCOPED_TRACE(std::string(f.name) + (answer ? ", answering true" : ", answering false"));
            Overrides o;
            o.answer = answer;
            DerivedView view(o);
            // Without this the status could already be MM_OK from the round before, and a function
            // that did not set it would go unnoticed.
            SpoilStatus();
            const int result = f.call(Handle(&view));
            // Checked while the view is alive, so its destructor's line is not yet in the list.
            EXPECT_THAT(o.calls, ElementsAre(f.reaches)) << "exactly the one operation, the derived class's";
            EXPECT_EQ(result, f.answers && answer ? 1 : 0);
            EXPECT_EQ(mm_last_error(), MM_OK);
        }
    }
}

// Create is expected to give MM_OK in the round answering false as well: the override's bool does
// not reach the C caller, who learns of failure from the status alone.
TEST_F(MovieCTest, EachSetFunctionReachesItsOperationThroughTheTable)
{
    for (bool answer : {true, false}) {
        for (const SetFunction& f : SetFunctions()) {
            SCOPED_TRACE(std::string(f.name) + (answer ? ", answering true" : ", answering false"));
            Overrides o;
            o.answer = answer;
            DerivedSet set(o);
            SpoilStatus();
            const int result = f.call(Handle(&set));
            EXPECT_THAT(o.calls, ElementsAre(f.reaches));
            // Create's truth is always true in C++; its C result is a status.
            EXPECT_EQ(result, f.status ? MM_OK : (f.answers && answer ? 1 : 0));
            EXPECT_EQ(mm_last_error(), MM_OK);
        }
    }
}

// The objects come from plain new and are deleted by the C functions, so the test must not delete
// them itself. A delete that ran just the base destructor would leave no line in the list, which
// outlives both objects.
TEST_F(MovieCTest, FreeRunsTheVirtualDestructor)
{
    Overrides o;
    mm_view_free(Handle(new DerivedView(o)));
    EXPECT_EQ(mm_last_error(), MM_OK);
    mm_backgrounds_free(Handle(new DerivedSet(o)));
    EXPECT_EQ(mm_last_error(), MM_OK);
    EXPECT_THAT(o.calls, ElementsAre("~DerivedView()", "~DerivedSet()"));
}

// Follows one view from its making to its end. TakePlatform between the stages empties the record,
// so each expectation sees the calls of its own stage and no earlier ones.
TEST_F(MovieCTest, ViewOfOurOwnPlaysAMovieOnThePlatform)
{
    SpoilStatus();
    mm_view* view = mm_view_new();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(mm_last_error(), MM_OK);
    EXPECT_THAT(TakePlatform(), ElementsAre("CoInitialize(null)"));
    EXPECT_EQ(mm_view_is_show(view), 0);
    EXPECT_EQ(mm_view_is_loop(view), 0);
    EXPECT_EQ(mm_view_is_playing(view), 0);

    EXPECT_EQ(mm_view_create(view, kWindow), 1);
    mm_view_set_movie(view, "movie.avi", "intro");
    const Lines built = TakePlatform();
    ASSERT_FALSE(built.empty());
    // The first call and two telling ones are pinned; the rest of the sequence that builds the
    // graph is left open here.
    EXPECT_EQ(built.front(), "CoCreateInstance(CLSID_FilterGraph, null, CLSCTX_INPROC_SERVER, IID_IGraphBuilder)");
    EXPECT_THAT(built, ::testing::Contains("graph1.IGraphBuilder::RenderFile(\"movie.avi\", null)"));
    EXPECT_THAT(built, ::testing::Contains("vmr1.IVMRWindowlessControl::SetVideoClippingWindow(0x1234)"));
    EXPECT_EQ(mm_view_is_show(view), 1);

    mm_view_play(view);
    EXPECT_THAT(TakePlatform(), ElementsAre("graph1.IMediaControl::Run()"));
    // Playing is judged by comparing the two numbers: 1.0 against 2.0 answers 1, and once they are
    // equal, 2.0 against 2.0, the answer is 0, although nobody has stopped the movie.
    P().SetPosition(1.0, 2.0);
    EXPECT_EQ(mm_view_is_playing(view), 1);
    P().SetPosition(2.0, 2.0);
    EXPECT_EQ(mm_view_is_playing(view), 0);
    mm_view_loop(view, 1);
    EXPECT_EQ(mm_view_is_loop(view), 1);
    mm_view_show(view, 0);
    EXPECT_EQ(mm_view_is_show(view), 0);
    mm_view_show(view, 1);
    // Drops whatever hiding and showing recorded, so that the drawing calls stand alone.
    TakePlatform();
    mm_view_draw(view);
    EXPECT_THAT(TakePlatform(), ElementsAre("BeginPaint(0x1234)",
                                            "vmr1.IVMRWindowlessControl::RepaintVideo(0x1234, 0xdc01)",
                                            "EndPaint(0x1234, 0xdc01)"));

    // Stop clears the show flag and releases the platform objects at once. Freeing the view
    // afterwards therefore has nothing left to do on the platform but end its use of COM.
    mm_view_stop(view);
    EXPECT_EQ(mm_view_is_show(view), 0);
    EXPECT_THAT(P().LiveObjects(), IsEmpty());
    TakePlatform();
    mm_view_free(view);
    EXPECT_THAT(TakePlatform(), ElementsAre("CoUninitialize()"));
    EXPECT_EQ(mm_last_error(), MM_OK);
}

// This is where Destroy and Stop differ: both release the platform objects, but after Destroy the
// view still says it is shown, while after Stop it does not. With the movie gone, asking whether
// it plays answers 0.
TEST_F(MovieCTest, DestroyReleasesTheMovieAndKeepsTheFlags)
{
    mm_view* view = mm_view_new();
    ASSERT_NE(view, nullptr);
    mm_view_set_movie(view, "movie.avi", nullptr);
    mm_view_destroy(view);
    EXPECT_THAT(P().LiveObjects(), IsEmpty());
    EXPECT_EQ(mm_view_is_show(view), 1);
    EXPECT_EQ(mm_view_is_playing(view), 0);
    mm_view_free(view);
}

// The module's view belongs to the module, so freeing it is refused with MM_E_NOTOWNED and has no
// effect on it. Any host-made view in the other tests is freed with MM_OK.
TEST_F(MovieCTest, ModuleViewIsGetcMovieViewAndCannotBeFreed)
{
    mm_view* view = mm_module_view();
    EXPECT_EQ(mm_last_error(), MM_OK);
    ASSERT_EQ(reinterpret_cast<cMovieView*>(view), GetcMovieView());
    EXPECT_EQ(mm_module_view(), view);

    // The view may have been constructed by the call above, which the platform would have heard;
    // that must not count against the free.
    TakePlatform();
    mm_view_free(view);
    EXPECT_EQ(mm_last_error(), MM_E_NOTOWNED);
    EXPECT_THAT(TakePlatform(), IsEmpty()) << "the module's view was destroyed";
    mm_view_show(view, 1);
    EXPECT_EQ(mm_view_is_show(view), 1) << "the module's view is still there";
    // This view outlives the test, so the show flag set above is cleared again for whoever uses it
    // next in this process.
    mm_view_stop(view);
}

// The line "sky 1 2" becomes Create("sky", 1, 2, true). A new set is hidden, so Run(5) goes no
// further than the set; after Show, Run(6) reaches the background. That is why the expected list
// holds a single Run. Setting the end flag calls nothing in the animation library.
TEST_F(MovieCTest, SetOfOurOwnDrivesTheBackgroundsOfTheList)
{
    WriteList("sky 1 2\n");
    mm_backgrounds* set = mm_backgrounds_new();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(mm_backgrounds_is_show(set), 0);
    EXPECT_EQ(mm_backgrounds_is_end(set), 1);

    EXPECT_EQ(mm_backgrounds_create(set), MM_OK);
    mm_backgrounds_set_active(set);
    mm_backgrounds_run(set, 5);
    mm_backgrounds_show(set, 1);
    EXPECT_EQ(mm_backgrounds_is_show(set), 1);
    mm_backgrounds_run(set, 6);
    mm_backgrounds_draw(set);
    mm_backgrounds_end(set, 0);
    EXPECT_EQ(mm_backgrounds_is_end(set), 0);
    mm_backgrounds_destroy(set);
    mm_backgrounds_free(set);
    EXPECT_EQ(mm_last_error(), MM_OK);
    EXPECT_THAT(TakeAnimation(), ElementsAre("bg1.cBackground()", "bg1.Create(\"sky\", 1, 2, true)", "bg1.Run(6)",
                                             "bg1.Draw()", "bg1.Destroy()", "bg1.~cBackground()"));
}

// Each null handle on its own: as the first call of a thread of its own
// (whose status is MM_OK), and after a call that succeeded on this one, so
// that no answer is left over from an earlier call.
TEST_F(MovieCTest, NullHandlesDoNothingAndSaySo)
{
    struct NullCall {
        std::string name;
        std::function<int()> call;
        // MM_E_NULLHANDLE where the result is itself a status, otherwise 0, which a caller cannot
        // tell from a plain false without asking mm_last_error.
        int answer;
    };
    std::vector<NullCall> calls;
    // Capturing f by reference is sound because it refers to an entry of the static table, not to
    // a copy that ends with the loop.
    for (const ViewFunction& f : ViewFunctions()) calls.push_back({f.name, [&f] { return f.call(nullptr); }, 0});
    for (const SetFunction& f : SetFunctions())
        calls.push_back({f.name, [&f] { return f.call(nullptr); }, f.status ? MM_E_NULLHANDLE : 0});
    calls.push_back({"mm_view_free", [] { return mm_view_free(nullptr), 0; }, 0});
    calls.push_back({"mm_backgrounds_free", [] { return mm_backgrounds_free(nullptr), 0; }, 0});

    Overrides o;
    DerivedView view(o);  // what makes this thread's status MM_OK again
    // Making the view was heard by the platform. Emptying the record here lets the check after the
    // loop be about the null calls alone.
    TakePlatform();
    for (const NullCall& c : calls) {
        SCOPED_TRACE(c.name);
        // All three start at 1, which is not a status, so a value the thread failed to set cannot
        // pass for a right one.
        int before = 1, answer = 1, after = 1;
        std::thread alone([&] {
            before = mm_last_error();
            answer = c.call();
            after = mm_last_error();
        });
        // The results are read after the join, which orders the thread's writes before these
        // reads.
        alone.join();
        EXPECT_EQ(before, MM_OK);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(after, MM_E_NULLHANDLE);

        // Adds one Create line per round to the Overrides. With 20 view entries, 18 set entries
        // and the two frees there are 40 rounds, so 40 lines at the end; one more would mean that
        // a null call had reached this view.
        ASSERT_EQ(mm_view_create(Handle(&view), kWindow), 1);
        ASSERT_EQ(mm_last_error(), MM_OK);
        EXPECT_EQ(c.call(), c.answer);
        EXPECT_EQ(mm_last_error(), MM_E_NULLHANDLE);
    }
    EXPECT_THAT(P().Calls(), IsEmpty());
    EXPECT_THAT(recording::AnimationCalls(), IsEmpty());
    EXPECT_EQ(o.calls.size(), calls.size()) << "only the view's own Create between the null calls";
}

// What C passes for a truth value is any int; what comes back is 0 or 1,
// through the module's own objects.
TEST_F(MovieCTest, TruthValuesGoInAsAnyIntAndComeBackAsZeroOrOne)
{
    mm_view* view = mm_view_new();
    mm_backgrounds* set = mm_backgrounds_new();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(set, nullptr);
    struct Flag {
        const char* name;
        std::function<void(int)> set;
        std::function<int()> get;
    };
    // The lambdas refer to the local handles, so they must not be used after the frees at the end
    // of the test.
    const Flag flags[] = {
        {"view show", [&](int v) { mm_view_show(view, v); }, [&] { return mm_view_is_show(view); }},
        {"view loop", [&](int v) { mm_view_loop(view, v); }, [&] { return mm_view_is_loop(view); }},
        {"set show", [&](int v) { mm_backgrounds_show(set, v); }, [&] { return mm_backgrounds_is_show(set); }},
        {"set end", [&](int v) { mm_backgrounds_end(set, v); }, [&] { return mm_backgrounds_is_end(set); }},
    };
    // A new set already says it is at its end, so for that flag the opening 1 proves little; the 0
    // and 2 that follow do. 256 and 0x10000 have a low byte, and in the second case also a low 16
    // bits, of zero, so a narrowing conversion would turn them to false.
    for (const Flag& flag : flags) {
        // each value after its opposite, so that a value ignored shows
        for (int value : {1, 0, 2, 0, -1, 0, 256, 0, 0x10000, 0, INT_MIN, 0, INT_MAX, 0}) {
            SCOPED_TRACE(std::string(flag.name) + " " + std::to_string(value));
            flag.set(value);
            EXPECT_EQ(mm_last_error(), MM_OK);
            EXPECT_EQ(flag.get(), value != 0 ? 1 : 0);
        }
    }
    mm_view_stop(view);
    mm_view_free(view);
    mm_backgrounds_free(set);
}

TEST_F(MovieCTest, EveryStatusHasASentenceOfItsOwn)
{
    const int statuses[] = {MM_OK,         MM_E_NULLHANDLE, MM_E_OUTOFMEMORY, MM_E_LENGTH,
                            MM_E_ANIMATION, MM_E_EXCEPTION,  MM_E_NOTOWNED};
    // The text for a number that is no status serves as the yardstick: real statuses must differ
    // from it, and other unknown numbers must give the same.
    const std::string unknown = mm_status_text(1);
    std::vector<std::string> seen;
    for (int status : statuses) {
        SCOPED_TRACE(status);
        SpoilStatus();
        const char* text = mm_status_text(status);
        // Asking for a text must leave the status alone, or a host could not look at mm_last_error
        // again after describing it.
        EXPECT_EQ(mm_last_error(), MM_E_NULLHANDLE) << "mm_status_text changed the status";
        ASSERT_NE(text, nullptr);
        const std::string sentence = text;
        // Fatal on purpose: the checks below read the first and last characters, which an empty
        // string does not have.
        ASSERT_GE(sentence.size(), 10u);
        EXPECT_TRUE(sentence[0] >= 'A' && sentence[0] <= 'Z') << sentence;
        EXPECT_EQ(sentence.back(), '.') << sentence;
        EXPECT_NE(sentence, unknown) << "a status said to be none";
        // Comparing with those already seen covers every pair once the loop is through.
        for (const std::string& other : seen) EXPECT_NE(sentence, other);
        seen.push_back(sentence);
    }
    for (int number : {1, -7, 100, INT_MIN, INT_MAX}) EXPECT_EQ(mm_status_text(number), unknown) << number;
    EXPECT_THAT(unknown, ::testing::HasSubstr("not a status"));
}

TEST_F(MovieCTest, HeaderVersionIsTheLibrarys)
{
    // Room for the worst case: three ints of up to 11 characters, two dots and the terminator make
    // 36.
    char text[40];
    std::snprintf(text, sizeof text, "%d.%d.%d", MM_VERSION_MAJOR, MM_VERSION_MINOR, MM_VERSION_PATCH);
    EXPECT_STREQ(mm_version(), text);
    // Two decimal digits each for minor and patch: 1.2.3 gives 10203. With a minor of 100, 1.100.0
    // would give 20000, the same as 2.0.0, which the assertion below rules out.
    EXPECT_EQ(MM_VERSION_NUMBER, MM_VERSION_MAJOR * 10000 + MM_VERSION_MINOR * 100 + MM_VERSION_PATCH);
    static_assert(MM_VERSION_MINOR < 100 && MM_VERSION_PATCH < 100, "the number's digits would overlap");
}

// What may come out of an operation, and the status each becomes in a view's
// function and in a set's.
struct LongerThanAllowed : std::length_error {
    LongerThanAllowed() : std::length_error("a list of our own") {}
};

struct Thrown {
    const char* what;
    std::function<void()> thrower;
    // The two columns differ for whatever is neither a bad_alloc nor a length_error: a view
    // reports MM_E_EXCEPTION, a set MM_E_ANIMATION.
    int inView;
    int inSet;
};

// Kinship decides. bad_array_new_length derives from bad_alloc and so counts as out of memory;
// out_of_range is a sibling of length_error under logic_error and so does not count as a length.
// The int has no base class at all, so it is met only by a handler that catches everything.
const std::vector<Thrown>& Exceptions()
{
    static const std::vector<Thrown> table = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, MM_E_OUTOFMEMORY, MM_E_OUTOFMEMORY},
        {"length_error", [] { throw std::length_error("vector"); }, MM_E_LENGTH, MM_E_LENGTH},
        // a length_error's kin: only the length_error itself, and what derives from it, is a length
        {"a length_error of a class of its own", [] { throw LongerThanAllowed(); }, MM_E_LENGTH, MM_E_LENGTH},
        {"logic_error", [] { throw std::logic_error("logic"); }, MM_E_EXCEPTION, MM_E_ANIMATION},
        {"out_of_range", [] { throw std::out_of_range("string::at"); }, MM_E_EXCEPTION, MM_E_ANIMATION},
        {"invalid_argument", [] { throw std::invalid_argument("stoi"); }, MM_E_EXCEPTION, MM_E_ANIMATION},
        {"domain_error", [] { throw std::domain_error("domain"); }, MM_E_EXCEPTION, MM_E_ANIMATION},
        // new[] of a size past reason throws this kind of bad_alloc
        {"bad_array_new_length", [] { throw std::bad_array_new_length(); }, MM_E_OUTOFMEMORY, MM_E_OUTOFMEMORY},
        {"the animation library's error", [] { throw recording::AnimationError("bg1"); }, MM_E_EXCEPTION,
         MM_E_ANIMATION},
        {"runtime_error", [] { throw std::runtime_error("other"); }, MM_E_EXCEPTION, MM_E_ANIMATION},
        {"an int", [] { throw 42; }, MM_E_EXCEPTION, MM_E_ANIMATION},
    };
    return table;
}

TEST_F(MovieCTest, EveryExceptionBecomesItsStatus)
{
    for (const Thrown& t : Exceptions()) {
        for (const ViewFunction& f : ViewFunctions()) {
            SCOPED_TRACE(std::string(f.name) + " meeting " + t.what);
            Overrides o;
            o.thrower = t.thrower;
            DerivedView view(o);
            // The Overrides would answer true, but the throw comes before the return, so even the
            // functions that report a truth value must fall back to 0.
            EXPECT_EQ(f.call(Handle(&view)), 0);
            EXPECT_EQ(mm_last_error(), t.inView);
            EXPECT_THAT(o.calls, ElementsAre(f.reaches));
        }
        for (const SetFunction& f : SetFunctions()) {
            SCOPED_TRACE(std::string(f.name) + " meeting " + t.what);
            Overrides o;
            o.thrower = t.thrower;
            DerivedSet set(o);
            // A function that returns a status must return the same one it leaves for
            // mm_last_error.
            EXPECT_EQ(f.call(Handle(&set)), f.status ? t.inSet : 0);
            EXPECT_EQ(mm_last_error(), t.inSet);
            EXPECT_THAT(o.calls, ElementsAre(f.reaches));
        }
    }
}

// The number given to the Scope picks the allocation that fails, counted from 1. The braces end
// the fault before the checks that follow, and Failed confirms that the fault was really met, so
// the null is not there for some other reason.
TEST_F(MovieCTest, NewOutOfMemoryAnswersNull)
{
    {
        alloc_faults::Scope scope(1);
        EXPECT_EQ(mm_view_new(), nullptr);
        EXPECT_TRUE(scope.Failed());
    }
    EXPECT_EQ(mm_last_error(), MM_E_OUTOFMEMORY);
    EXPECT_THAT(P().Calls(), IsEmpty()) << "nothing constructed, so no COM";
    {
        alloc_faults::Scope scope(1);
        EXPECT_EQ(mm_backgrounds_new(), nullptr);
        EXPECT_TRUE(scope.Failed());
    }
    EXPECT_EQ(mm_last_error(), MM_E_OUTOFMEMORY);
}

// The name has 35 characters because common std::string implementations keep short text inside the
// object without allocating. With a short name the failing allocation would be a later one, and
// the view would be left in another state.
TEST_F(MovieCTest, SetMovieOutOfMemoryLeavesTheViewAsSetMovieLeftIt)
{
    mm_view* view = mm_view_new();
    ASSERT_NE(view, nullptr);
    TakePlatform();
    {
        // Without a movie before, the first allocation is the name's copy.
        alloc_faults::Scope scope(1);
        mm_view_set_movie(view, "movie.avi", "a name too long to be kept in place");
        EXPECT_TRUE(scope.Failed());
    }
    EXPECT_EQ(mm_last_error(), MM_E_OUTOFMEMORY);
    EXPECT_THAT(TakePlatform(), IsEmpty()) << "SetMovie stopped at the name: no graph";
    EXPECT_EQ(mm_view_is_show(view), 0);
    EXPECT_EQ(mm_view_is_playing(view), 0);

    // The same call again, now with memory: the failed attempt must leave the view fit for use.
    mm_view_set_movie(view, "movie.avi", "a name too long to be kept in place");
    EXPECT_EQ(mm_last_error(), MM_OK);
    EXPECT_EQ(mm_view_is_show(view), 1);
    mm_view_stop(view);
    mm_view_free(view);
}

// Create works down the list and stops at the first throw: sky is loaded, sea throws and is
// released, and land is not loaded, or the count would be 2. The set stays usable with what it
// has, so drawing and destroying still reach bg1.
TEST_F(MovieCTest, CreateMeetingTheAnimationLibraryKeepsWhatItLoaded)
{
    WriteList("sky 1 2\nsea 3 4\nland 5 6\n");
    recording::ThrowInCreate("sea");
    mm_backgrounds* set = mm_backgrounds_new();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(mm_backgrounds_create(set), MM_E_ANIMATION);
    EXPECT_EQ(mm_last_error(), MM_E_ANIMATION);
    EXPECT_EQ(recording::LiveBackgrounds(), 1) << "sky stays in the set; sea was released";
    TakeAnimation();
    mm_backgrounds_set_active(set);
    mm_backgrounds_show(set, 1);
    mm_backgrounds_draw(set);
    mm_backgrounds_destroy(set);
    EXPECT_THAT(TakeAnimation(), ElementsAre("bg1.Draw()", "bg1.Destroy()", "bg1.~cBackground()"));
    mm_backgrounds_free(set);
}

TEST_F(MovieCTest, CreateOutOfMemoryAtEveryAllocation)
{
    WriteList("sky 1 2\nsea 3 4\n");
    long failAt = 1;
    // Fails the first allocation, then the second, and so on, with a new set each time, until
    // Create gets through without meeting the fault. The set is made before the Scope, so its own
    // allocation is not counted.
    for (;; ++failAt) {
        SCOPED_TRACE("allocation " + std::to_string(failAt));
        mm_backgrounds* set = mm_backgrounds_new();
        ASSERT_NE(set, nullptr);
        int status;
        bool failed;
        {
            alloc_faults::Scope scope(failAt);
            status = mm_backgrounds_create(set);
            failed = scope.Failed();
        }
        EXPECT_EQ(status, failed ? MM_E_OUTOFMEMORY : MM_OK);
        EXPECT_EQ(mm_last_error(), status);
        // Run after a failed Create too: whatever was loaded before the fault must be released
        // here, which the count below checks.
        mm_backgrounds_destroy(set);
        mm_backgrounds_free(set);
        EXPECT_EQ(recording::LiveBackgrounds(), 0);
        if (!failed) break;
        // Keeps the loop from running for ever should every round report a failure.
        ASSERT_LT(failAt, 1000) << "Create never got through";
    }
    // The loop ends one past the last allocation: if Create makes three, failAt stops at 4. More
    // than 2 therefore means at least two allocations were tried.
    EXPECT_GT(failAt, 2) << "Create allocates for the file and for each background";
}

TEST_F(MovieCTest, EachThreadHasItsOwnStatus)
{
    SpoilStatus();
    // Again 1, which is no status, so that an assignment the thread missed would show.
    int seenByOther = 1;
    int leftByOther = 1;
    std::thread other([&] {
        seenByOther = mm_last_error();
        mm_backgrounds_show(nullptr, 1);
        leftByOther = mm_last_error();
    });
    other.join();
    EXPECT_EQ(seenByOther, MM_OK) << "a new thread starts with no status";
    EXPECT_EQ(leftByOther, MM_E_NULLHANDLE);
    EXPECT_EQ(mm_last_error(), MM_E_NULLHANDLE);
    EXPECT_STREQ(mm_version(), MOVIE_PROJECT_VERSION);
    // Unlike mm_status_text, mm_version sets the status, so it wipes the error left by the call
    // before. A host must read mm_last_error first.
    EXPECT_EQ(mm_last_error(), MM_OK) << "mm_version is a call like the others";
}

TEST_F(MovieCTest, CProgramGetsTheSameAnswers)
{
    EXPECT_EQ(MovieCCallsFromC(), 0);
    // The C program loads no movie into its view, so the platform hears just the view's start and
    // end; the set it uses adds nothing.
    EXPECT_THAT(TakePlatform(), ElementsAre("CoInitialize(null)", "CoUninitialize()"));
}

}  // namespace
