// What check writes for machines and for browsers: a JSON object a file, and
// a page with one row a file and its contact sheet.
#pragma once

#include <string>
#include <vector>

#include "CheckCommand.h"

namespace moviehost {

// `sheet` is the path of the file's contact sheet, or empty.
std::string JsonLine(const CheckResult& result, const std::string& sheet);

struct ReportRow {
    CheckResult result;      // without its frames
    std::string sheetFile;   // the sheet's name inside the report's folder, or empty
};

// Writes DIR\index.html, which refers to the sheets beside it only.
bool WriteReport(const std::wstring& dir, const std::vector<ReportRow>& rows, bool quick, std::string& error);

}  // namespace moviehost
