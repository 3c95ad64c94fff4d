// One report from the JSON lines of several runs: a CI matrix or several
// machines each check part of a game's movies, and `moviehost report` joins
// what they wrote into the page one run over all the files would have given.
//
// Platform-free: reading the files and copying the sheets are the report
// command's (ReportCommand.cpp); this reads text and decides.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "Report.h"

namespace moviehost {

// A file's row as its JSON line gives it. `sheet` is the contact sheet as the
// line names it (a path on the machine that ran the check), or empty.
struct MergedRow {
    ReportRow row;
    std::string sheet;
    std::string where;  // "shard1.jsonl line 4"
};

// Reads an object of kind "file" into a row: the verdict, the reasons and
// notes from their codes and parameters (so their words are this moviehost's),
// the figures and the sheet. False with the reason in words when the object
// is not a file's or lacks what the row needs.
bool RowFromJson(const nlohmann::json& value, MergedRow& row, std::string& why);

class ReportMerger {
public:
    // The text of one JSON-lines file, `name` as the person gave it. Blank
    // lines and objects of kind "platform" are passed over; a line that is
    // not a file's object is counted and named, and the merge goes on. A file
    // already seen (by its path, in either case and with \ or /) is replaced:
    // the later line stands.
    void Add(const std::string& name, const std::string& text);
    // A JSON-lines file that could not be read at all.
    void Unreadable(const std::string& name, const std::string& why);

    // The rows in the order first given, each file once.
    const std::vector<MergedRow>& Rows() const { return rows_; }
    // What the page says of the merge itself: each file that was checked more
    // than once, each line that was not read, and that no file was read.
    std::vector<std::string> Notes() const;
    size_t Replaced() const { return replaced_.size(); }
    size_t Unread() const { return unread_.size(); }
    size_t UnreadableFiles() const { return unreadFiles_.size(); }
    // report's exit status: 0 when every file plays and every line and file
    // was read; 1 when a file is partial or does not play, when a line or a
    // JSON file could not be read, and when no file's line was read at all
    // (a merge of nothing is no report); else kExitNotJudged when a file was
    // not judged, as check gives.
    int ExitStatus() const;

private:
    std::vector<MergedRow> rows_;
    std::unordered_map<std::string, size_t> index_;  // a file's key to its row: one look-up a line
    std::vector<std::string> replaced_;  // words, one a file replaced
    std::vector<std::string> unread_;    // words, one a line not read
    std::vector<std::string> unreadFiles_;
};

// The path of a row's sheet as its JSON file's folder holds it: the sheet's
// own name (after its last \ or /) beside `jsonFile`.
std::string SheetBeside(const std::string& jsonFile, const std::string& sheet);

}  // namespace moviehost
