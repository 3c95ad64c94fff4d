// The background list file, client_config\permovie.ini: white-space separated
// fields read three at a time as the entries name, first number, second number,
// in file order, until the end of the file or the first field that cannot be
// read. There is no other syntax: no sections, comments or quoting.
//
// The reading works on any narrow input stream, so that a tool can show what a
// background set would load from a file and where and why the reading stops.
#pragma once

#include <functional>
#include <fstream>
#include <iosfwd>
#include <string>

// Where the list lies, relative to the current directory at the time of reading.
// The backslash is the platform's separator on Windows; elsewhere it becomes '/'.
const char* BackgroundListPath();

struct BackgroundListEntry {
    std::string strName;  // one or more bytes, none of them white space
    int nValue1;
    int nValue2;
    std::streamoff offName;  // stream position of the name's first byte
};

enum class BackgroundListStop {
    EndOfFile,      // no further field: every entry was complete
    MissingNumber,  // the input ends after a name or after a first number
    NotANumber,     // a number field does not begin with a sign and a digit
    OutOfRange,     // a number field lies outside the signed 32-bit range
    ReadError,      // the stream failed for another reason (an unreadable file)
};

struct BackgroundListEnd {
    BackgroundListStop stop;
    // Stream position of the field that ended the reading: where it would have
    // begun for EndOfFile and MissingNumber, where its first byte lies for the
    // others. A file opened in text mode on Windows counts positions in the
    // stream's own terms; open it in binary mode to have byte offsets.
    std::streamoff offField;
    int nField;  // 0 for the name, 1 and 2 for the numbers
};

// Reads entries from in with the standard formatted extraction, in the stream's
// locale and format flags, handing each complete entry to onEntry before the
// next field is read. Exceptions of onEntry pass through; the entry then counts
// as handed over and the stream stands behind it.
//
// The standard extraction takes a failed allocation for the end of the input
// unless badbit is in the stream's exception mask; with it, the allocation
// failure reaches the caller, while a failing stream ends the reading with
// ReadError all the same.
BackgroundListEnd ReadBackgroundList(std::istream& in, const std::function<void(const BackgroundListEntry&)>& onEntry);

// The same reading, entry for entry, without asking the stream where it
// stands: what a background set uses, since that question costs a file stream a
// system call per field. The positions (offName, offField) are -1, and the
// reason for the stop is told from the stream alone, which takes a lone sign at
// the very end of the input for a missing number rather than a bad one.
BackgroundListEnd ReadBackgroundEntries(std::istream& in,
                                        const std::function<void(const BackgroundListEntry&)>& onEntry);

// Opens the list file in text mode, with badbit in its exception mask, so that
// a failed allocation while reading reaches the caller. False if it cannot be
// opened; there are no entries then.
bool OpenBackgroundList(std::ifstream& file);
