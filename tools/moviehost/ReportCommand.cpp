#include "ReportCommand.h"

#include <windows.h>

#include "MovieProbe.h"
#include "ReportMerge.h"
#include "Text.h"
#include "cli/Commands.h"

namespace moviehost {

namespace {

bool ReadFileText(const std::string& path, std::string& text, std::string& why)
{
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "the file does not exist"
                                                                             : "it cannot be read: " + StatusText(HRESULT_FROM_WIN32(error));
        return false;
    }
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (1LL << 30);
    if (ok) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = text.empty() || (ReadFile(h, &text[0], static_cast<DWORD>(text.size()), &read, nullptr) && read == text.size());
    }
    CloseHandle(h);
    if (!ok) why = "it cannot be read whole";
    return ok;
}

bool IsFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[32768];
    const DWORD n = GetFullPathNameW(path.c_str(), 32768, buffer, nullptr);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : path;
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int RunReport(const std::vector<std::string>& args)
{
    ReportOptions options;
    std::string message;
    switch (ParseReport(args, options, message)) {
    case Parsed::kRun:
        break;
    case Parsed::kError:
        Err(message);
        return 2;
    default:
        Out(message);
        return 0;
    }
    const std::string& out = options.out;
    const std::vector<std::string>& files = options.files;
    const std::wstring dir = FullPath(Wide(out));
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ? !CreateDirectoryW(dir.c_str(), nullptr) : !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Err("moviehost report: cannot make the report folder " + out + "\n");
        return 2;
    }

    ReportMerger merger;
    for (const std::string& file : files) {
        std::string text, why;
        if (ReadFileText(file, text, why))
            merger.Add(file, text);
        else
            merger.Unreadable(file, why);
    }

    // Each sheet into the report's folder, so that it stays one folder: from
    // beside the run's JSON file (a CI job keeps the two together), else from
    // where the run wrote it, when that is this machine.
    std::vector<ReportRow> rows;
    std::vector<std::string> notes = merger.Notes();
    for (const MergedRow& m : merger.Rows()) {
        ReportRow row = m.row;
        row.sheetFile.clear();
        if (!m.sheet.empty()) {
            const std::string json = m.where.substr(0, m.where.rfind(" line "));
            const std::string name = BaseName(m.sheet);
            const std::wstring target = dir + L"\\" + Wide(name);
            bool copied = false;
            for (const std::string& from : {SheetBeside(json, m.sheet), m.sheet}) {
                const std::wstring source = FullPath(Wide(from));
                if (!IsFile(source)) continue;
                copied = lstrcmpiW(source.c_str(), target.c_str()) == 0 || CopyFileW(source.c_str(), target.c_str(), FALSE);
                if (copied) break;
            }
            if (copied)
                row.sheetFile = name;
            else
                notes.push_back(ValidUtf8(m.row.file) + ": its contact sheet " + ValidUtf8(name) + " is neither beside " +
                                ValidUtf8(json) + " nor at " + ValidUtf8(m.sheet));
        }
        rows.push_back(std::move(row));
    }

    std::string error;
    if (!WriteUtf8File(dir + L"\\index.html", ReportPage(rows, notes), error)) {
        Err("moviehost report: " + error + "\n");
        return 2;
    }
    Tally tally;
    for (const ReportRow& row : rows) tally.Add(row.judgement.verdict);
    Out(SummaryLine(tally, rows.size()));
    for (const std::string& note : notes) Out("note: " + note + "\n");
    Out("report: " + Utf8(dir) + "\\index.html\n");
    return ExitStatus(tally) || merger.Unread() || merger.UnreadableFiles() ? 1 : 0;
}

}  // namespace moviehost
