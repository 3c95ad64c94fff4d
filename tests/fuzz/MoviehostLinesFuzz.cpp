// Fuzz target of moviehost report's reader of JSON lines and of the page made
// from what it reads: for any bytes, reading ends, every row it keeps has
// figures a check can have measured, every line it passes over is counted,
// and the notes and the page are valid UTF-8 with no absurd figure.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Figures.h"
#include "Report.h"
#include "ReportMerge.h"
#include "Text.h"
#include "FuzzCheck.h"

using namespace moviehost;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReportMerger merger;
    // the bytes as a JSON-lines file, and under a name of the same bytes
    merger.Add(text.substr(0, 64), text);
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    Check(merger.Unread() <= lines);
    Check(merger.Rows().size() + merger.Unread() <= lines * 2);  // UTF-16 halves a line's bytes, never its count
    std::vector<ReportRow> rows;
    for (const MergedRow& m : merger.Rows()) {
        Check(!m.row.file.empty());
        Check(ImpossibleFigures(m.row.judgement).empty());
        rows.push_back(m.row);
    }
    const int status = merger.ExitStatus();
    Check(status == 0 || status == 1 || status == kExitNotJudged);
    Check(status == 1 || (merger.Unread() == 0 && !rows.empty()));
    // the machine's status only where a file was not judged and none failed
    Tally tally;
    for (const ReportRow& row : rows) tally.Add(row.judgement.verdict);
    Check((status == kExitNotJudged) == (status != 1 && tally.notJudged > 0));
    Check(status != kExitNotJudged || tally.partial + tally.failed == 0);
    const std::vector<std::string> notes = merger.Notes();
    for (const std::string& note : notes) Check(ValidUtf8(note) == note);
    const std::string page = ReportPage(rows, notes);
    Check(ValidUtf8(page) == page);
    // the figures' cells: a few characters, each a number or a dash
    const std::string cell = "<td class=\"number\">";
    for (size_t at = page.find(cell); at != std::string::npos; at = page.find(cell, at + 1)) {
        const size_t from = at + cell.size(), end = page.find("</td>", from);
        Check(end != std::string::npos && end - from <= 24);
        const std::string figure = page.substr(from, end - from);
        Check(figure.find("inf") == std::string::npos && figure.find("nan") == std::string::npos &&
              figure.find("-0.00") == std::string::npos && figure[0] != '-');
    }
    for (const ReportRow& row : rows) {
        const std::string line = JsonLine(row.file, row.judgement, "");
        Check(ValidUtf8(line) == line);
    }
    return 0;
}
