// What the public headers need of the platform, and nothing more: the
// Windows types their declarations name (HWND, DWORD, BYTE, HRESULT, WCHAR,
// TCHAR). A host that includes one of them gets neither windows.h nor any
// DirectShow or Direct3D header, and none of the SDK's macros that rename the
// C library (strsafe.h's) or the window functions (windows.h's); a header
// that holds a platform object by pointer forward-declares its interface.
//
// On Windows each type is declared as the SDK's windows.h declares it, to the
// type, so that windows.h before or after this header meets the same
// declaration again (a repeated typedef of the same type is allowed) and a
// host's calls name the functions the module's build exports. The handle
// follows STRICT as windows.h does: a pointer to the incomplete struct
// HWND__, which windows.h completes, or with NO_STRICT a plain void pointer;
// once windows.h has declared it, its declaration stands. TCHAR follows
// UNICODE under the guard that windows.h and tchar.h test before they
// declare it.
//
// Natively this is our own small declaration of that platform, as Platform.h.
#pragma once

#if defined(_WIN32)

#if !defined(_WINDEF_)
#if defined(STRICT) || !defined(NO_STRICT)
struct HWND__;
typedef struct HWND__* HWND;
#else
typedef void* HWND;
#endif
#endif

typedef unsigned long DWORD;
typedef unsigned char BYTE;
typedef long HRESULT;
typedef wchar_t WCHAR;
// The first of windows.h, tchar.h and this header declares the four, the
// others leave them.
#if !defined(_TCHAR_DEFINED)
#define _TCHAR_DEFINED
#if defined(UNICODE)
typedef WCHAR TCHAR, *PTCHAR;
typedef WCHAR TBYTE, *PTBYTE;
#else
typedef char TCHAR, *PTCHAR;
typedef unsigned char TBYTE, *PTBYTE;
#endif
#endif

#else
#include "NativePlatform.h"
#endif
