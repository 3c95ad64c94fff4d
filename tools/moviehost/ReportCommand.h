// moviehost report: one report from the JSON lines of several runs.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

// Runs `moviehost report --out DIR [--] FILE.jsonl...`, given the arguments
// after the word report (UTF-8). Writes DIR\index.html from every file's line
// (the later line of a file checked twice), with each contact sheet copied
// beside it from the JSON file's folder (or, failing that, from where the
// line says it was written), so that DIR is the whole report.
//
// Returns the exit status: 0 when every file plays and every line was read,
// 1 when a file does not play, is partial, or a line or a JSON file could not
// be read, 2 for a usage error or a report that cannot be written.
int RunReport(const std::vector<std::string>& args);

}  // namespace moviehost
