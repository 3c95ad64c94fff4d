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
    else if (reason == "cannot-open" || reason == "read-error" || reason == "too-large")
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
    Json entries = Json::array();
    for (const Entry& l : report.entries)
        entries.push_back({{"line", l.line},
                           {"name", Utf8FromBytes(l.entry.strName)},
                           {"value1", l.entry.nValue1},
                           {"value2", l.entry.nValue2}});
    const Stop& stop = report.stop;
    Json texts[2] = {Json::array(), Json::array()};
    for (const std::string& w : report.warnings) texts[0].push_back(Utf8FromBytes(w));
    for (const std::string& n : report.notes) texts[1].push_back(Utf8FromBytes(n));
    const Json object = {
        {"file", Utf8FromBytes(report.file)},
        {"entries", std::move(entries)},
        {"stop",
         {{"reason", stop.reason},
          {"line", stop.placed ? Json(stop.place.line) : Json()},
          {"column", stop.placed ? Json(stop.place.column) : Json()},
          {"message", stop.message.empty() ? Json() : Json(Utf8FromBytes(stop.message))}}},
        {"warnings", std::move(texts[0])},
        {"notes", std::move(texts[1])},
        {"ignored", report.ignored},
        {"as_meant", report.asMeant},
    };
    // ASCII only: the control characters of every kind (C0, DEL, C1) escaped,
    // which a terminal or a log would otherwise act on
    return object.dump(-1, ' ', true) + "\n";
}

}  // namespace moviehost::list
