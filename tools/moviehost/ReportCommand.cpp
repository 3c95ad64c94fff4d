#include "ReportCommand.h"

#include <windows.h>

#include "MovieProbe.h"
#include "ReportMerge.h"
#include "Writer.h"
#include "Text.h"

namespace moviehost {

namespace {

const char kReportUsage[] =
    "usage: moviehost report --out DIR [--junit FILE] [--csv FILE] [--] FILE.jsonl...\n"
    "\n"
    "Builds one report, DIR\\index.html and the contact sheets beside it, from the\n"
    "JSON lines of several 'moviehost check --json' runs (a CI matrix, several\n"
    "machines). A file checked in more than one run keeps its later line (the\n"
    "later FILE.jsonl, the later line), and the report says so. A contact sheet is\n"
    "looked for beside its JSON file, then where the line names it. Lines that are\n"
    "not a file's JSON object are counted and named, and the rest is read.\n"
    "--junit FILE writes the files as JUnit XML too, a test case a file, and\n"
    "--csv FILE as CSV, a row a file, as check does.\n"
    "\n"
    "The exit status is 0 when every file plays, 1 when one does not or a line\n"
    "could not be read, 2 for a usage error or a report that cannot be written.\n";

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
    std::string out, junit, csv;
    std::vector<std::string> files;
    bool filesOnly = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (filesOnly || arg.empty() || arg[0] != '-' || arg == "-") {
            files.push_back(arg);
        } else if (arg == "--") {
            filesOnly = true;
        } else if (arg == "--help" || arg == "-h") {
            Out(kReportUsage);
            return 0;
        } else if ((arg == "--out" || arg == "--junit" || arg == "--csv") && i + 1 < args.size() && !args[i + 1].empty()) {
            (arg == "--out" ? out : arg == "--junit" ? junit : csv) = args[++i];
        } else {
            Err("moviehost report: " +
                (arg == "--out"                      ? std::string("--out needs a folder")
                 : arg == "--junit" || arg == "--csv" ? arg + " needs a file"
                                                      : "unknown option " + arg) +
                "\nmoviehost report --help says how to use it\n");
            return 2;
        }
    }
    if (out.empty() || files.empty()) {
        Err(std::string("moviehost report: ") + (out.empty() ? "--out DIR is needed" : "give at least one JSON-lines file") +
            "\nmoviehost report --help says how to use it\n");
        return 2;
    }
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
    std::vector<FileRow> rows;
    std::vector<std::string> notes = merger.Notes();
    for (const MergedRow& m : merger.Rows()) {
        FileRow row = RowOf(m.row.file, m.row.judgement);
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
    if (!junit.empty()) writers.Add(MakeJunitWriter(into(Wide(junit))));
    if (!csv.empty()) writers.Add(MakeCsvWriter(into(Wide(csv))));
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
    return ExitStatus(tally) || merger.Unread() || merger.UnreadableFiles() ? 1 : 0;
}

}  // namespace moviehost
