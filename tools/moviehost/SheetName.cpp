#include "SheetName.h"

#include <windows.h>

#include <cctype>
#include <cstdint>

#include "Text.h"

namespace moviehost {

std::string SheetName(const std::string& file)
{
    const std::wstring wide = Wide(file);
    wchar_t buffer[32768];
    const DWORD n = GetFullPathNameW(wide.c_str(), 32768, buffer, nullptr);
    std::wstring full = n > 0 && n < 32768 ? std::wstring(buffer, n) : wide;
    CharLowerBuffW(&full[0], static_cast<DWORD>(full.size()));
    uint32_t hash = 2166136261u;  // FNV-1a
    for (wchar_t c : full) {
        hash = (hash ^ (c & 0xFF)) * 16777619u;
        hash = (hash ^ (c >> 8)) * 16777619u;
    }
    const size_t slash = file.find_last_of("\\/");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    std::string safe;
    for (unsigned char c : base)
        safe += (std::isalnum(c) || c == '-' || c == '_' || c == '.') && c < 0x80 ? static_cast<char>(c) : '_';
    if (safe.size() > 60) safe.resize(60);
    return safe + Format("-%08x.png", hash);
}


// ---- Each file in a child process of its own ----
//
// The parent starts `moviehost check --child ... -- FILE` for each file, as
// many at once as --jobs says, each with its window in a slot of its own,
// shows the progress of the file whose turn it is to be written, and writes
// the answers in the order of the files; a child that dies or does not
// answer in time gives its file "does not play" with the cause, and the batch
// goes on with the next file.

}  // namespace moviehost
