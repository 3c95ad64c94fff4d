/*
 * Gives one argument list for a file in three forms: raw, for sh and for PowerShell.
 */
#include "FixCommand.h"

#include "Quote.h"
#include "Reasons.h"

namespace moviehost {

nlohmann::json FixCommandJson(const std::string& file)
{
    const std::vector<std::string> args = FixArguments(file);
    return {{"argv", args}, {"sh", ShCommand(args)}, {"powershell", PowerShellCommand(args)}};
}

}  // namespace moviehost
