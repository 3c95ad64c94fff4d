// What the module and its sibling libraries use of COM, DirectShow, the user
// interface services and Direct3D 9, declared for the native build. Only the
// calls and types the code really makes are here; names and meanings follow the
// platform so the same sources compile on both builds. The implementation is a
// recording test platform (RecordingPlatform.h).
#pragma once

#include <cstdint>

#define STDMETHODCALLTYPE
#define WINAPI

// The fixed-width types keep these names at 32 bits even where the compiler's own long has 64.
// HRESULT has to be signed, because the top bit marks a failure and the tests below read it as the
// sign.
typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int BOOL;
typedef unsigned char BYTE;
typedef wchar_t WCHAR;
typedef const WCHAR* LPCWSTR;
typedef WCHAR* LPWSTR;
typedef void* LPVOID;
typedef char TCHAR;
typedef DWORD COLORREF;
typedef double REFTIME;
// Pointer-sized integers, so a message parameter can carry a pointer on a 64-bit build without
// losing its upper half.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;

struct HWND__;
// Each handle points to its own undefined struct, so the compiler rejects an HDC passed where an
// HWND is expected, while either still converts to the const void* that HandleText takes.
typedef HWND__* HWND;
struct HDC__;
typedef HDC__* HDC;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

#define TRUE 1
#define FALSE 0

// The cast makes the test work on unsigned arguments too: a DWORD holding 0x80004005 would
// otherwise compare as a large positive number and count as success.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

constexpr HRESULT S_OK = 0;
// A success code that is not zero, so comparing with S_OK and testing with SUCCEEDED give
// different answers. CoInitialize returns it for a nested call, which still has to be balanced.
constexpr HRESULT S_FALSE = 1;
// The literal is above the largest int32_t, hence the explicit cast: 0x80004001 becomes
// -2147467263, which FAILED recognises by its sign.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Compares field by field and stops at the first difference. IID and CLSID are the same type as
// GUID, so this one operator also serves interface and class identifiers.
inline bool operator==(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;

// Only what a paint cycle hands back is modelled.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

enum : DWORD {
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    // Combines the two bits, 0x1 | 0x2 = 0x3. ContextText writes 0x1 and 0x3 by name, but 0x2
    // alone as a number.
    CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER,
};

// COM --------------------------------------------------------------------

struct IUnknown {
    // On success the pointer stored in ppv carries a reference of its own, which the caller gives
    // back with Release.
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

protected:
    // Protected and not virtual, so a delete through an interface pointer does not compile.
    // Callers can end an object's life only through Release; the derived interfaces repeat this
    // for the same reason.
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID riid, LPVOID* ppv);

// A const object at namespace scope is local to its source file by default. This extern
// declaration, seen before the definition, gives the identifier external linkage so that other
// sources can link to it.
extern const IID IID_IUnknown;

// DirectShow -------------------------------------------------------------

struct IBaseFilter : IUnknown {
protected:
    // Adds no calls to IUnknown, but as a separate type it lets AddFilter accept only filter
    // pointers.
    ~IBaseFilter() = default;
};

struct IGraphBuilder : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenderFile(LPCWSTR file, LPCWSTR playList) = 0;

protected:
    ~IGraphBuilder() = default;
};

struct IMediaControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Run() = 0;

protected:
    ~IMediaControl() = default;
};

struct IMediaPosition : IUnknown {
    // REFTIME is a double counting seconds, so 90.5 stands for one and a half minutes and half a
    // second.
    virtual HRESULT STDMETHODCALLTYPE get_Duration(REFTIME* length) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_CurrentPosition(REFTIME* time) = 0;

protected:
    ~IMediaPosition() = default;
};

struct IMediaEventEx : IUnknown {
protected:
    ~IMediaEventEx() = default;
};

struct IMediaSeeking : IUnknown {
protected:
    ~IMediaSeeking() = default;
};

struct IBasicAudio : IUnknown {
protected:
    ~IBasicAudio() = default;
};

enum VMRMode {
    VMRMode_Windowed = 0x1,
    VMRMode_Windowless = 0x2,
    VMRMode_Renderless = 0x4,
};

struct IVMRFilterConfig : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetRenderingMode(DWORD mode) = 0;

protected:
    ~IVMRFilterConfig() = default;
};

struct IVMRWindowlessControl : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetVideoPosition(const RECT* source, const RECT* destination) = 0;
    virtual HRESULT STDMETHODCALLTYPE RepaintVideo(HWND window, HDC dc) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetVideoClippingWindow(HWND window) = 0;
    // A COLORREF keeps red in its low byte: pure red is 0x0000FF and reaches the log as 255, pure
    // blue is 0xFF0000 and reaches it as 16711680.
    virtual HRESULT STDMETHODCALLTYPE SetBorderColor(COLORREF colour) = 0;

protected:
    ~IVMRWindowlessControl() = default;
};

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_VideoMixingRenderer;
extern const IID IID_IGraphBuilder;
extern const IID IID_IBaseFilter;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEventEx;
extern const IID IID_IMediaSeeking;
extern const IID IID_IMediaPosition;
extern const IID IID_IBasicAudio;
extern const IID IID_IVMRFilterConfig;
extern const IID IID_IVMRWindowlessControl;

// User interface services -----------------------------------------------

HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);

// Direct3D 9 -------------------------------------------------------------

struct IDirect3D9 : IUnknown {
protected:
    ~IDirect3D9() = default;
};
typedef IDirect3D9* LPDIRECT3D9;

enum D3DFORMAT {
    // Zero means unknown, so a zero-filled D3DPRESENT_PARAMETERS starts with no format chosen.
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_D16 = 80,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
};

enum D3DDEVTYPE {
    // Numbering starts at 1, so a zero-filled D3DCAPS9 names no device type.
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
};

// The capabilities record is only passed along by the module.
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD Caps;
    DWORD DevCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
};

enum D3DSWAPEFFECT {
    D3DSWAPEFFECT_DISCARD = 1,
};

// What the framework fills in for a device it would create.
struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    // Direct3D reads this only when EnableAutoDepthStencil is TRUE.
    D3DFORMAT AutoDepthStencilFormat;
};

// Win32 error codes as status results -----------------------------------

constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
// Keeps the low 16 bits of the error and puts the failure bit and the Win32 facility above them:
// 122 is 0x7A and becomes 0x8007007A, a negative HRESULT. Zero is handled first, since the same
// step would turn "no error" into the failure 0x80070000.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error)
{
    return error == 0 ? S_OK : static_cast<HRESULT>((error & 0x0000FFFFu) | 0x80070000u);
}
