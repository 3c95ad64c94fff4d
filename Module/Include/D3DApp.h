// The graphics framework's Direct3D application class, CD3DApplication, and
// the enumeration object it holds, CD3DEnumeration.
//
// One declaration for two libraries. The framework library makes the window,
// runs the loop and owns the enumeration's life (FRAMEWORK_API members). The
// default hooks, the destructor and the copy operations come with this
// declaration; the movie module carries them, with the class's table of
// virtual operations, for hosts that link against it (MOVIE_API members).
// The module imports from the framework the seven operations its table lists
// and the enumeration's destructor, which the application's destructor calls;
// the framework imports nothing from the module.
//
// Every data member is a plain value: copying an application duplicates its
// pointers and handles as they stand, so a copy shares its source's window and
// Direct3D object and owns no reference of its own.
#pragma once

// Under GCC's C++ ABI a class's table of virtual operations, its type
// information and the out-of-line copies of its inline members go with the
// first virtual function defined out of line: here the framework's
// BuildPresentParamsFromSettings. The module must carry the table itself, so
// this header leaves that choice to the sources that name it in
// "#pragma implementation": the module's, and the framework's for the copy
// that its own constructor installs. Everyone else refers to those, so a
// host that derives from the class links against both libraries.
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__)
#pragma interface
#endif

#include "ModuleExports.h"
#include "PlatformTypes.h"

// The application holds Direct3D's present parameters by value and names its
// formats and capabilities: it needs Direct3D 9's own declarations.
#if defined(_WIN32)
#include <d3d9.h>
#endif

// The attribute of members defined in this declaration: the module's build
// exports them. Elsewhere they carry none, since GCC refuses an import
// attribute on a member defined in its class.
#if defined(MOVIE_EXPORTS)
#define MOVIE_INLINE_API MOVIE_API
#else
#define MOVIE_INLINE_API
#endif

class CD3DEnumeration {
public:
    // The Direct3D object is null and the requirements are those of a plain
    // windowed application with a 16-bit depth buffer.
    FRAMEWORK_API CD3DEnumeration();
    CD3DEnumeration(const CD3DEnumeration& other) = default;
    // Every member as a plain value; no reference count changes.
    MOVIE_API CD3DEnumeration& operator=(const CD3DEnumeration& other);
    // Not virtual. The enumeration holds no reference to the Direct3D object.
    FRAMEWORK_API ~CD3DEnumeration();

    // Stores the Direct3D object, null included, without AddRef on it or
    // Release on the one it replaces: the caller keeps its reference.
    MOVIE_API void SetD3D(IDirect3D9* pD3D);
    // The Direct3D object with one reference added for the caller, who
    // releases it; null (and nothing called) when there is none.
    MOVIE_API IDirect3D9* GetD3D();

    IDirect3D9* m_pDirect3D;
    // What the application asks of a device, set before Create.
    bool m_bUsesDepthBuffer;
    DWORD m_dwMinDepthBits;
    DWORD m_dwMinStencilBits;
};

class CD3DApplication {
public:
    // An application of 800 by 600 in a window, not yet created. A host
    // derives from the class and overrides the hooks it needs.
    FRAMEWORK_API CD3DApplication();
    // A CD3DApplication holding plain copies of the source's members: it
    // shares the source's window and Direct3D object and takes no reference.
    MOVIE_API CD3DApplication(const CD3DApplication& other);
    // The same copies onto the target, which keeps its own class and overrides.
    MOVIE_API CD3DApplication& operator=(const CD3DApplication& other);

    // Fills m_d3dpp for the window and the enumeration's requirements.
    FRAMEWORK_API virtual void BuildPresentParamsFromSettings();
    // Gives the window the style of the current mode (m_bWindowed); fails
    // without a window.
    FRAMEWORK_API virtual HRESULT AdjustWindowForChange();
    // Counts a frame; about once a second works out m_fFPS.
    FRAMEWORK_API virtual void UpdateStats();

    // The hooks of a host's application; each default answers S_OK at once.
    // Create calls OneTimeSceneInit, the loop calls FrameMove and Render once
    // a frame, closing the window calls FinalCleanup. The framework makes no
    // device, so it calls none of the device hooks itself.
    MOVIE_INLINE_API virtual HRESULT ConfirmDevice(D3DCAPS9*, DWORD, D3DFORMAT, D3DFORMAT) { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT OneTimeSceneInit() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT InitDeviceObjects() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT RestoreDeviceObjects() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT FrameMove() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT Render() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT InvalidateDeviceObjects() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT DeleteDeviceObjects() { return S_OK; }
    MOVIE_INLINE_API virtual HRESULT FinalCleanup() { return S_OK; }

    // Makes the application's window, unless it has one, and runs
    // OneTimeSceneInit; if that fails, the window goes again and its result
    // is returned.
    FRAMEWORK_API virtual HRESULT Create(HINSTANCE hInstance);
    // The message loop: whenever no message waits and the application is not
    // paused, one frame (FrameMove, Render, UpdateStats). Returns the exit
    // code once the thread is told to quit, as closing the window does.
    FRAMEWORK_API virtual int Run();
    // Closing the window runs FinalCleanup and destroys it, which ends Run;
    // the rest goes to the system's default handling.
    FRAMEWORK_API virtual LRESULT MsgProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Pauses nest: the loop runs frames again once every Pause(true) has had
    // its Pause(false). A Pause(false) too many changes nothing.
    FRAMEWORK_API virtual void Pause(bool bPause);

    // Destroys the enumeration and nothing else: close the window before an
    // application goes, since the window calls back into it.
    MOVIE_INLINE_API virtual ~CD3DApplication() {}

protected:
    CD3DEnumeration m_Enumeration;
    HWND m_hWnd;  // the application's window; null before Create
    bool m_bWindowed;
    DWORD m_dwCreationWidth;  // client area of the window Create makes
    DWORD m_dwCreationHeight;
    const char* m_strWindowTitle;
    DWORD m_dwPauseCount;
    float m_fTime;         // seconds of running, pauses left out
    float m_fElapsedTime;  // seconds since the frame before
    float m_fFPS;
    DWORD m_dwStatsFrames;  // frames since m_fStatsTime
    float m_fStatsTime;
    D3DPRESENT_PARAMETERS m_d3dpp;
};
