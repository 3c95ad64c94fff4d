// The stand-in framework's window and message loop on the real platform: the
// window Create makes, the frames Run drives until the window closes, a pause
// that holds the loop, and the window following the mode.
#include <windows.h>

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "D3DAppTesting.h"

using ::testing::ElementsAre;

namespace d3dapptest {
namespace {

class FrameworkWindowTest : public FrameworkTest {};

// Used inside the frameMove callback too. The test below expects exactly three FrameMove entries
// with the close posted at a count of 3, so it relies on the hook being logged before the callback
// runs.
long Frames(const TestApp& app) { return std::count(app.hooks.begin(), app.hooks.end(), "FrameMove"); }

SIZE ClientSize(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

TEST_F(FrameworkWindowTest, CreateMakesTheWindowAndRunDrivesFramesUntilItCloses)
{
    TestApp app;
    app.m_strWindowTitle = "framework window test";
    app.frameMove = [](TestApp& a) {
        // Posted, not sent: the message waits in the queue while the third frame goes on to its
        // Render, so the expected hooks end with a Render before FinalCleanup.
        if (Frames(a) == 3) PostMessageA(a.m_hWnd, WM_CLOSE, 0, 0);
    };
    ASSERT_EQ(app.Create(GetModuleHandleA(nullptr)), S_OK);
    // Kept in a local because app.m_hWnd is null once Run has returned, and the check that the
    // window is gone needs the old handle.
    const HWND window = app.m_hWnd;
    ASSERT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    const SIZE client = ClientSize(window);
    EXPECT_EQ(client.cx, 800);
    EXPECT_EQ(client.cy, 600);
    char title[64] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "framework window test");
    // The style is a mask of several bits, so it is compared whole; a test for non-zero would pass
    // with just one of them set.
    EXPECT_EQ(GetWindowLongPtrA(window, GWL_STYLE) & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    Take();

    EXPECT_EQ(app.Run(), 0);
    EXPECT_THAT(app.hooks, ElementsAre("OneTimeSceneInit", "FrameMove", "Render", "FrameMove", "Render", "FrameMove",
                                       "Render", "FinalCleanup"));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(app.m_hWnd, nullptr);
    const std::vector<FrameworkCall> calls = Take();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), FrameworkCall{"CD3DApplication::UpdateStats", &app}), 3);
    EXPECT_TRUE(std::is_sorted(app.frameTimes.begin(), app.frameTimes.end())) << "the time went back";
}

// Resumes when its timer fires, a while after the loop has begun.
class ResumingApp : public TestApp {
public:
    LRESULT MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_TIMER) {
            // A SetTimer timer repeats until killed; a second WM_TIMER would log another hook and
            // undo a pause that is no longer there.
            KillTimer(hWnd, wParam);
            hooks.push_back("WM_TIMER");
            Pause(false);
            return 0;
        }
        return CD3DApplication::MsgProc(hWnd, uMsg, wParam, lParam);
    }
};

TEST_F(FrameworkWindowTest, PauseHoldsTheLoopAndItsTimeUntilEveryPauseIsUndone)
{
    ResumingApp app;
    app.frameMove = [](TestApp& a) { PostMessageA(a.m_hWnd, WM_CLOSE, 0, 0); };
    ASSERT_EQ(app.Create(nullptr), S_OK);
    // Pauses are counted: two taken and one undone leave one, which the timer's Pause(false)
    // brings to zero. With a plain flag the loop would already be free here, and FrameMove could
    // come before WM_TIMER in the hooks.
    app.Pause(true);
    app.Pause(true);
    app.Pause(false);  // one pause still holds
    // Run has to keep dispatching messages while paused, or this timer would never end the pause.
    ASSERT_NE(SetTimer(app.m_hWnd, 1, 200, nullptr), 0u);

    EXPECT_EQ(app.Run(), 0);
    EXPECT_THAT(app.hooks, ElementsAre("OneTimeSceneInit", "WM_TIMER", "FrameMove", "Render", "FinalCleanup"));
    EXPECT_THAT(app.frameTimes, ElementsAre(0.0f)) << "the paused 200 ms counted as the application's time";
}

TEST_F(FrameworkWindowTest, WindowStyleAndPresentParametersFollowTheModeAndTheWindow)
{
    TestApp app;
    ASSERT_EQ(app.Create(nullptr), S_OK);
    const HWND window = app.m_hWnd;

    app.m_bWindowed = false;
    EXPECT_EQ(app.AdjustWindowForChange(), S_OK);
    LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    EXPECT_EQ(style & WS_POPUP, WS_POPUP);
    EXPECT_EQ(style & WS_CAPTION, 0);
    // Visibility is a bit of the same style word, so writing a new style without it would lose it.
    EXPECT_EQ(style & WS_VISIBLE, WS_VISIBLE) << "adjusting hid the window";

    app.m_bWindowed = true;
    EXPECT_EQ(app.AdjustWindowForChange(), S_OK);
    style = GetWindowLongPtrA(window, GWL_STYLE);
    EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(style & WS_POPUP, 0);

    // Windowed, the back buffer is the client area as it is now.
    RECT frame = {0, 0, 640, 360};
    // Grows the wanted client area to the outer size that SetWindowPos takes; left and top turn
    // negative, hence the subtractions.
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
    app.BuildPresentParamsFromSettings();
    EXPECT_EQ(app.m_d3dpp.BackBufferWidth, static_cast<UINT>(ClientSize(window).cx));
    EXPECT_EQ(app.m_d3dpp.BackBufferHeight, static_cast<UINT>(ClientSize(window).cy));
    // The literal proves that the resize took effect; the two comparisons above would also hold at
    // the old 800x600.
    EXPECT_EQ(app.m_d3dpp.BackBufferWidth, 640u);
    EXPECT_EQ(app.m_d3dpp.hDeviceWindow, window);

    PostMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace d3dapptest
