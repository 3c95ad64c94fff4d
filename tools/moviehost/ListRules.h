// moviehost list's rules: from what the module's reader made of a list file to
// what the person who wrote it reads. No platform call: the text and the bytes
// come from the caller, who read them as the module does.
//
// A rule that judges a line stops at the line's end, so that a file of a
// million blank lines costs a million short looks, not a million looks at the
// rest of the file; only locating an entry's fields crosses lines, as the
// entry does, up to a field that is known to be there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "BackgroundList.h"

namespace moviehost::list {

struct Place {
    int line = 0;    // from 1
    int column = 0;  // from 1
};

// Lines as the person who wrote the file sees them: "\n", "\r\n" and a lone
// "\r" each end one, since editors show a lone carriage return as a line
// break although the module gives line breaks no meaning at all.
class Lines {
public:
    explicit Lines(const std::string& text);
    Place At(size_t offset) const;  // line and column of an offset into the text
    int Line(size_t offset) const { return At(offset).line; }
    size_t Count() const { return starts_.size(); }
    size_t Start(size_t line) const { return starts_[line]; }  // line from 0
    // Behind the line's own break, where the next line starts.
    size_t End(size_t line) const { return line + 1 < starts_.size() ? starts_[line + 1] : size_; }

private:
    std::vector<size_t> starts_;
    size_t size_;
};

// White space as the module's stream classes it under the classic locale.
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Bytes as they stand, with what a terminal would not show written as \xNN;
// blanks too, unless keepBlanks (a line shown whole).
std::string Visible(const std::string& bytes, bool keepBlanks = false);
// A field in quotes, as it stands when short; a long one by its beginning and
// its length, so that no message is longer than a line or two.
std::string Quoted(const std::string& bytes);

// An entry as the module read it, with where its fields lie in the text.
struct Entry {
    BackgroundListEntry entry;
    int line = 0;                                  // of the name
    size_t name = 0, number1 = 0, number2 = 0, end = 0;  // offsets; end: behind the second number
};
// Where the entry's fields lie: the module gives only where its name begins.
Entry Locate(const std::string& text, const BackgroundListEntry& entry, const Lines& lines);

struct Stop {
    std::string reason;  // a word for programs: end-of-file, ctrl-z, not-a-number, ...
    bool placed = false;
    Place place;
    std::string message;  // empty when reading reached the end with nothing to say
};

struct Report {
    std::string file;
    std::vector<Entry> entries;
    Stop stop;
    std::vector<std::string> warnings;  // each about something that is probably a mistake
    std::vector<std::string> notes;     // each about something that is fine but may surprise
    bool ignored = false;               // part of the file is not loaded at all
    bool asMeant = true;                // false: it would not load as its author meant
};

// What was read of the file.
struct Reading {
    std::string text;   // as the module's text-mode stream delivers it ("\r\n" as "\n", up to a Ctrl-Z)
    std::string bytes;  // as the file holds them
    std::vector<BackgroundListEntry> entries;  // what the module's reader handed over from the text
    BackgroundListEnd end{BackgroundListStop::EndOfFile, 0, 0};
};

// The whole judgement of a file that was read.
Report Judge(const std::string& file, const Reading& reading);

// A file that was not read at all: nothing loads from it as it stands.
Report Unread(const std::string& file, const std::string& reason, const std::string& message);

// The rules Judge is made of, each on its own.

// Where a Ctrl-Z ended the text the module reads, if one did.
struct CtrlZ {
    size_t at = std::string::npos;  // offset in the bytes
    bool fieldsAfter = false;       // something other than white space follows it
    std::string lostLines;          // " (line 4)" or " (lines 4 to 9)" when fieldsAfter
};
CtrlZ FindCtrlZ(const std::string& text, const std::string& bytes);

// Why and where reading ended, into report.stop, report.ignored and
// report.notes; report.entries are the entries read.
void DescribeStop(const Reading& reading, const Lines& lines, const CtrlZ& ctrlZ, Report& report);

// A byte-order mark or UTF-16 text; skip is the length of a UTF-8 mark, which
// the other rules look past on the first line.
struct Encoding {
    size_t skip = 0;
    std::string warning;  // empty: plain single-byte text
};
Encoding CheckEncoding(const std::string& text);

// Comments, section heads and keys of other .ini files, in the first
// lineCount lines (the lines the module read).
std::vector<std::string> IniSyntaxWarnings(const std::string& text, const Lines& lines, size_t lineCount,
                                           size_t skip);

// Numbers glued to what follows them: the digits read as the number, the
// rest as the next field.
std::vector<std::string> GluedNumberWarnings(const std::string& text, const Lines& lines,
                                             const std::vector<Entry>& entries);

// Entries that run over several lines: fine when an entry begins its line,
// a shift of every field after it when it begins behind another one.
struct Splits {
    std::vector<std::string> warnings;
    int count = 0;      // entries that run over lines and begin their line
    int firstLine = 0;  // the first of them
};
// dropped: where the entry that reading dropped begins, or npos when there is
// none with a field of its own; stopAt: where reading ended.
Splits SplitEntries(const std::string& text, const Lines& lines, const std::vector<Entry>& entries, size_t dropped,
                    size_t stopAt, size_t skip);

}  // namespace moviehost::list
