// What check writes of its judgements, for people and for machines: the lines
// under each file's name, a JSON object a file, the summary of a batch and an
// HTML page with one row a file and its contact sheet. Text in, text out: the
// caller puts it on the console or into a file.
#pragma once

#include <string>
#include <vector>

#include "Judge.h"
#include "Reasons.h"

namespace moviehost {

// The version of the JSON objects' shape, given in each as "schema".
constexpr int kJsonSchema = 2;

// The lines under a file's name: what was seen ("rendered:   yes", ...; none
// when `seen` is null), the contact sheet, the notes and the result, each
// line ending in a newline.
std::string TextBlock(const std::string& file, const Seen* seen, const Judgement& judgement, const std::string& sheet);

// "plays", or the verdict with its reasons after a colon.
std::string ResultWords(const Judgement& judgement);

// One JSON object of kind "file" and a newline; `sheet` is the path of the
// file's contact sheet, or empty.
std::string JsonLine(const std::string& file, const Judgement& judgement, const std::string& sheet);

// The object of kind "platform" that comes before the files: whether the
// platform's own check passed, and the faults it found, as reasons.
std::string PlatformJsonLine(bool passed, const std::vector<Reason>& faults);

// The files of a batch that have been checked, by verdict.
struct Tally {
    int plays = 0, partial = 0, failed = 0, notJudged = 0;
    void Add(Verdict verdict);
    int Checked() const { return plays + partial + failed + notJudged; }
};
// The exit status of a run in which some file was not judged and every other
// file plays: the machine's finding, not the content's, so that a pipeline
// checks again (alone, or elsewhere) instead of rejecting the files.
constexpr int kExitNotJudged = 4;
// The check's exit status: 0 when every file checked plays; 1 when a file is
// partial or does not play, whatever else was not judged (that much is known
// of the content already); else kExitNotJudged when a file was not judged.
int ExitStatus(const Tally& tally);
// "10 files: 6 play, 2 partial, 2 do not play", or, for a batch that stopped
// early, "4 of 10 files checked: ..."; ", 1 not judged" after them when a
// file was not.
std::string SummaryLine(const Tally& tally, size_t given);

struct ReportRow {
    std::string file;        // as given, UTF-8
    Judgement judgement;
    std::string sheetFile;   // the sheet's name inside the report's folder, or empty
};

// The report's index.html, which refers to the sheets beside it only: the
// counts per verdict and a line a kind of fault with its fix, then the files
// that do not play, the partial ones, those not judged and those that play,
// each group by path.
// `notes` are lines about the report itself (files two runs checked, lines
// that could not be read), shown under the counts.
std::string ReportPage(const std::vector<ReportRow>& rows, const std::vector<std::string>& notes = {});

// Text put into HTML: & < > " ' escaped, invalid UTF-8 replaced.
std::string Html(const std::string& text);

}  // namespace moviehost
