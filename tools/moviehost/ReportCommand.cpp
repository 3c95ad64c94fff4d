#include "ReportCommand.h"

#include <windows.h>

#include "MovieProbe.h"
#include "ReportMerge.h"
#include "Sheets.h"
#include "Text.h"
#include "Writer.h"
#include "cli/Commands.h"

namespace moviehost {

namespace {

// A file's bytes, when it is a regular file of at most `largest` bytes: a
// FIFO or a device would read as empty or never end, and is refused as
// check refuses it.
bool ReadFileBytes(const std::string& path, size_t largest, std::string& text, std::string& why)
{
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? "the file does not exist"
                                                                             : "it cannot be read: " + StatusText(HRESULT_FROM_WIN32(error));
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) {
        CloseHandle(h);
        why = "it is not a regular file (a pipe, a device or a folder)";
        return false;
    }
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(h, &size) && static_cast<unsigned long long>(size.QuadPart) <= largest;
    if (ok) {
        text.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        ok = text.empty() || (ReadFile(h, &text[0], static_cast<DWORD>(text.size()), &read, nullptr) && read == text.size());
    }
    CloseHandle(h);
    if (!ok) why = "it cannot be read whole";
    return ok;
}

std::wstring FullPath(const std::wstring& path)
{
    wchar_t buffer[32768];
    const DWORD n = GetFullPathNameW(path.c_str(), 32768, buffer, nullptr);
    return n > 0 && n < 32768 ? std::wstring(buffer, n) : path;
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
    const std::vector<std::string>& sheets = options.sheets;
    const std::wstring dir = FullPath(Wide(out));
    const DWORD attributes = GetFileAttributesW(dir.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ? !CreateDirectoryW(dir.c_str(), nullptr) : !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        Err("moviehost report: cannot make the report folder " + out + "\n");
        return 2;
    }

    ReportMerger merger;
    for (const std::string& file : files) {
        std::string text, why;
        if (ReadFileBytes(file, (1u << 30) - 1, text, why))
            merger.Add(file, text);
        else
            merger.Unreadable(file, why);
    }

    // Each sheet into the report's folder, so that it stays one folder: by
    // its own name from beside the run's JSON file (a CI job keeps the two
    // together) or from the folder --contact-sheets names, and only when its bytes
    // are a PNG. The path the line gives is another machine's, or anything.
    std::vector<FileRow> rows;
    std::vector<std::string> notes = merger.Notes();
    for (const MergedRow& m : merger.Rows()) {
        FileRow row = RowOf(m.row.file, m.row.judgement);
        if (!m.sheet.empty()) {
            const std::string json = m.where.substr(0, m.where.rfind(" line "));
            std::string why;
            const std::string name = SheetName(m.sheet, why);
            std::vector<std::string> whys;
            for (const std::string& from : name.empty() ? std::vector<std::string>() : SheetSources(json, sheets, name)) {
                std::string bytes;
                const std::wstring source = FullPath(Wide(from)), target = dir + L"\\" + Wide(name);
                if (!ReadFileBytes(from, kLargestSheet, bytes, why))
                    whys.push_back(ValidUtf8(from) + ": " + why);
                else if (!IsPng(bytes))
                    whys.push_back(ValidUtf8(from) + " is not a PNG");
                else if (lstrcmpiW(source.c_str(), target.c_str()) != 0 && !WriteUtf8File(target, bytes, why))
                    whys.push_back("it could not be copied: " + why);
                else
                    row.sheetFile = name;
                if (!row.sheetFile.empty()) break;
            }
            if (!name.empty()) why.clear();  // each place looked in says its own
            for (size_t k = 0; k < whys.size(); ++k) why += (k ? "; " : "") + whys[k];
            if (row.sheetFile.empty())
                notes.push_back(ValidUtf8(m.row.file) + ": its contact sheet " + Excerpt(ValidUtf8(m.sheet), 120) +
                                " was not taken: " + why);
        }
        rows.push_back(std::move(row));
    }

    // The same writers as check's, from the rows of the lines: the page is
    // the one a run over all the files writes.
    bool written = true;
    const auto into = [&written](const std::wstring& path) -> Sink {
        return [&written, path](const std::string& text) {
            std::string error;
            if (!WriteUtf8File(path, text, error)) {
                Err("moviehost report: " + error + "\n");
                written = false;
            }
        };
    };
    Writers writers;
    writers.Add(MakeHtmlWriter(into(dir + L"\\index.html")));
    if (!options.junit.empty()) writers.Add(MakeJunitWriter(into(Wide(options.junit))));
    if (!options.csv.empty()) writers.Add(MakeCsvWriter(into(Wide(options.csv))));
    RunSummary summary;
    summary.given = rows.size();
    summary.notes = notes;
    for (const FileRow& row : rows) {
        writers.File(row);
        summary.tally.Add(row.judgement.verdict);
    }
    writers.Summary(summary);
    if (!written) return 2;
    const Tally& tally = summary.tally;
    Out(SummaryLine(tally, rows.size()));
    for (const std::string& note : notes) Out("note: " + note + "\n");
    Out("report: " + Utf8(dir) + "\\index.html\n");
    return merger.ExitStatus();
}

}  // namespace moviehost
