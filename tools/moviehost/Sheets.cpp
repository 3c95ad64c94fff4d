/*
 * Works on names and bytes alone and opens no file itself. A sheet's path is first cut to its last
 * part and tested, the accepted name is then joined to the folders to look in, and the bytes found
 * there can be tested for a PNG header. The functions share no state; the caller carries the name
 * from one to the next.
 */
#include "Sheets.h"

#include <cstring>

namespace moviehost {

namespace {

// Changes ASCII letters alone, so the result depends on no locale and the bytes of multi-byte
// UTF-8 characters stay as they are.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Windows opens these names as devices in any folder, with any extension.
bool DeviceName(const std::string& name)
{
    // Cut at the first dot, not the last: "nul.tar.png" and "NUL .png" both come down to "nul".
    std::string base = Lower(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
        if (base == device) return true;
    return base.size() == 4 && (base.compare(0, 3, "com") == 0 || base.compare(0, 3, "lpt") == 0) && base[3] >= '0' &&
           base[3] <= '9';
}

}  // namespace

std::string SheetName(const std::string& sheet, std::string& why)
{
    const size_t slash = sheet.find_last_of("\\/");
    const std::string name = slash == std::string::npos ? sheet : sheet.substr(slash + 1);
    why.clear();
    // The order matters: the size test keeps the substr below from starting before the name, and
    // with 5 as the least, ".png" alone is refused while "a.png" passes.
    if (name.empty())
        why = "it names no file";
    else if (name.size() < 5 || Lower(name.substr(name.size() - 4)) != ".png")
        why = "its name does not end in .png";
    else if (name.find(':') != std::string::npos)
        why = "its name holds a ':'";
    else if (name.back() == '.' || name.back() == ' ')
        why = "its name ends in a dot or a space";
    else if (DeviceName(name))
        why = "its name is a device's";
    else
        for (unsigned char c : name)
            if (c < 0x20 || c == 0x7F) why = "its name holds a control character";
    return why.empty() ? name : std::string();
}

std::vector<std::string> SheetSources(const std::string& jsonFile, const std::vector<std::string>& folders,
                                      const std::string& name)
{
    const size_t slash = jsonFile.find_last_of("\\/");
    // The separator stays with the folder: "out\run.json" and "a.png" give "out\a.png"; without a
    // separator the bare name is left, relative to the current folder.
    std::vector<std::string> sources{(slash == std::string::npos ? std::string() : jsonFile.substr(0, slash + 1)) + name};
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        const char last = folder.back();
        sources.push_back(folder + (last == '\\' || last == '/' ? "" : "\\") + name);
    }
    return sources;
}

bool IsPng(const std::string& bytes)
{
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // the signature, then the first chunk: IHDR, whose data is 13 bytes long
    return bytes.size() >= 8 + 8 + 13 + 4 && std::memcmp(bytes.data(), kSignature, 8) == 0 &&
           std::memcmp(bytes.data() + 8, "\0\0\0\x0dIHDR", 8) == 0;
}

}  // namespace moviehost
