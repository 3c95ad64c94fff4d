// The members of CD3DApplication and CD3DEnumeration that the movie module
// carries: the default hooks, the copies and the destructor of the
// application, and the enumeration's Direct3D object and assignment. The
// application's class is derived here as a host derives it, and the stand-in
// framework reports which of its operations ran, so every case also shows
// what did not reach the framework. The same cases run natively and, through
// the DLLs' exports, under Wine.
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "D3DAppTesting.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace d3dapptest {
namespace {

// Compared as text with the operation name the observer reports, so it has to match the
// framework's spelling exactly.
const char kEnumerationEnds[] = "CD3DEnumeration::~CD3DEnumeration";

// As a number: it is compared after the application has gone.
uintptr_t EnumerationAt(const CD3DApplication& app) { return reinterpret_cast<uintptr_t>(&Peek::Enumeration(app)); }

// Both fixtures add nothing of their own. They name two suites, and each test gets the cleared
// call list and the installed observer from FrameworkTest.
class D3DApplicationTest : public FrameworkTest {};
class D3DEnumerationTest : public FrameworkTest {};

// The copy's members are read before and after the hooks run, so a hook that writes any member
// shows as a difference between the two tuples.
TEST_F(D3DApplicationTest, CopyAnswersTheNineHooksWithSOkAndTouchesNothing)
{
    // Declared before the applications that keep its plain pointer, so it is destroyed after them.
    CountingDirect3D d3d;
    TestApp source;
    Fill(source, 1, &d3d);
    CD3DApplication copy(source);
    const auto values = Peek::Values(copy);
    // Drops whatever building the source reported, so the check at the end hears only what the
    // hooks cause.
    Take();

    // Through the base class, so that each call goes through the copy's own
    // table: a copy that kept its source's would reach TestApp's overrides.
    CD3DApplication& app = copy;
    // No capabilities record at all: the hook reads none.
    EXPECT_EQ(app.ConfirmDevice(nullptr, 0xFFFFFFFFu, D3DFMT_X8R8G8B8, D3DFMT_D24S8), S_OK);

    using Hook = HRESULT (CD3DApplication::*)();
    // These eight share one signature and can sit in a table; ConfirmDevice takes arguments and is
    // called on its own above, which makes nine. A pointer to a virtual member still dispatches on
    // the object, so the table does not bypass the copy's overrides.
    const std::pair<const char*, Hook> hooks[] = {
        {"OneTimeSceneInit", &CD3DApplication::OneTimeSceneInit},
        {"InitDeviceObjects", &CD3DApplication::InitDeviceObjects},
        {"RestoreDeviceObjects", &CD3DApplication::RestoreDeviceObjects},
        {"FrameMove", &CD3DApplication::FrameMove},
        {"Render", &CD3DApplication::Render},
        {"InvalidateDeviceObjects", &CD3DApplication::InvalidateDeviceObjects},
        {"DeleteDeviceObjects", &CD3DApplication::DeleteDeviceObjects},
        {"FinalCleanup", &CD3DApplication::FinalCleanup},
    };
    for (const auto& [name, hook] : hooks) EXPECT_EQ((app.*hook)(), S_OK) << name;

    EXPECT_EQ(Peek::Values(copy), values) << "a hook wrote a member";
    EXPECT_THAT(source.hooks, IsEmpty()) << "the copy reached the overrides of its source";
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_EQ(d3d.Calls(), 0);
}

// Calls each operation once on the copy, except Pause, and then compares the order in which they
// were first heard. MsgProc is called directly before Create, so its place in that order stays
// fixed even if the window's messages reach it again later.
TEST_F(D3DApplicationTest, CopySendsTheOtherSevenToTheFramework)
{
    TestApp source;
    CD3DApplication copy(source);
    Take();

    CD3DApplication& app = copy;
    app.BuildPresentParamsFromSettings();
    EXPECT_EQ(app.AdjustWindowForChange(), E_FAIL) << "there is no window to adjust yet";
    app.UpdateStats();
    app.Pause(true);
    app.Pause(false);
    EXPECT_EQ(app.MsgProc(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(app.Create(nullptr), S_OK);
#if defined(_WIN32)
    // Closing the window that Create made ends the loop.
    ASSERT_NE(Peek::Window(copy), nullptr);
    // Posted, not sent: the message waits in the thread's queue until the loop in Run fetches it.
    // Sending it would close the window before Run had started.
    PostMessageA(Peek::Window(copy), WM_CLOSE, 0, 0);
#endif
    EXPECT_EQ(app.Run(), 0);

    const std::vector<FrameworkCall> calls = Take();
    // OperationsOn lists an operation once, so the two Pause calls make one entry.
    EXPECT_THAT(OperationsOn(calls, &copy),
                ElementsAre("CD3DApplication::BuildPresentParamsFromSettings", "CD3DApplication::AdjustWindowForChange",
                            "CD3DApplication::UpdateStats", "CD3DApplication::Pause", "CD3DApplication::MsgProc",
                            "CD3DApplication::Create", "CD3DApplication::Run"));
    // The list above leaves out calls on other objects, so it would not notice one made on the
    // source or on an enumeration. This loop does.
    for (const FrameworkCall& call : calls) EXPECT_EQ(call.object, &copy) << call.operation;
    EXPECT_THAT(source.hooks, IsEmpty());
}

// Seed 1 gives the source values that a constructor does not, so a member the copy left at its
// default would show. The title is compared by address: the copy has to share the source's string,
// not duplicate it.
TEST_F(D3DApplicationTest, CopyConstructionCopiesEveryMemberAndChangesNoCount)
{
    CountingDirect3D d3d;
    TestApp source;
    Fill(source, 1, &d3d);
    const auto values = Peek::Values(source);
    Take();

    const CD3DApplication copy(source);
    EXPECT_EQ(Peek::Values(copy), values);
    EXPECT_EQ(Peek::Values(source), values);
    EXPECT_EQ(d3d.Calls(), 0);
    // Still the one reference the object starts with, although two enumerations now hold its
    // pointer.
    EXPECT_EQ(d3d.references, 1u);
    EXPECT_THAT(Take(), IsEmpty()) << "a copy runs no framework operation, no constructor either";
}

// Seeds 1 and 2 give source and target different values, for example creation widths of 301 and
// 302, so a member that the assignment skipped would keep its old value and show.
TEST_F(D3DApplicationTest, AssignmentCopiesEveryMemberOntoATargetThatKeepsItsClass)
{
    CountingDirect3D d3d;
    CountingDirect3D targetD3d;
    TestApp filled;
    Fill(filled, 1, &d3d);
    // A plain CD3DApplication as the right-hand side, so the target's class could not have come
    // from the source's.
    const CD3DApplication source(filled);
    TestApp target;
    Fill(target, 2, &targetD3d);
    Take();

    // Through this reference the base class's assignment runs. Assigning between two TestApp
    // objects would use TestApp's own, which also copies the hook records.
    CD3DApplication& base = target;
    EXPECT_EQ(&(base = source), &base);
    EXPECT_EQ(Peek::Values(target), Peek::Values(source));
    EXPECT_EQ(Peek::Values(source), Peek::Values(filled));
    // typeid of a reference to a polymorphic class gives the class of the object itself, so it
    // would change if assignment overwrote the table of virtual functions.
    EXPECT_EQ(typeid(base), typeid(TestApp));
    EXPECT_EQ(base.Render(), kRenderAnswer) << "the target keeps its override";
    EXPECT_EQ(d3d.Calls(), 0);
    EXPECT_EQ(targetD3d.Calls(), 0);
    EXPECT_THAT(Take(), IsEmpty());
}

TEST_F(D3DApplicationTest, AssigningAnApplicationOrAnEnumerationToItselfChangesNothing)
{
    CountingDirect3D d3d;
    TestApp app;
    Fill(app, 1, &d3d);
    const auto values = Peek::Values(app);
    CD3DEnumeration enumeration;
    enumeration.SetD3D(&d3d);
    // These three differ from a fresh enumeration's true, 16 and 0, so a self-assignment that
    // reset the members would be noticed.
    enumeration.m_bUsesDepthBuffer = false;
    enumeration.m_dwMinDepthBits = 24;
    enumeration.m_dwMinStencilBits = 8;
    const auto enumerationValues = Peek::EnumerationValues(enumeration);
    Take();

    CD3DApplication& base = app;
    const CD3DApplication& sameApp = app;
    EXPECT_EQ(&(base = sameApp), &base);
    EXPECT_EQ(Peek::Values(app), values);
    EXPECT_EQ(typeid(base), typeid(TestApp));

    const CD3DEnumeration& sameEnumeration = enumeration;
    EXPECT_EQ(&(enumeration = sameEnumeration), &enumeration);
    EXPECT_EQ(Peek::EnumerationValues(enumeration), enumerationValues);

    EXPECT_EQ(d3d.Calls(), 0);
    EXPECT_THAT(Take(), IsEmpty());
}

// Runs the same check over four ways of ending an application: TestApp or plain copy, destroyed
// directly or deleted through a base pointer. The enumeration's address is taken while the object
// still exists, and the call list is emptied just before the destruction, so construction is not
// counted.
TEST_F(D3DApplicationTest, DestroyingAnApplicationEndsItsEnumerationOnceAndNothingElse)
{
    CountingDirect3D d3d;
    TestApp filled;
    Fill(filled, 1, &d3d);

    // Each case makes an application, destroys it and gives the address its
    // enumeration had; only the destruction is heard.
    using Case = uintptr_t (*)(const TestApp& source);
    const std::pair<const char*, Case> cases[] = {
        {"a derived application, directly",
         [](const TestApp&) {
             // The optional lets the test choose the moment of destruction: reset runs the
             // destructor without any delete.
             std::optional<TestApp> app(std::in_place);
             const uintptr_t enumeration = EnumerationAt(*app);
             Take();
             app.reset();
             return enumeration;
         }},
        {"a derived application, through the base class",
         [](const TestApp&) {
             CD3DApplication* app = new TestApp;
             const uintptr_t enumeration = EnumerationAt(*app);
             Take();
             delete app;
             return enumeration;
         }},
        {"the module's copy, directly",
         [](const TestApp& source) {
             // Builds a plain CD3DApplication from the TestApp through the copy constructor; only
             // the base part is taken over.
             std::optional<CD3DApplication> app(std::in_place, source);
             const uintptr_t enumeration = EnumerationAt(*app);
             Take();
             app.reset();
             return enumeration;
         }},
        {"the module's copy, through the base class",
         [](const TestApp& source) {
             CD3DApplication* app = new CD3DApplication(source);
             const uintptr_t enumeration = EnumerationAt(*app);
             Take();
             delete app;
             return enumeration;
         }},
    };
    for (const auto& [how, destroy] : cases) {
        // The object is gone by now. The address is only compared with the one reported and must
        // not be read through.
        const auto* enumeration = reinterpret_cast<const void*>(destroy(filled));
        // ElementsAre with one entry also rules out a second destruction and any other operation.
        EXPECT_THAT(Take(), ElementsAre(FrameworkCall{kEnumerationEnds, enumeration})) << how;
    }
    // The two copies of the filled application carried this object's pointer when they ended, so a
    // destructor that released it would be counted here.
    EXPECT_EQ(d3d.Calls(), 0) << "destruction released the Direct3D object";
}

TEST_F(D3DApplicationTest, DeletingAHostsApplicationThroughTheBaseClassRunsItsOwnDestructorFirst)
{
    // A host's class whose destructor does work of its own: it runs only if
    // the application's destructor is virtual.
    struct HostApp : TestApp {
        // The log lives outside the application, because it is read after the application has been
        // deleted.
        std::vector<std::string>* log;
        explicit HostApp(std::vector<std::string>* l) : log(l) {}
        // A derived destructor's body runs before its base is destroyed. At that point no
        // enumeration has ended, the call list is empty and to_string gives "1"; had the
        // enumeration gone first, it would be "0".
        ~HostApp() { log->push_back("~HostApp, enumeration still there: " + std::to_string(Calls().empty())); }
    };
    std::vector<std::string> log;
    CD3DApplication* app = new HostApp(&log);
    const auto* enumeration = reinterpret_cast<const void*>(EnumerationAt(*app));
    Take();
    delete app;
    EXPECT_THAT(log, ElementsAre("~HostApp, enumeration still there: 1"));
    EXPECT_THAT(Take(), ElementsAre(FrameworkCall{kEnumerationEnds, enumeration}));
}

// GetD3D returns a counted pointer, while SetD3D merely stores one. With no object set, GetD3D
// answers null.
TEST_F(D3DEnumerationTest, GetD3DAddsOneReferenceACallAndSetD3DNone)
{
    CountingDirect3D first;
    CountingDirect3D second;
    {
        CD3DEnumeration enumeration;
        EXPECT_EQ(enumeration.GetD3D(), nullptr);

        enumeration.SetD3D(&first);
        EXPECT_EQ(first.Calls(), 0);
        EXPECT_EQ(enumeration.GetD3D(), &first);
        EXPECT_EQ(enumeration.GetD3D(), &first);
        EXPECT_EQ(first.addRefs, 2);
        // The object starts at 1 and the two GetD3D calls add 2. The test never gives them back,
        // so the later checks can expect the count of calls to stay at 2.
        EXPECT_EQ(first.references, 3u);
        EXPECT_EQ(first.Calls(), 2);

        enumeration.SetD3D(&second);  // neither Release on the one replaced nor AddRef on the new one
        EXPECT_EQ(first.Calls(), 2);
        EXPECT_EQ(second.Calls(), 0);
        enumeration.SetD3D(nullptr);
        EXPECT_EQ(enumeration.m_pDirect3D, nullptr);
        EXPECT_EQ(enumeration.GetD3D(), nullptr);
        EXPECT_EQ(first.Calls(), 2);
        EXPECT_EQ(second.Calls(), 0);

        // Leaves a non-null pointer in place when the scope ends, so the enumeration's destructor
        // has something it could wrongly release.
        enumeration.SetD3D(&second);
    }
    EXPECT_EQ(second.Calls(), 0) << "the enumeration released an object it holds no reference to";
    EXPECT_EQ(first.Calls(), 2);
}

TEST_F(D3DEnumerationTest, AssignmentCopiesEveryMemberAndChangesNoCount)
{
    CountingDirect3D d3d;
    CountingDirect3D other;
    CD3DEnumeration source;
    source.SetD3D(&d3d);
    source.m_bUsesDepthBuffer = false;
    source.m_dwMinDepthBits = 24;
    source.m_dwMinStencilBits = 8;
    // The target keeps its constructed requirements and another Direct3D object, so all four
    // members have to change for the comparison to hold.
    CD3DEnumeration target;
    target.SetD3D(&other);
    Take();

    EXPECT_EQ(&(target = source), &target);
    EXPECT_EQ(Peek::EnumerationValues(target), Peek::EnumerationValues(source));
    EXPECT_EQ(d3d.Calls(), 0);
    EXPECT_EQ(other.Calls(), 0);
    EXPECT_THAT(Take(), IsEmpty());
}

}  // namespace
}  // namespace d3dapptest
