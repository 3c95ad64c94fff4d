// What a player saw of one file, as it sends it to the check that started it:
// the facts and nothing concluded from them, in JSON that both builds read
// and write. The check judges what it reads back exactly as it would have
// judged the facts themselves: every number comes back as it was, every text
// as UTF-8.
//
// The object carries its own version, "facts": a player and a check of two
// builds that disagree on it refuse each other's answer rather than misread
// it. A key that changes meaning gets a new version; a new key does not.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "Facts.h"

namespace moviehost {

constexpr int kFactsVersion = 1;

nlohmann::json FactsToJson(const Facts& facts);
// False, with the reason in words, when `value` is not facts of this version.
bool FactsFromJson(const nlohmann::json& value, Facts& facts, std::string& why);

// What the platform's own check found, the same way (its player's end is the
// parent's to know, and is not sent).
nlohmann::json PlatformToJson(const PlatformFacts& platform);
bool PlatformFromJson(const nlohmann::json& value, PlatformFacts& platform, std::string& why);

}  // namespace moviehost
