// String helper of the graphics framework library.
#pragma once

#include "ModuleExports.h"
#include "PlatformTypes.h"

// Converts a narrow string to a wide one: on Windows from the ANSI code page,
// elsewhere from UTF-8. cchDestChar is the room at wstrDestination in wide
// characters, the terminator included; what does not fit is cut off and the
// result is terminated all the same.
//
// Returns S_OK when the whole string fits, HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER)
// when it was cut, E_INVALIDARG for a null string (the result is then empty) or
// when there is no room at all (nothing is written), and E_FAIL or E_OUTOFMEMORY
// when the text cannot be converted (the result is then empty).
FRAMEWORK_API HRESULT DXUtil_ConvertGenericStringToWideCb(WCHAR* wstrDestination, const TCHAR* tstrSource,
                                                          int cchDestChar);
