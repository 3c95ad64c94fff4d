// The version resources of the package's DLLs and programs, read back as an
// installer on Windows reads them: GetFileVersionInfoW and VerQueryValueW.
//
//   VersionInfoTest VERSION PRODUCT FOLDER FILE...
//
// For each FILE of FOLDER: the fixed part's file and product version are
// VERSION (major.minor.patch.0) and its type that of a DLL or a program as the
// name says; the U.S. English strings give FileVersion and ProductVersion as
// VERSION, ProductName as PRODUCT, OriginalFilename as the file's own name
// and a FileDescription. One line a file; exit status 1 if any is wrong.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string Narrow(const wchar_t* s)
{
    std::string out;
    for (; *s; ++s) out += *s < 128 ? static_cast<char>(*s) : '?';
    return out;
}

bool EndsWith(const std::string& s, const std::string& end)
{
    return s.size() >= end.size() && _stricmp(s.c_str() + s.size() - end.size(), end.c_str()) == 0;
}

// A string of the U.S. English table; empty when there is none.
std::string Query(std::vector<BYTE>& data, const wchar_t* key)
{
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    wchar_t* text = nullptr;
    UINT chars = 0;
    if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&text), &chars) || !text) return "";
    return Narrow(text);
}

// What is wrong with one file's resource; empty when nothing is.
std::vector<std::string> Check(const std::string& path, const std::string& name, const std::string& version,
                               const std::string& product)
{
    const std::wstring wpath = Wide(path);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(wpath.c_str(), &ignored);
    if (size == 0) return {"no version resource (GetFileVersionInfoSizeW: error " + std::to_string(GetLastError()) + ")"};
    std::vector<BYTE> data(size);
    if (!GetFileVersionInfoW(wpath.c_str(), 0, size, data.data())) return {"GetFileVersionInfoW failed"};

    std::vector<std::string> wrong;
    unsigned major = 0, minor = 0, patch = 0;
    std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed) {
        wrong.push_back("no fixed part");
    } else {
        const DWORD ms = MAKELONG(minor, major), ls = MAKELONG(0, patch);
        if (fixed->dwSignature != VS_FFI_SIGNATURE) wrong.push_back("the fixed part's signature is wrong");
        if (fixed->dwFileVersionMS != ms || fixed->dwFileVersionLS != ls) wrong.push_back("file version numbers");
        if (fixed->dwProductVersionMS != ms || fixed->dwProductVersionLS != ls)
            wrong.push_back("product version numbers");
        const DWORD type = EndsWith(name, ".exe") ? VFT_APP : VFT_DLL;
        if (fixed->dwFileType != type) wrong.push_back("file type " + std::to_string(fixed->dwFileType));
    }

    struct Want {
        const wchar_t* key;
        std::string value;  // empty: any text but an empty one
        bool ignoreCase;
    };
    const Want wants[] = {
        {L"FileVersion", version, false},  {L"ProductVersion", version, false}, {L"ProductName", product, false},
        {L"OriginalFilename", name, true}, {L"FileDescription", "", false},
    };
    for (const Want& want : wants) {
        const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + want.key;
        wchar_t* text = nullptr;
        UINT chars = 0;
        const std::string label = Narrow(want.key);
        if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &chars) || !text) {
            wrong.push_back("no " + label);
            continue;
        }
        const std::string got = Narrow(text);
        const bool same = want.ignoreCase ? _stricmp(got.c_str(), want.value.c_str()) == 0 : got == want.value;
        if (want.value.empty() ? got.empty() : !same) wrong.push_back(label + " is \"" + got + "\"");
    }
    std::printf("%s: version %s, \"%s\"\n", name.c_str(), Query(data, L"FileVersion").c_str(),
                Query(data, L"FileDescription").c_str());
    return wrong;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: VersionInfoTest VERSION PRODUCT FOLDER FILE...\n");
        return 2;
    }
    int failed = 0;
    for (int i = 4; i < argc; ++i) {
        for (const std::string& fault : Check(std::string(argv[3]) + "\\" + argv[i], argv[i], argv[1], argv[2])) {
            std::printf("FAIL: %s: %s\n", argv[i], fault.c_str());
            failed = 1;
        }
    }
    return failed;
}
