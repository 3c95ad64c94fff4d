// What the public headers need of the platform, and nothing more: the
// Windows types their declarations name (HWND, DWORD, HRESULT, ...). A host
// that includes one of them gets no DirectShow or Direct3D header, and none
// of the SDK's macros that rename the C library (strsafe.h's); a header that
// holds a platform object by pointer forward-declares its interface.
//
// Natively this is our own small declaration of that platform, as Platform.h.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include "NativePlatform.h"
#endif
