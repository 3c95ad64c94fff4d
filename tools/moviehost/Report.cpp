#include "Report.h"

#include <windows.h>

#include <cmath>

#include "Text.h"

namespace moviehost {

namespace {

std::string JsonArray(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + JsonString(items[i]);
    return out + "]";
}

std::string JsonNumber(bool has, double value, const char* format)
{
    return has ? Format(format, value) : "null";
}

std::string Html(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

const char kStyle[] =
    "body{font-family:sans-serif;background:#fafafa;color:#222;margin:1.5em}"
    // Fixed columns that add up to less than a 1000 px window, and a sheet
    // that gives way on narrow ones: the reasons keep the rest, at least 15em.
    "table{border-collapse:collapse;width:100%;table-layout:fixed}"
    "col.file{width:11.5em}col.verdict{width:6.5em}col.number{width:4.5em}col.coverage{width:6em}"
    "col.sheet{width:clamp(160px,calc(100vw - 54em),540px)}"
    "th,td{border:1px solid #ccc;padding:.4em .6em;vertical-align:top;text-align:left}"
    "th{background:#eee}"
    ".plays{color:#080;font-weight:bold}"
    ".partial{color:#b60;font-weight:bold}"
    ".does-not-play{color:#c00;font-weight:bold}"
    "ul{margin:0;padding-left:1.2em}"
    "img{max-width:100%;display:block}"
    "td{overflow-wrap:anywhere}"
    ".path{font-family:monospace;font-size:85%;word-break:break-all;color:#555}"
    ".name{font-weight:bold;word-break:break-all}";

}  // namespace

std::string JsonLine(const CheckResult& r, const std::string& sheet)
{
    return "{\"file\":" + JsonString(r.file) + ",\"verdict\":" + JsonString(r.verdict) +
           ",\"reasons\":" + JsonArray(r.reasons) + ",\"length_s\":" + JsonNumber(r.hasLength, r.length, "%.3f") +
           ",\"end_s\":" + JsonNumber(r.hasEnd, r.end, "%.3f") +
           ",\"coverage\":" + JsonNumber(r.hasCoverage, r.coverage, "%.3f") + ",\"warnings\":" + JsonArray(r.warnings) +
           ",\"sheet\":" + (sheet.empty() ? std::string("null") : JsonString(sheet)) + "}\n";
}

bool WriteReport(const std::wstring& dir, const std::vector<ReportRow>& rows, bool quick, std::string& error)
{
    int plays = 0;
    for (const ReportRow& row : rows) plays += row.result.verdict == kPlays;
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>moviehost check</title>\n<style>";
    page += kStyle;
    page += "</style></head>\n<body>\n<h1>moviehost check</h1>\n";
    page += Format("<p id=\"summary\">%d of %u files play as a game host expects.%s</p>\n", plays, static_cast<unsigned>(rows.size()),
                   quick ? " Quick check: the end of each movie was not checked." : "");
    page += "<table>\n<colgroup><col class=\"file\"><col class=\"verdict\"><col><col class=\"number\">"
            "<col class=\"number\"><col class=\"coverage\"><col class=\"sheet\"></colgroup>\n<tr><th>file</th><th>verdict</th><th>reasons and notes</th><th>length</th><th>end</th>"
            "<th>coverage</th><th>contact sheet</th></tr>\n";
    for (const ReportRow& row : rows) {
        const CheckResult& r = row.result;
        std::string cls = r.verdict == kPlays ? "plays" : r.verdict == kPartial ? "partial" : "does-not-play";
        const size_t slash = r.file.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? r.file : r.file.substr(slash + 1);
        page += "<tr><td><div class=\"name\">" + Html(name) + "</div><div class=\"path\">" + Html(r.file) +
                "</div></td><td class=\"verdict " + cls + "\">" +
                Html(r.verdict) + "</td><td class=\"reasons\"><ul>";
        for (const std::string& reason : r.reasons) page += "<li class=\"reason\">" + Html(reason) + "</li>";
        for (const std::string& warning : r.warnings) page += "<li class=\"warning\">note: " + Html(warning) + "</li>";
        page += "</ul></td>";
        page += "<td>" + (r.hasLength ? Html(Seconds(r.length)) : std::string("&ndash;")) + "</td>";
        page += "<td>" + (r.hasEnd ? Html(Seconds(r.end)) : std::string("&ndash;")) + "</td>";
        page += "<td>" + (r.hasCoverage ? Format("%.0f%%", std::floor(r.coverage * 100 + 0.5)) : std::string("&ndash;")) +
                "</td>";
        if (row.sheetFile.empty())
            page += "<td>&ndash;</td>";
        else
            page += "<td><a href=\"" + Html(row.sheetFile) + "\"><img class=\"sheet\" src=\"" + Html(row.sheetFile) +
                    "\" alt=\"contact sheet of " + Html(r.file) + "\"></a></td>";
        page += "</tr>\n";
    }
    page += "</table>\n</body></html>\n";

    const std::wstring path = dir + L"\\index.html";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error = "cannot write " + Utf8(path), false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, page.data(), static_cast<DWORD>(page.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != page.size()) return error = "cannot write " + Utf8(path), false;
    return true;
}

}  // namespace moviehost
