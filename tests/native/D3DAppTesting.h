// What the tests of CD3DApplication and CD3DEnumeration share, natively and
// under Wine: a host's application class, a Direct3D object that counts its
// references, a reader of the framework's members, and a fixture that hears
// which framework operations ran.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "D3DApp.h"
#include "FrameworkObserver.h"

namespace d3dapptest {

// The one answer of TestApp::Render, so that a call that reaches the override
// shows in its result.
constexpr HRESULT kRenderAnswer = 0x12345;

// A host's application: its hooks write down that they ran, and the test can
// reach the framework's members.
class TestApp : public CD3DApplication {
public:
    using CD3DApplication::m_bWindowed;
    using CD3DApplication::m_d3dpp;
    using CD3DApplication::m_dwCreationHeight;
    using CD3DApplication::m_dwCreationWidth;
    using CD3DApplication::m_dwPauseCount;
    using CD3DApplication::m_dwStatsFrames;
    using CD3DApplication::m_Enumeration;
    using CD3DApplication::m_fElapsedTime;
    using CD3DApplication::m_fFPS;
    using CD3DApplication::m_fStatsTime;
    using CD3DApplication::m_fTime;
    using CD3DApplication::m_hWnd;
    using CD3DApplication::m_strWindowTitle;

    HRESULT OneTimeSceneInit() override
    {
        hooks.push_back("OneTimeSceneInit");
        return oneTimeSceneInitAnswer;
    }
    HRESULT FrameMove() override
    {
        hooks.push_back("FrameMove");
        frameTimes.push_back(m_fTime);
        if (frameMove) frameMove(*this);
        return S_OK;
    }
    HRESULT Render() override
    {
        hooks.push_back("Render");
        return kRenderAnswer;
    }
    HRESULT FinalCleanup() override
    {
        hooks.push_back("FinalCleanup");
        return S_OK;
    }

    std::vector<std::string> hooks;
    std::vector<float> frameTimes;  // m_fTime at each FrameMove
    HRESULT oneTimeSceneInitAnswer = S_OK;
    void (*frameMove)(TestApp& app) = nullptr;
};

// The framework's members of any application, a copy made by the module
// included, read through the members' pointers as a derived class may.
struct Peek : CD3DApplication {
    static const CD3DEnumeration& Enumeration(const CD3DApplication& app) { return app.*(&Peek::m_Enumeration); }
    static HWND Window(const CD3DApplication& app) { return app.*(&Peek::m_hWnd); }

    static auto EnumerationValues(const CD3DEnumeration& e)
    {
        return std::make_tuple(e.m_pDirect3D, e.m_bUsesDepthBuffer, e.m_dwMinDepthBits, e.m_dwMinStencilBits);
    }

    static auto Values(const CD3DApplication& app)
    {
        const CD3DEnumeration& e = Enumeration(app);
        const D3DPRESENT_PARAMETERS& pp = app.*(&Peek::m_d3dpp);
        return std::make_tuple(
            e.m_pDirect3D, e.m_bUsesDepthBuffer, e.m_dwMinDepthBits, e.m_dwMinStencilBits, app.*(&Peek::m_hWnd),
            app.*(&Peek::m_bWindowed), app.*(&Peek::m_dwCreationWidth), app.*(&Peek::m_dwCreationHeight),
            static_cast<const void*>(app.*(&Peek::m_strWindowTitle)), app.*(&Peek::m_dwPauseCount),
            app.*(&Peek::m_fTime), app.*(&Peek::m_fElapsedTime), app.*(&Peek::m_fFPS), app.*(&Peek::m_dwStatsFrames),
            app.*(&Peek::m_fStatsTime), pp.BackBufferWidth, pp.BackBufferHeight, static_cast<int>(pp.BackBufferFormat),
            pp.BackBufferCount, static_cast<int>(pp.SwapEffect), pp.hDeviceWindow, pp.Windowed,
            pp.EnableAutoDepthStencil, static_cast<int>(pp.AutoDepthStencilFormat));
    }
};

// Gives every framework member of the application a value derived from seed:
// an odd and an even seed differ in every member, and an odd seed differs
// everywhere from what the constructor gives.
void Fill(TestApp& app, int seed, IDirect3D9* pD3D);

// A Direct3D object that counts what is done to its references. It is never
// deleted through them: it lives on the test's stack.
class CountingDirect3D : public IDirect3D9 {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
    {
        ++queries;
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override
    {
        ++addRefs;
        return ++references;
    }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ++releases;
        return --references;
    }
#if defined(_WIN32)
    // The rest of the interface; nothing here calls it.
    HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return Unexpected(); }
    UINT STDMETHODCALLTYPE GetAdapterCount() override { return Unexpected(), 0; }
    HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER9*) override { return Unexpected(); }
    UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT, D3DFORMAT) override { return Unexpected(), 0; }
    HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT, D3DFORMAT, UINT, D3DDISPLAYMODE*) override { return Unexpected(); }
    HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT, D3DDISPLAYMODE*) override { return Unexpected(); }
    HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, BOOL) override { return Unexpected(); }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT, D3DDEVTYPE, D3DFORMAT, DWORD, D3DRESOURCETYPE, D3DFORMAT) override
    {
        return Unexpected();
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT, D3DDEVTYPE, D3DFORMAT, BOOL, D3DMULTISAMPLE_TYPE,
                                                         DWORD*) override
    {
        return Unexpected();
    }
    HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override
    {
        return Unexpected();
    }
    HRESULT STDMETHODCALLTYPE CheckDeviceFormatConversion(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT) override
    {
        return Unexpected();
    }
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS9*) override { return Unexpected(); }
    HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return Unexpected(), nullptr; }
    HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                           IDirect3DDevice9**) override
    {
        return Unexpected();
    }
#endif

    // Every call there was, references or not.
    int Calls() const { return queries + addRefs + releases + others; }

    ULONG references = 1;
    int queries = 0;
    int addRefs = 0;
    int releases = 0;
    int others = 0;

private:
    HRESULT Unexpected()
    {
        ++others;
        return E_NOTIMPL;
    }
};

struct FrameworkCall {
    std::string operation;
    const void* object;
    bool operator==(const FrameworkCall& other) const { return operation == other.operation && object == other.object; }
};
void PrintTo(const FrameworkCall& call, std::ostream* os);

// Hears every framework operation that runs during a test.
class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calls().clear();
        SetFrameworkObserver(&Hear);
    }
    void TearDown() override { SetFrameworkObserver(nullptr); }

    static std::vector<FrameworkCall>& Calls();
    // The calls heard since the last Take.
    static std::vector<FrameworkCall> Take() { return std::exchange(Calls(), {}); }
    // The operations heard on one object, each once, in the order first heard.
    static std::vector<std::string> OperationsOn(const std::vector<FrameworkCall>& calls, const void* object);

private:
    static void Hear(const char* szOperation, const void* pObject) { Calls().push_back({szOperation, pObject}); }
};

}  // namespace d3dapptest
