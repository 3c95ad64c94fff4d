/*
 * Converts between UTF-8 and the UTF-16 that Windows calls take, and does the console, file and
 * command line work on top of that. The two conversions at the top serve the rest: arguments and
 * error texts pass through one, paths to be narrowed and console output through the other. Output
 * picks its form at each call by asking whether the stream is a console, so nothing has to be set
 * up first.
 */
#include "Text.h"

#include <windows.h>
#include <shellapi.h>

namespace moviehost {

std::string Utf8(const std::wstring& wide)
{
    // The conversion call treats a length of zero as an error, so empty text is answered before
    // it.
    if (wide.empty()) return {};
    // The first call, given no buffer, returns the size needed; the second fills it. The length is
    // passed explicitly, so no terminator is counted and embedded nulls are kept. A failed
    // conversion gives an empty string.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                      nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring Wide(const std::string& utf8)
{
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

std::vector<std::string> CommandLineArguments()
{
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 0; i < count; ++i) args.push_back(Utf8(wide[i]));
    // The array and its strings are one block, released once, after the arguments have been copied
    // out.
    LocalFree(wide);
    return args;
}

AnsiPath ToAnsiPath(const std::string& utf8)
{
    AnsiPath result;
    result.codePage = GetACP();
    CPINFOEXW info = {};
    // Windows names it "1252  (ANSI - Latin I)", Wine "ANSI Latin 1": the number first, always
    const std::string number = Format("%u", result.codePage);
    const std::string name = GetCPInfoExW(CP_ACP, 0, &info) ? Utf8(info.CodePageName) : "";
    // A name that already starts with the number is kept; otherwise "ANSI Latin 1" becomes "1252
    // (ANSI Latin 1)", and with no name the number stands alone.
    result.codePageName = name.empty() ? number : name.rfind(number, 0) == 0 ? name : number + " (" + name + ")";

    const std::wstring wide = Wide(utf8);
    for (size_t i = 0; i < wide.size();) {
        // one character: a surrogate pair stays together
        const size_t n = (wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size()) ? 2 : 1;
        char bytes[8];
        BOOL usedDefault = FALSE;
        // Converted one character at a time, so that a failure tells which character was lost.
        // Without WC_NO_BEST_FIT_CHARS a lookalike could be put in its place without the flag
        // being set, and the path would name another file unnoticed.
        const int written = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, &wide[i], static_cast<int>(n), bytes,
                                                sizeof bytes, nullptr, &usedDefault);
        if (written <= 0 || usedDefault) {
            const std::string ch = Utf8(wide.substr(i, n));
            bool seen = false;
            for (const std::string& l : result.lost) seen = seen || l == ch;
            if (!seen) result.lost.push_back(ch);
            // One '?' for the whole character, so a lost surrogate pair shortens the path: "a" and
            // an emoji, three UTF-16 units, become "a?" with a wideLength of 2.
            result.ansi += '?';
        } else {
            result.ansi.append(bytes, written);
        }
        i += n;
    }
    // With -1 as the length the count includes the terminator, which the next line takes off.
    const int back = MultiByteToWideChar(CP_ACP, 0, result.ansi.c_str(), -1, nullptr, 0);
    result.wideLength = back > 0 ? back - 1 : 0;
    return result;
}

namespace {

bool IsConsole(HANDLE h)
{
    DWORD mode;
    // GetConsoleMode fails for files and pipes, and that failure is the test; the mode itself is
    // not used.
    return h != INVALID_HANDLE_VALUE && h && GetConsoleMode(h, &mode);
}

void Write(DWORD which, const std::string& text)
{
    HANDLE h = GetStdHandle(which);
    if (!h || h == INVALID_HANDLE_VALUE || text.empty()) return;
    DWORD done = 0;
    if (IsConsole(h)) {
        const std::wstring wide = Wide(text);
        WriteConsoleW(h, wide.data(), static_cast<DWORD>(wide.size()), &done, nullptr);
    } else {
        WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    }
}

}  // namespace

bool WriteUtf8File(const std::wstring& path, const std::string& bytes, std::string& error)
{
    // CREATE_ALWAYS empties an existing file at once, so a write that fails later does not leave
    // the old contents behind.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error = "cannot write " + Utf8(path), false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    // Closed before the result is looked at, so both outcomes release the handle; a short write
    // counts as a failure too.
    CloseHandle(file);
    if (!ok || written != bytes.size()) return error = "cannot write " + Utf8(path), false;
    return true;
}

void Out(const std::string& text) { Write(STD_OUTPUT_HANDLE, text); }
void Err(const std::string& text) { Write(STD_ERROR_HANDLE, text); }
bool OutIsConsole() { return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }
bool ErrIsConsole() { return IsConsole(GetStdHandle(STD_ERROR_HANDLE)); }

}  // namespace moviehost
