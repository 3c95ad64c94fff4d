// The player's side of check: a process that plays one file (or the
// platform's test movies) in its window, as its parent asked, and answers
// with what it saw. It judges nothing: the parent does.
#pragma once

namespace moviehost {

// `moviehost check --child ...`: the player. Returns its exit status.
int RunChild();

// The test build's player that a hung player leaves behind: true when this
// process is one (it then sleeps for ever).
bool IsTestSleeper();

}  // namespace moviehost
