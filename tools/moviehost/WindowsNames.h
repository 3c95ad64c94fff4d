// Names that Windows cannot hold: characters no file name on it may have, the
// names it keeps for devices, and the trailing dots and spaces it drops. One
// rule for every command that is given a path: the check's path facts and
// the list command read it alike. Platform-free: a name is held against the
// rules Windows documents for its file names, not against a file system.
#pragma once

#include <string>

namespace moviehost {

struct NameFault {
    enum class Kind {
        kNone,
        kCharacter,  // < > : " | ? * or a control character, anywhere but a drive's colon
        kReserved,   // CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with or without an extension
        kTrailing,   // a dot or a space at the end, which Windows drops
    };
    Kind kind = Kind::kNone;
    std::string name;   // the folder's or the file's name that has it, UTF-8
    std::string what;   // the character in words ("a tab", "'<'"), the device ("NUL"), or "a dot" / "a space"
    std::string meant;  // kTrailing: the name without them, as Windows reads it
};

// The first fault of a path's names, from its start; kNone when Windows can
// hold every one. A drive ("C:"), a UNC server and share, "." and ".." are
// no names; after "\\?\" names are taken as they are written, so only their
// characters count.
NameFault WindowsNameFault(const std::string& path);

}  // namespace moviehost
