// Loading and unloading Movie.dll as a host does, watching the thread's COM:
// CoCreateInstance on a thread without COM fails with CO_E_NOTINITIALIZED.
// This program does not link the module; it loads it.
#include <windows.h>
#include <dshow.h>

#include <gtest/gtest.h>

#include "MovieView.h"
#include "TestWindow.h"

namespace {

// Creates a filter graph and releases it at once, so the probe holds nothing afterwards. It
// doesn't initialise COM itself, because that would change the very state it reports: S_OK where
// the thread has COM, CO_E_NOTINITIALIZED where it has not.
HRESULT ThreadCom()
{
    IGraphBuilder* graph = nullptr;
    const HRESULT hr =
        CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, reinterpret_cast<void**>(&graph));
    if (graph) graph->Release();
    return hr;
}

using GetViewFunction = cMovieView* (*)();

GetViewFunction FindGetcMovieView(HMODULE module)
{
    // This is the Itanium C++ ABI name, as GCC and MinGW mangle it: 13 is the length of
    // GetcMovieView and the final v an empty parameter list. A changed name or parameter list
    // needs a new string here.
    return reinterpret_cast<GetViewFunction>(reinterpret_cast<void*>(GetProcAddress(module, "_Z13GetcMovieViewv")));
}

// Runs first: nothing before it has touched COM on this thread.
TEST(ModuleLifetimeTest, LoadingAndUnloadingWithoutACallTouchesNoCom)
{
    ASSERT_EQ(ThreadCom(), CO_E_NOTINITIALIZED);
    HMODULE module = LoadLibraryA("Movie.dll");
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    EXPECT_NE(FindGetcMovieView(module), nullptr);
    EXPECT_EQ(ThreadCom(), CO_E_NOTINITIALIZED);
    EXPECT_TRUE(FreeLibrary(module));
    // GetModuleHandle takes no reference of its own, so null means that the one from LoadLibrary
    // was the last.
    EXPECT_EQ(GetModuleHandleA("Movie.dll"), nullptr);
    EXPECT_EQ(ThreadCom(), CO_E_NOTINITIALIZED);
}

TEST(ModuleLifetimeTest, FirstCallBringsComAndUnloadingEndsIt)
{
    ASSERT_EQ(ThreadCom(), CO_E_NOTINITIALIZED);
    HMODULE module = LoadLibraryA("Movie.dll");
    ASSERT_NE(module, nullptr);
    GetViewFunction getView = FindGetcMovieView(module);
    ASSERT_NE(getView, nullptr);

    cMovieView* view = getView();
    ASSERT_NE(view, nullptr);
    // Later calls must hand back the same view, not make another.
    EXPECT_EQ(getView(), view);
    EXPECT_EQ(ThreadCom(), S_OK) << "the thread has COM after the first call";
    EXPECT_FALSE(view->IsShow());
    EXPECT_FALSE(view->IsLoop());
    EXPECT_FALSE(view->IsPlaying());

    {
        // The block destroys the window before FreeLibrary, while the module's code is still
        // loaded.
        movietest::TestWindow window;
        view->Create(window.Handle());
        view->SetMovie(movietest::MediaPath("quarters.avi").c_str(), "quarters");
        view->Play(false, false);
        window.Pump(500);
        EXPECT_TRUE(view->IsPlaying());
        view->Stop();
    }

    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(GetModuleHandleA("Movie.dll"), nullptr);
    EXPECT_EQ(ThreadCom(), CO_E_NOTINITIALIZED) << "unloading ended the thread's COM";
}

TEST(ModuleLifetimeTest, ReloadedModuleMakesAFreshView)
{
    HMODULE module = LoadLibraryA("Movie.dll");
    ASSERT_NE(module, nullptr);
    cMovieView* view = FindGetcMovieView(module)();
    EXPECT_FALSE(view->IsShow());
    view->Show(true);
    // Looks the function up and calls it again, so the flag is read through a newly fetched
    // pointer to the same view.
    EXPECT_TRUE(FindGetcMovieView(module)()->IsShow());
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(ThreadCom(), CO_E_NOTINITIALIZED);
}

}  // namespace
