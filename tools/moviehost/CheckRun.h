// check's run over its files: each file in a player process of its own, as
// many at once as --jobs says (Scheduler.h), its window in a slot of its own;
// each judged here once its player answers or ends, and written by every
// writer asked for, in the order of the files.
#pragma once

#include <string>

#include "cli/Commands.h"

namespace moviehost {

// Returns the exit status: 0 when every file checked plays.
int CheckFiles(const CheckOptions& options, const std::wstring& shotDir, const std::wstring& reportDir,
               const std::wstring& singleShot);

}  // namespace moviehost
