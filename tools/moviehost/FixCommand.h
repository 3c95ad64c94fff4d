// A fix's ffmpeg command for one file in every form a reader takes it: the
// argument list, which a pipeline runs without a shell, and the lines for
// POSIX sh and for PowerShell, each of which gives ffmpeg exactly that list.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace moviehost {

// {"argv": [...], "sh": "...", "powershell": "..."} for `file`.
nlohmann::json FixCommandJson(const std::string& file);

// The same as members to put after others inside a JSON object:
// ,"argv":[...],"sh":"...","powershell":"..."; each null when no command
// mends the code (`mends` false).
std::string FixCommandMembers(const std::string& file, bool mends);

}  // namespace moviehost
