// Our stand-in of the graphics framework's application: the least that behaves
// like one. It makes a window, runs a message loop that moves and renders a
// frame whenever no message waits, pauses, and closes. It makes no Direct3D
// device and so calls none of the device hooks. The native build has no window
// system: there Create only runs OneTimeSceneInit, Run returns at once and
// MsgProc answers 0; the rest behaves the same on both builds.

// The framework has its own copy of CD3DApplication's table, and of the hooks
// and destructor defined in the declaration, for the objects its constructor
// makes: it must not import them from the module, which imports from it.
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
#pragma implementation "D3DApp.h"
#endif
#include "D3DApp.h"

#include <chrono>

#include "FrameworkObserver.h"

namespace {

FrameworkObserver g_observer = nullptr;

void Report(const char* operation, const void* object)
{
    if (g_observer) g_observer(operation, object);
}

#if defined(_WIN32)

using Clock = std::chrono::steady_clock;

float Seconds(Clock::duration span) { return std::chrono::duration<float>(span).count(); }

const char kWindowClass[] = "D3DFrameworkWindow";

// Hands every message of the window, from the first one on, to the
// application that made it.
LRESULT CALLBACK WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* app = reinterpret_cast<CD3DApplication*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
    if (app) return app->MsgProc(hWnd, uMsg, wParam, lParam);
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

DWORD WindowStyle(bool windowed) { return windowed ? WS_OVERLAPPEDWINDOW : WS_POPUP; }

HRESULT LastError()
{
    const DWORD error = GetLastError();
    return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
}

#endif

}  // namespace

FrameworkObserver SetFrameworkObserver(FrameworkObserver observer)
{
    const FrameworkObserver before = g_observer;
    g_observer = observer;
    return before;
}

CD3DEnumeration::CD3DEnumeration()
    : m_pDirect3D(nullptr), m_bUsesDepthBuffer(true), m_dwMinDepthBits(16), m_dwMinStencilBits(0)
{
    Report("CD3DEnumeration::CD3DEnumeration", this);
}

CD3DEnumeration::~CD3DEnumeration() { Report("CD3DEnumeration::~CD3DEnumeration", this); }

CD3DApplication::CD3DApplication()
    : m_hWnd(nullptr),
      m_bWindowed(true),
      m_dwCreationWidth(800),
      m_dwCreationHeight(600),
      m_strWindowTitle("D3D Application"),
      m_dwPauseCount(0),
      m_fTime(0.0f),
      m_fElapsedTime(0.0f),
      m_fFPS(0.0f),
      m_dwStatsFrames(0),
      m_fStatsTime(0.0f),
      m_d3dpp()
{
    Report("CD3DApplication::CD3DApplication", this);
}

void CD3DApplication::BuildPresentParamsFromSettings()
{
    Report("CD3DApplication::BuildPresentParamsFromSettings", this);
    UINT width = m_dwCreationWidth;
    UINT height = m_dwCreationHeight;
#if defined(_WIN32)
    // A window may have been resized since it was made: windowed, the back
    // buffer follows its client area.
    RECT client;
    if (m_bWindowed && m_hWnd && GetClientRect(m_hWnd, &client)) {
        width = static_cast<UINT>(client.right - client.left);
        height = static_cast<UINT>(client.bottom - client.top);
    }
#endif
    m_d3dpp = D3DPRESENT_PARAMETERS();
    m_d3dpp.Windowed = m_bWindowed ? TRUE : FALSE;
    m_d3dpp.BackBufferWidth = width;
    m_d3dpp.BackBufferHeight = height;
    // Windowed, the back buffer takes the desktop's format.
    m_d3dpp.BackBufferFormat = m_bWindowed ? D3DFMT_UNKNOWN : D3DFMT_X8R8G8B8;
    m_d3dpp.BackBufferCount = 1;
    m_d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_d3dpp.hDeviceWindow = m_hWnd;
    m_d3dpp.EnableAutoDepthStencil = m_Enumeration.m_bUsesDepthBuffer ? TRUE : FALSE;
    if (!m_Enumeration.m_bUsesDepthBuffer)
        m_d3dpp.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
    else if (m_Enumeration.m_dwMinStencilBits > 0)
        m_d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
    else if (m_Enumeration.m_dwMinDepthBits > 16)
        m_d3dpp.AutoDepthStencilFormat = D3DFMT_D24X8;
    else
        m_d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
}

HRESULT CD3DApplication::AdjustWindowForChange()
{
    Report("CD3DApplication::AdjustWindowForChange", this);
    if (!m_hWnd) return E_FAIL;
#if defined(_WIN32)
    const LONG_PTR visible = GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(WindowStyle(m_bWindowed)) | visible);
    // A new style shows only once the frame is worked out again.
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
#endif
    return S_OK;
}

void CD3DApplication::UpdateStats()
{
    Report("CD3DApplication::UpdateStats", this);
    ++m_dwStatsFrames;
    const float span = m_fTime - m_fStatsTime;
    if (span >= 1.0f) {
        m_fFPS = static_cast<float>(m_dwStatsFrames) / span;
        m_fStatsTime = m_fTime;
        m_dwStatsFrames = 0;
    }
}

HRESULT CD3DApplication::Create(HINSTANCE hInstance)
{
    Report("CD3DApplication::Create", this);
#if defined(_WIN32)
    bool madeWindow = false;
    if (!m_hWnd) {
        if (!hInstance) hInstance = GetModuleHandleA(nullptr);
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = hInstance;
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        windowClass.lpszClassName = kWindowClass;
        if (!RegisterClassA(&windowClass)) {
            const DWORD error = GetLastError();
            if (error != ERROR_CLASS_ALREADY_EXISTS) return error ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }

        const DWORD style = WindowStyle(m_bWindowed);
        RECT frame = {0, 0, static_cast<LONG>(m_dwCreationWidth), static_cast<LONG>(m_dwCreationHeight)};
        AdjustWindowRect(&frame, style, FALSE);
        HWND hWnd = CreateWindowA(kWindowClass, m_strWindowTitle, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, hInstance, this);
        if (!hWnd) return LastError();
        m_hWnd = hWnd;
        madeWindow = true;
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
    }
#else
    (void)hInstance;
#endif

    const HRESULT hr = OneTimeSceneInit();
#if defined(_WIN32)
    if (FAILED(hr) && madeWindow) {
        // Cut off from the application first: a window that never worked
        // must not tell the thread to quit.
        SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
    }
#endif
    return FAILED(hr) ? hr : S_OK;
}

int CD3DApplication::Run()
{
    Report("CD3DApplication::Run", this);
#if defined(_WIN32)
    Clock::time_point previous = Clock::now();
    // The time the loop finds the application paused is no time of the
    // application's: the first frame after a pause moves it on by nothing.
    bool wasPaused = false;
    MSG msg;
    for (;;) {
        if (m_dwPauseCount != 0) wasPaused = true;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (m_dwPauseCount != 0) {
            WaitMessage();  // paused, the loop sleeps until a message comes
        } else {
            const Clock::time_point now = Clock::now();
            m_fElapsedTime = wasPaused ? 0.0f : Seconds(now - previous);
            m_fTime += m_fElapsedTime;
            previous = now;
            wasPaused = false;
            FrameMove();
            Render();
            UpdateStats();
        }
    }
#else
    return 0;
#endif
}

LRESULT CD3DApplication::MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    Report("CD3DApplication::MsgProc", this);
#if defined(_WIN32)
    switch (uMsg) {
    case WM_CLOSE:
        FinalCleanup();
        DestroyWindow(hWnd);
        return 0;
    case WM_DESTROY:
        if (hWnd == m_hWnd) m_hWnd = nullptr;
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
#else
    (void)hWnd, (void)uMsg, (void)wParam, (void)lParam;
    return 0;
#endif
}

void CD3DApplication::Pause(bool bPause)
{
    Report("CD3DApplication::Pause", this);
    if (bPause)
        ++m_dwPauseCount;
    else if (m_dwPauseCount > 0)
        --m_dwPauseCount;
}
