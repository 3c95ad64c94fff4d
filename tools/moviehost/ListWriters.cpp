#include "ListWriters.h"

#include <nlohmann/json.hpp>

#include "Text.h"

namespace moviehost::list {

std::string AsText(const Report& report)
{
    std::string out = report.file + "\n";
    for (const Entry& l : report.entries)
        out += Format("  line %d: %s %d %d\n", l.line, Visible(l.entry.strName).c_str(), l.entry.nValue1,
                      l.entry.nValue2);
    if (!report.stop.message.empty()) out += "  " + report.stop.message + "\n";
    for (const std::string& w : report.warnings) out += "  warning: " + w + "\n";
    for (const std::string& n : report.notes) out += "  note: " + n + "\n";
    const size_t n = report.entries.size();
    const std::string loaded =
        "  " + std::to_string(n) + (n == 1 ? " background" : " backgrounds") + " would be loaded";
    const std::string& reason = report.stop.reason;
    if (reason == "not-a-file")
        out += "  nothing was read\n";
    else if (reason == "cannot-open" || reason == "bad-name" || reason == "read-error" || reason == "too-large")
        out += "  no backgrounds would be loaded\n";
    else if (report.ignored)
        out += loaded + "; the rest of the file is ignored\n";
    else if (!report.asMeant)
        out += loaded + ", but not as the file means: see the warnings\n";
    else
        out += loaded + "\n";
    return out;
}

std::string AsJson(const Report& report)
{
    // ordered: the keys in the order people have read them in so far
    using Json = nlohmann::ordered_json;
    // ASCII only: the control characters of every kind (C0, DEL, C1) escaped,
    // which a terminal or a log would otherwise act on
    const auto dump = [](const Json& value) { return value.dump(-1, ' ', true); };
    const auto texts = [](const std::vector<std::string>& said) {
        Json out = Json::array();
        for (const std::string& s : said) out.push_back(Utf8FromBytes(s));
        return out;
    };
    const Stop& stop = report.stop;
    const Json head = {{"file", Utf8FromBytes(report.file)}};
    const Json tail = {
        {"stop",
         {{"reason", stop.reason},
          {"line", stop.placed ? Json(stop.place.line) : Json()},
          {"column", stop.placed ? Json(stop.place.column) : Json()},
          {"message", stop.message.empty() ? Json() : Json(Utf8FromBytes(stop.message))}}},
        {"warnings", texts(report.warnings)},
        {"notes", texts(report.notes)},
        {"ignored", report.ignored},
        {"as_meant", report.asMeant},
    };
    // The entries are written one at a time between the two halves of the
    // object: a document holding a few million entries at once takes several
    // times the memory of the reading itself, more than the 32-bit process
    // has, where the file's reading fits.
    std::string out = dump(head);
    out.pop_back();  // the head's closing brace
    out += ",\"entries\":[";
    // one object, its values replaced entry by entry: building each anew from
    // its keys cost several times the rest of the writing
    Json entry = {{"line", 0}, {"name", ""}, {"value1", 0}, {"value2", 0}};
    Json& line = entry["line"];
    Json& name = entry["name"];
    Json& value1 = entry["value1"];
    Json& value2 = entry["value2"];
    for (size_t i = 0; i < report.entries.size(); ++i) {
        const Entry& l = report.entries[i];
        line = l.line;
        name = Utf8FromBytes(l.entry.strName);
        value1 = l.entry.nValue1;
        value2 = l.entry.nValue2;
        if (i) out += ',';
        out += dump(entry);
    }
    out += "],";
    out.append(dump(tail), 1, std::string::npos);  // behind the tail's opening brace
    out += '\n';  // in place: a copy of a few hundred megabytes may not fit beside it
    return out;
}

}  // namespace moviehost::list
