/*
 * Supplies test data and a record of calls for the application tests. Fill writes distinct values
 * straight into an application's members, which a test later compares with those of a copy or an
 * assignment target. The observer's calls collect in one list shared by all fixtures, emptied when
 * a test starts and by each Take; OperationsOn reduces a taken list to one object's operations.
 */
#include "D3DAppTesting.h"

namespace d3dapptest {

void Fill(TestApp& app, int seed, IDirect3D9* pD3D)
{
    static const char* const kTitles[] = {"first title", "second title", "third title"};
    const DWORD n = static_cast<DWORD>(seed);
    // Stored directly, without AddRef, so the object's counters stay at zero.
    app.m_Enumeration.m_pDirect3D = pD3D;
    app.m_Enumeration.m_bUsesDepthBuffer = seed % 2 == 0;  // the constructor's is true
    app.m_Enumeration.m_dwMinDepthBits = 100 + n;
    app.m_Enumeration.m_dwMinStencilBits = 200 + n;
    app.m_hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1000 + n));
    app.m_bWindowed = seed % 2 == 0;
    app.m_dwCreationWidth = 300 + n;
    app.m_dwCreationHeight = 400 + n;
    // The literals have static storage, so the address that Peek::Values compares stays valid.
    app.m_strWindowTitle = kTitles[seed % 3];
    app.m_dwPauseCount = 500 + n;
    app.m_fTime = 1.5f + seed;
    app.m_fElapsedTime = 0.25f + seed;
    app.m_fFPS = 60.0f + seed;
    app.m_dwStatsFrames = 600 + n;
    app.m_fStatsTime = 0.75f + seed;
    app.m_d3dpp.BackBufferWidth = 700 + n;
    app.m_d3dpp.BackBufferHeight = 800 + n;
    app.m_d3dpp.BackBufferFormat = seed % 2 ? D3DFMT_R5G6B5 : D3DFMT_A8R8G8B8;
    app.m_d3dpp.BackBufferCount = 2 + n;
    app.m_d3dpp.SwapEffect = static_cast<D3DSWAPEFFECT>(seed % 2);  // the constructor's is 0
    app.m_d3dpp.hDeviceWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x2000 + n));
    // Neither 0 nor 1, so a copy that reduced the flag to TRUE or FALSE would be noticed.
    app.m_d3dpp.Windowed = 30 + seed;
    app.m_d3dpp.EnableAutoDepthStencil = 40 + seed;
    app.m_d3dpp.AutoDepthStencilFormat = seed % 2 ? D3DFMT_D24S8 : D3DFMT_D24X8;
}

void PrintTo(const FrameworkCall& call, std::ostream* os) { *os << call.operation << " on " << call.object; }

std::vector<FrameworkCall>& FrameworkTest::Calls()
{
    static std::vector<FrameworkCall> calls;
    return calls;
}

std::vector<std::string> FrameworkTest::OperationsOn(const std::vector<FrameworkCall>& calls, const void* object)
{
    std::vector<std::string> operations;
    for (const FrameworkCall& call : calls) {
        if (call.object != object) continue;
        bool known = false;
        // A linear search keeps the first-heard order: Pause, Pause, Create becomes Pause, Create.
        for (const std::string& operation : operations) known = known || operation == call.operation;
        if (!known) operations.push_back(call.operation);
    }
    return operations;
}

}  // namespace d3dapptest
