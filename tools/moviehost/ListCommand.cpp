#include "ListCommand.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BackgroundList.h"
#include "Judge.h"
#include "ListRules.h"
#include "ListWriters.h"
#include "Text.h"
#include "WindowsNames.h"
#include "cli/Commands.h"

namespace moviehost {

namespace {

// What lies at the path, as the list command must know it before it reads: a
// pipe or a device opens like a file and reads as one that is empty (a FIFO
// with nobody writing into it) or endless (a device of zeros), and what it
// gives is no file that anyone can fix. The platform answers the attributes
// of a FIFO and of a device with "invalid parameter" and those of a folder
// with a flag, so the opened handle's own type decides.
struct Refusal {
    std::string reason;   // empty: a regular file, or one whose opening will say why not
    std::string message;
};
Refusal WhyNotAFile(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) &&
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return {"cannot-open", "this is a folder, not a file: a background set loads no backgrounds from it"};
    }
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME) return {};
        return {"cannot-open", "the file does not exist: a background set loads no backgrounds from it"};
    }
    const DWORD type = GetFileType(h);
    CloseHandle(h);
    if (type == FILE_TYPE_DISK) return {};
    if (type == FILE_TYPE_PIPE)
        return {"not-a-file", "this is a pipe (a FIFO), not a regular file: list reads regular files only; save what "
                              "the pipe gives into a file and list that"};
    return {"not-a-file", "this is a device, not a regular file: list reads regular files only"};
}

// `path` in UTF-8, as it was typed: read as the module reads it, then judged.
list::Report Analyse(const std::string& path)
{
    const AnsiPath ansi = ToAnsiPath(path);
    std::vector<std::string> notes;
    if (!ansi.lost.empty()) {
        std::string lost;
        for (const std::string& c : ansi.lost) lost += c;
        notes.push_back("'" + lost + "' in the file's name cannot be written in this system's ANSI code page, " +
                        ansi.codePageName + ": this tool looked for the file by its full name");
    }
    const auto withNotes = [&notes](list::Report report) {
        report.notes.insert(report.notes.begin(), notes.begin(), notes.end());
        return report;
    };

    // a name no file on Windows has, in the check's words: the platform
    // would only say that it finds none
    const NameFault fault = WindowsNameFault(path);
    if (fault.kind != NameFault::Kind::kNone)
        return withNotes(list::Unread(path, "bad-name",
                                      Words(NameFaultReason(fault)) + ": a background set loads no backgrounds from it"));

    const Refusal refusal = WhyNotAFile(Wide(path));
    if (!refusal.reason.empty()) return withNotes(list::Unread(path, refusal.reason, refusal.message));

    // The text exactly as the module's text-mode stream delivers it (line ends
    // "\r\n" become "\n", and a Ctrl-Z ends the file), read with the module's
    // own reader, so that positions are offsets into that text.
    std::ifstream file;
    std::ifstream raw;
    if (ansi.lost.empty()) {
        file.open(ansi.ansi);
        raw.open(ansi.ansi, std::ios::binary);
    } else {
        // a name the ANSI code page cannot write, opened by its wide name: the
        // module itself only ever opens client_config\permovie.ini
        file.open(std::filesystem::path(Wide(path)));
        raw.open(std::filesystem::path(Wide(path)), std::ios::binary);
    }
    if (!file.is_open())
        return withNotes(
            list::Unread(path, "cannot-open", "cannot open the file: a background set loads no backgrounds from it"));
    list::Reading reading;
    reading.text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad())
        return withNotes(
            list::Unread(path, "read-error", "cannot read the file: a background set loads no backgrounds from it"));
    reading.bytes.assign(std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>());

    std::istringstream in(reading.text);
    reading.end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) { reading.entries.push_back(e); });
    return withNotes(list::Judge(path, reading));
}

}  // namespace

int RunList(const std::vector<std::string>& args)
{
    ListOptions options;
    std::string message;
    switch (ParseList(args, options, message)) {
    case Parsed::kRun:
        break;
    case Parsed::kError:
        Err(message);
        return 2;
    default:
        Out(message);
        return 0;
    }
    const bool json = options.json;
    const std::vector<std::string>& files = options.files;

    const std::string path = files.empty() ? BackgroundListPath() : files[0];
    list::Report report;
    std::string out;
    try {
        report = Analyse(path);
        out = json ? list::AsJson(report) : list::AsText(report);
    } catch (const std::bad_alloc&) {
        // Everything the reading held is given back by now. The module's own
        // reading keeps every entry too, in the game's 32-bit process as in
        // this one: what runs out of memory here does there.
        std::string message = "the file is too large to load: reading it ran out of memory, as a background set "
                              "reading it in the game's 32-bit process would";
        std::error_code error;
        const auto size = std::filesystem::file_size(std::filesystem::path(Wide(path)), error);
        if (!error) message += " (" + std::to_string(size / (1024 * 1024)) + " MB)";
        report = list::Unread(path, "too-large", message);
        out = json ? list::AsJson(report) : list::AsText(report);
    }
    Out(out);
    return report.asMeant ? 0 : 1;
}

}  // namespace moviehost
