// The stand-in framework's own side of CD3DApplication, as far as it needs no
// window: the present parameters it works out, pausing, the frame statistics
// and a failed Create. Natively and under Wine alike; the window and the loop
// are tested under Wine alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "D3DAppTesting.h"

using ::testing::ElementsAre;

namespace d3dapptest {
namespace {

class D3DFrameworkTest : public FrameworkTest {};

// Each row sets the mode and the enumeration's requirements on a fresh application, so nothing
// carries over from the row before, and then compares the resulting parameters.
TEST_F(D3DFrameworkTest, PresentParametersFollowTheModeAndTheEnumerationsRequirements)
{
    struct Case {
        bool windowed;
        bool usesDepthBuffer;
        DWORD minDepthBits;
        DWORD minStencilBits;
        D3DFORMAT backBufferFormat;
        D3DFORMAT depthStencilFormat;
    };
    // With no stencil, 15 or 16 depth bits give D16 and 24 give D24X8. A single stencil bit is
    // enough for D24S8, even when only 16 depth bits are asked for. Without a depth buffer the
    // 24/8 requirement is ignored and the format stays unknown. Only the full-screen row names a
    // back buffer format.
    const Case cases[] = {
        {true, true, 16, 0, D3DFMT_UNKNOWN, D3DFMT_D16},  // as constructed
        {true, true, 24, 0, D3DFMT_UNKNOWN, D3DFMT_D24X8},
        {true, true, 16, 1, D3DFMT_UNKNOWN, D3DFMT_D24S8},
        {true, false, 24, 8, D3DFMT_UNKNOWN, D3DFMT_UNKNOWN},
        {false, true, 15, 0, D3DFMT_X8R8G8B8, D3DFMT_D16},
    };
    for (const Case& c : cases) {
        TestApp app;
        app.m_bWindowed = c.windowed;
        app.m_dwCreationWidth = 640;
        app.m_dwCreationHeight = 480;
        app.m_Enumeration.m_bUsesDepthBuffer = c.usesDepthBuffer;
        app.m_Enumeration.m_dwMinDepthBits = c.minDepthBits;
        app.m_Enumeration.m_dwMinStencilBits = c.minStencilBits;
        app.m_d3dpp.BackBufferCount = 7;  // something to overwrite

        app.BuildPresentParamsFromSettings();
        const D3DPRESENT_PARAMETERS& pp = app.m_d3dpp;
        SCOPED_TRACE(::testing::Message() << "windowed " << c.windowed << ", depth buffer " << c.usesDepthBuffer
                                          << ", " << c.minDepthBits << "/" << c.minStencilBits << " bits");
        EXPECT_EQ(pp.Windowed, c.windowed ? TRUE : FALSE);
        EXPECT_EQ(pp.BackBufferWidth, 640u);
        EXPECT_EQ(pp.BackBufferHeight, 480u);
        EXPECT_EQ(pp.BackBufferFormat, c.backBufferFormat);
        EXPECT_EQ(pp.BackBufferCount, 1u);
        EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
        // Create has not run, so there is no window to name.
        EXPECT_EQ(pp.hDeviceWindow, nullptr);
        EXPECT_EQ(pp.EnableAutoDepthStencil, c.usesDepthBuffer ? TRUE : FALSE);
        EXPECT_EQ(pp.AutoDepthStencilFormat, c.depthStencilFormat);
    }
}

// The count is unsigned: a resume at zero that still subtracted would wrap to 0xFFFFFFFF, and the
// next pause would bring it to 0 instead of 1. The surplus resumes at the start and near the end
// check both the zero and the pause that follows.
TEST_F(D3DFrameworkTest, PausesNestAndAResumeTooManyChangesNothing)
{
    TestApp app;
    app.Pause(false);
    EXPECT_EQ(app.m_dwPauseCount, 0u);
    app.Pause(true);
    app.Pause(true);
    EXPECT_EQ(app.m_dwPauseCount, 2u);
    app.Pause(false);
    EXPECT_EQ(app.m_dwPauseCount, 1u);
    app.Pause(false);
    app.Pause(false);
    EXPECT_EQ(app.m_dwPauseCount, 0u);
    app.Pause(true);
    EXPECT_EQ(app.m_dwPauseCount, 1u);
}

// The times are multiples of 0.25, which a float holds exactly, so the one-second limit is met
// precisely at frame 4.
TEST_F(D3DFrameworkTest, StatisticsGiveTheFrameRateOnceASecondHasPassed)
{
    TestApp app;
    // Frames at 0, 0.25, ... 1.0 s: five frames over one second.
    for (int frame = 0; frame <= 4; ++frame) {
        // Checked before each update, so the rate must still be 0 after four frames and 0.75 s.
        EXPECT_EQ(app.m_fFPS, 0.0f) << "before frame " << frame;
        app.m_fTime = 0.25f * frame;
        app.UpdateStats();
    }
    EXPECT_FLOAT_EQ(app.m_fFPS, 5.0f);
    // Reporting a rate starts a new interval: the frame count returns to 0 and the interval begins
    // at the current time, 1.0 s.
    EXPECT_EQ(app.m_dwStatsFrames, 0u);
    EXPECT_EQ(app.m_fStatsTime, 1.0f);

    // Then two frames over 1.5 s; the rate stays until a second has passed.
    app.m_fTime = 1.5f;
    app.UpdateStats();
    // Only 0.5 s into the new interval, so the old rate stands. At 2.5 s the interval is 1.5 s
    // long with two frames, about 1.33 a second.
    EXPECT_FLOAT_EQ(app.m_fFPS, 5.0f);
    app.m_fTime = 2.5f;
    app.UpdateStats();
    EXPECT_FLOAT_EQ(app.m_fFPS, 2.0f / 1.5f);
}

TEST_F(D3DFrameworkTest, CreateFailsWithOneTimeSceneInitAndLeavesNoWindowBehind)
{
    TestApp app;
    app.oneTimeSceneInitAnswer = E_OUTOFMEMORY;
    EXPECT_EQ(app.Create(nullptr), E_OUTOFMEMORY);
    // The failure ends Create at once: no FrameMove, Render or FinalCleanup follows.
    EXPECT_THAT(app.hooks, ElementsAre("OneTimeSceneInit"));
    EXPECT_EQ(app.m_hWnd, nullptr);
#if defined(_WIN32)
    EXPECT_EQ(FindWindowA("D3DFrameworkWindow", nullptr), nullptr);
    MSG msg;
    // A quit message left in the queue would end the next message loop on this thread, such as a
    // later test's Run. PM_REMOVE takes it out even when this check fails.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the failed window told the thread to quit";
#endif
}

}  // namespace
}  // namespace d3dapptest
