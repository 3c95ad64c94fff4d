// A fix's ffmpeg command for one file in every form a reader takes it: the
// argument list, which a pipeline runs without a shell, and the lines for
// POSIX sh and for PowerShell, each of which gives ffmpeg exactly that list.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace moviehost {

// {"argv": [...], "sh": "...", "powershell": "..."} for `file`.
nlohmann::json FixCommandJson(const std::string& file);

}  // namespace moviehost
