#include "PlatformOutput.h"

#include <windows.h>

#include <cstring>

namespace moviehost {

namespace {

// Wine on Linux, where the process is a Linux process of its own.
bool WineOnLinux()
{
    // Wine's ntdll names the system it runs on; Windows' has no such function.
    using HostVersion = void(__cdecl*)(const char** sysname, const char** release);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto host =
        ntdll ? reinterpret_cast<HostVersion>(reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_host_version")))
              : nullptr;
    if (!host) return false;
    const char* sysname = nullptr;
    const char* release = nullptr;
    host(&sysname, &release);
    return sysname && std::strcmp(sysname, "Linux") == 0;
}

// A Windows program has none of Linux's C library, but a 32-bit process under
// Wine is a Linux process: Linux's own i386 system calls, by number.
long LinuxCall(long number, long a, long b, long c)
{
#if defined(__i386__) && defined(__GNUC__)
    long result = 0;
    __asm__ volatile("int $0x80" : "=a"(result) : "0"(number), "b"(a), "c"(b), "d"(c) : "memory");
    return result;
#else
    (void)number, (void)a, (void)b, (void)c;
    return -38;  // ENOSYS
#endif
}

constexpr long kLinuxWrite = 4, kLinuxOpen = 5, kLinuxClose = 6, kLinuxDup2 = 63;
constexpr long kWriteOnly = 01, kCreate = 0100, kTruncate = 01000;

}  // namespace

std::wstring PlatformOutputFile(DWORD processId)
{
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
    return std::wstring(folder, n > MAX_PATH ? 0 : n) + L"moviehost-platform-" + std::to_wstring(processId) + L".txt";
}

bool PlatformPrintsToItsFile()
{
    if (!WineOnLinux()) return false;
    // Wine's kernel32 names the Linux path of a Windows one, in memory of the
    // process's heap.
    using UnixName = char*(__cdecl*)(const wchar_t* dos);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName) return false;
    char* path = unixName(PlatformOutputFile(GetCurrentProcessId()).c_str());
    if (!path) return false;
    const long fd = LinuxCall(kLinuxOpen, reinterpret_cast<long>(path), kWriteOnly | kCreate | kTruncate, 0600);
    HeapFree(GetProcessHeap(), 0, path);
    if (fd < 0) return false;
    // dup2 answers the new descriptor
    const bool moved = LinuxCall(kLinuxDup2, fd, 2, 0) == 2;
    if (fd != 2) LinuxCall(kLinuxClose, fd, 0, 0);
    return moved;
}

std::string TakePlatformOutput(DWORD processId, size_t most)
{
    const std::wstring file = PlatformOutputFile(processId);
    std::string text;
    const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return text;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0) {
        // the end, where a dying process's last words are
        LARGE_INTEGER from = {};
        from.QuadPart = size.QuadPart > static_cast<LONGLONG>(most) ? size.QuadPart - most : 0;
        SetFilePointerEx(h, from, nullptr, FILE_BEGIN);
        text.resize(static_cast<size_t>(size.QuadPart - from.QuadPart));
        DWORD read = 0;
        if (!ReadFile(h, &text[0], static_cast<DWORD>(text.size()), &read, nullptr)) read = 0;
        text.resize(read);
    }
    CloseHandle(h);
    DeleteFileW(file.c_str());
    return text;
}

bool PrintAsThePlatform(const std::string& line)
{
    if (!WineOnLinux()) return false;
    const std::string text = line + "\n";
    return LinuxCall(kLinuxWrite, 2, reinterpret_cast<long>(text.data()), static_cast<long>(text.size())) ==
           static_cast<long>(text.size());
}

}  // namespace moviehost
