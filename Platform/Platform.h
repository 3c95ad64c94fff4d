// The one way into the platform for the sources of the module and the two
// stand-in libraries; the public headers include only PlatformTypes.h.
//
// On Windows this is the SDK itself (COM, DirectShow, the user interface and
// Direct3D 9). Everywhere else it is our own small declaration of the part of
// that platform the module calls, implemented by a recording test platform.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#include <dshow.h>
#include <d3d9.h>
#else
#include "NativePlatform.h"
#endif
