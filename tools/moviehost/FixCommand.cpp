#include "FixCommand.h"

#include "Quote.h"
#include "Reasons.h"

namespace moviehost {

nlohmann::json FixCommandJson(const std::string& file)
{
    const std::vector<std::string> args = FixArguments(file);
    return {{"argv", args}, {"sh", ShCommand(args)}, {"powershell", PowerShellCommand(args)}};
}

std::string FixCommandMembers(const std::string& file, bool mends)
{
    if (!mends) return ",\"argv\":null,\"sh\":null,\"powershell\":null";
    const nlohmann::json c = FixCommandJson(file);
    // FixArguments gives valid UTF-8; a replacement all the same rather than a throw
    const auto dump = [](const nlohmann::json& v) { return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); };
    return ",\"argv\":" + dump(c["argv"]) + ",\"sh\":" + dump(c["sh"]) + ",\"powershell\":" + dump(c["powershell"]);
}

}  // namespace moviehost
