#include "Json.h"

#include <cmath>
#include <charconv>

namespace moviehost {

std::string JsonText(const nlohmann::json& value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string JsonText(const nlohmann::ordered_json& value)
{
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool ParseJsonText(const std::string& text, nlohmann::json& value)
{
    value = nlohmann::json::parse(text, nullptr, false);
    return !value.is_discarded();
}

double AsWritten(double value)
{
    if (!std::isfinite(value)) return value;
    // to_chars and from_chars round exactly: the C library's strtod of
    // MinGW's runtime can land a unit of the last place away, whose shortest
    // form is then seventeen digits long
    char number[40];
    const std::to_chars_result end = std::to_chars(number, number + sizeof number, value, std::chars_format::general, 10);
    double rounded = value;
    std::from_chars(number, end.ptr, rounded);
    return rounded;
}

}  // namespace moviehost
