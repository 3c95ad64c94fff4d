// JSON as moviehost reads and writes it, through nlohmann/json: one line a
// value, text that is not valid UTF-8 repaired rather than refused, and every
// number after one rule.
#pragma once

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

namespace moviehost {

// The value on one line, without a newline; invalid UTF-8 in its strings
// becomes U+FFFD.
std::string JsonText(const nlohmann::json& value);
std::string JsonText(const nlohmann::ordered_json& value);  // its keys in the order they were put in

// The whole of `text` as one value: false for anything else (a value cut
// short, a stray byte after it, invalid UTF-8 inside a string, a number past
// a double's range), never half a value.
bool ParseJsonText(const std::string& text, nlohmann::json& value);

// The one rule for the numbers of the JSON lines: ten significant digits,
// which every figure and parameter of the check holds with room to spare,
// and which read back as the same double. A number that is not finite is
// null.
// The value as a double, as a reader of the line gets it back.
double AsWritten(double value);
template <typename Json = nlohmann::json>
Json JsonNumber(double value)
{
    return std::isfinite(value) ? Json(AsWritten(value)) : Json(nullptr);
}

}  // namespace moviehost
