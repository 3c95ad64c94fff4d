#include "DXUtil.h"

#include <cstddef>
#include <new>

// The conversion and its status codes: the header only names the types.
#include "Platform.h"

namespace {

#if defined(_WIN32)

bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c <= 0xDBFF; }

// Converts from the ANSI code page, the way the platform's own narrow calls read
// their strings.
HRESULT Convert(WCHAR* dest, const char* source, int room)
{
    const int needed = MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0);
    if (needed <= 0) {
        dest[0] = 0;
        return E_FAIL;
    }
    if (needed <= room) {
        if (MultiByteToWideChar(CP_ACP, 0, source, -1, dest, room) <= 0) {
            dest[0] = 0;
            return E_FAIL;
        }
        return S_OK;
    }

    // Too long: convert the whole text aside, then keep what fits. Cutting the
    // bytes instead could split a double-byte character.
    WCHAR* whole = new (std::nothrow) WCHAR[needed];
    if (!whole) {
        dest[0] = 0;
        return E_OUTOFMEMORY;
    }
    if (MultiByteToWideChar(CP_ACP, 0, source, -1, whole, needed) <= 0) {
        delete[] whole;
        dest[0] = 0;
        return E_FAIL;
    }
    int kept = room - 1;
    if (kept > 0 && IsHighSurrogate(whole[kept - 1])) --kept;  // never half a pair
    for (int i = 0; i < kept; ++i) dest[i] = whole[i];
    dest[kept] = 0;
    delete[] whole;
    return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
}

#else

// Decodes one UTF-8 sequence at s; malformed input becomes U+FFFD, one byte at
// a time, so decoding always moves on.
char32_t DecodeUtf8(const unsigned char*& s)
{
    const unsigned char lead = *s++;
    if (lead < 0x80) return lead;

    int extra;
    char32_t cp;
    char32_t least;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return 0xFFFD;
    }
    const unsigned char* p = s;
    for (int i = 0; i < extra; ++i, ++p) {
        if ((*p & 0xC0) != 0x80) return 0xFFFD;  // also stops at the terminator
        cp = (cp << 6) | (*p & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    s = p;
    return cp;
}

HRESULT Convert(WCHAR* dest, const char* source, int room)
{
    const auto* s = reinterpret_cast<const unsigned char*>(source);
    int written = 0;
    while (*s) {
        if (written == room - 1) {
            dest[written] = 0;
            return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
        }
        dest[written++] = static_cast<WCHAR>(DecodeUtf8(s));
    }
    dest[written] = 0;
    return S_OK;
}

#endif

}  // namespace

HRESULT DXUtil_ConvertGenericStringToWideCb(WCHAR* wstrDestination, const TCHAR* tstrSource, int cchDestChar)
{
    if (!wstrDestination || cchDestChar < 1) return E_INVALIDARG;
    if (!tstrSource) {
        wstrDestination[0] = 0;
        return E_INVALIDARG;
    }
    return Convert(wstrDestination, tstrSource, cchDestChar);
}
