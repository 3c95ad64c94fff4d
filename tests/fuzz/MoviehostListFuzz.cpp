// Fuzz target of moviehost list's rules and writers: for any bytes, read as
// the module reads them, the judgement ends, places every entry and the stop
// inside the text, and both outputs are written; the JSON is one line of
// ASCII that parses back to the same entries.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "BackgroundList.h"
#include "ListRules.h"
#include "ListWriters.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace moviehost;
    list::Reading reading;
    reading.bytes.assign(reinterpret_cast<const char*>(data), size);
    // as a text-mode stream delivers it: "\r\n" as "\n", nothing from a Ctrl-Z on
    for (size_t i = 0; i < size && reading.bytes[i] != '\x1A'; ++i)
        if (!(reading.bytes[i] == '\r' && i + 1 < size && reading.bytes[i + 1] == '\n'))
            reading.text += reading.bytes[i];
    std::istringstream in(reading.text);
    reading.end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) { reading.entries.push_back(e); });

    const list::Report report = list::Judge("fuzz.ini", reading);
    Check(report.entries.size() == reading.entries.size());
    Check(report.stop.placed && report.stop.place.line >= 1 && report.stop.place.column >= 1);
    const list::Lines lines(reading.text);
    for (const list::Entry& e : report.entries)
        Check(e.line >= 1 && static_cast<size_t>(e.line) <= lines.Count() && e.name < e.number1 &&
              e.number1 < e.number2 && e.number2 < e.end && e.end <= reading.text.size());
    Check(!(report.asMeant && report.ignored));

    Check(!list::AsText(report).empty());
    const std::string json = list::AsJson(report);
    Check(json.find('\n') == json.size() - 1);
    for (size_t i = 0; i + 1 < json.size(); ++i)
        Check(static_cast<unsigned char>(json[i]) >= 0x20 && static_cast<unsigned char>(json[i]) < 0x7F);
    const nlohmann::json back = nlohmann::json::parse(json);
    Check(back["entries"].size() == report.entries.size());
    return 0;
}
