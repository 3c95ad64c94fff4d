// What check and report write, in every format, through one interface: the
// platform's own check first, then each file in the order of the files, then
// the summary. A writer is told what was judged and never judges: it reads
// the row and nothing else. Each format is one writer; a run's own outputs
// and a report merged from its JSON lines go through the same writers from
// the same rows, so that they say the same.
//
// Text in, text out: a writer hands what it writes to its sink, and the
// caller puts that on the console or into a file. The writers of whole
// documents (HTML, JUnit XML, CSV) hand theirs over once, at the summary.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Judge.h"
#include "Reasons.h"
#include "Report.h"

namespace moviehost {

// One file's row: what every writer of it reads.
struct FileRow {
    std::string file;        // as given, UTF-8
    Judgement judgement;     // its numbers as the JSON lines give them back
    Seen seen;               // what the text shows under its name; a merged line has none
    bool hasSeen = false;
    std::string sheet;       // its contact sheet as the person was told of it (a path), or empty
    std::string sheetFile;   // the sheet's name inside the report's folder, or empty
};

// The row of a judged file, its numbers put through the JSON lines' rule.
FileRow RowOf(const std::string& file, const Judgement& judgement);

struct RunSummary {
    Tally tally;
    size_t given = 0;    // files given, some perhaps not checked (a window closed)
    int died = 0;        // reasons of a player that died or hung
    std::vector<std::string> notes;  // about the run or the merge itself
};

class Writer {
public:
    virtual ~Writer() = default;
    // The platform's own check, before the files (check only).
    virtual void Platform(const Judgement& platform) { (void)platform; }
    virtual void File(const FileRow& row) = 0;
    virtual void Summary(const RunSummary& summary) { (void)summary; }
};

using Sink = std::function<void(const std::string& text)>;

// The lines a person reads, a block a file and the summary line of a batch.
std::unique_ptr<Writer> MakeTextWriter(Sink sink, bool batch);
// One JSON object a line: the platform's, then a file's each.
std::unique_ptr<Writer> MakeJsonLinesWriter(Sink sink);
// The report's index.html, with the sheets beside it.
std::unique_ptr<Writer> MakeHtmlWriter(Sink sink);
// JUnit XML: a test case a file, partial and does not play failures, a file
// not judged skipped.
std::unique_ptr<Writer> MakeJunitWriter(Sink sink);
// CSV: a header, then a row a file.
std::unique_ptr<Writer> MakeCsvWriter(Sink sink);

// Several writers told the same, in the order they were added.
class Writers : public Writer {
public:
    void Add(std::unique_ptr<Writer> writer) { writers_.push_back(std::move(writer)); }
    void Platform(const Judgement& platform) override
    {
        for (auto& w : writers_) w->Platform(platform);
    }
    void File(const FileRow& row) override
    {
        for (auto& w : writers_) w->File(row);
    }
    void Summary(const RunSummary& summary) override
    {
        for (auto& w : writers_) w->Summary(summary);
    }

private:
    std::vector<std::unique_ptr<Writer>> writers_;
};

}  // namespace moviehost
