#include "ListCommand.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "BackgroundList.h"
#include "Text.h"
#include "cli/Commands.h"

namespace moviehost {

namespace {

struct Place {
    int line;
    int column;
};

// Lines as the person who wrote the file sees them: "\n", "\r\n" and a lone
// "\r" each end one, since editors show a lone carriage return as a line
// break although the module gives line breaks no meaning at all.
class Lines {
public:
    explicit Lines(const std::string& text) : size_(text.size())
    {
        starts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                starts_.push_back(i + 1);
    }
    // Line and column, both from 1, of an offset into the text.
    Place At(size_t offset) const
    {
        const size_t line = std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1;
        return {static_cast<int>(line + 1), static_cast<int>(offset - starts_[line] + 1)};
    }
    int Line(size_t offset) const { return At(offset).line; }
    size_t Count() const { return starts_.size(); }
    size_t Start(size_t line) const { return starts_[line]; }  // line from 0
    size_t End(size_t line) const { return line + 1 < starts_.size() ? starts_[line + 1] : size_; }

private:
    std::vector<size_t> starts_;
    size_t size_;
};

// White space as the module's stream classes it under the classic locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bytes as they stand, with what a terminal would not show written as \xNN;
// blanks too, unless the text is a line shown whole.
std::string Visible(const std::string& bytes, bool keepBlanks = false)
{
    std::string out;
    for (unsigned char c : bytes) {
        if ((c >= 0x21 && c < 0x7F && c != '\\') || (keepBlanks && c == ' ')) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// A field in quotes, as it stands when short; a long one (a 50 MB field, a
// megabyte of zero bytes) by its beginning and its length, so that no message
// is longer than a line or two.
std::string Quoted(const std::string& bytes)
{
    constexpr size_t kShown = 40;
    if (bytes.size() <= kShown) return "'" + Visible(bytes) + "'";
    return "'" + Visible(bytes.substr(0, kShown)) + "...' (" + std::to_string(bytes.size()) + " bytes)";
}

size_t SkipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && IsSpace(text[at])) ++at;
    return at;
}

size_t FieldEnd(const std::string& text, size_t at)
{
    while (at < text.size() && !IsSpace(text[at])) ++at;
    return at;
}

std::string FieldAt(const std::string& text, size_t at) { return text.substr(at, FieldEnd(text, at) - at); }

// The run of bytes without white space that holds the offset.
std::string TokenAround(const std::string& text, size_t at)
{
    size_t begin = at;
    while (begin > 0 && !IsSpace(text[begin - 1])) --begin;
    return text.substr(begin, FieldEnd(text, at) - begin);
}

// Where the extraction of a decimal int that begins at `at` stops: an optional
// sign, then the digits. Anything else that follows is the next field.
size_t NumberEnd(const std::string& text, size_t at)
{
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at;
}

const char* FieldName(int field)
{
    return field == 0 ? "a name" : field == 1 ? "the first number" : "the second number";
}

bool Glued(const std::string& text, size_t end) { return end < text.size() && !IsSpace(text[end]); }

// An entry as the module read it, with where its fields lie in the text.
struct Located {
    BackgroundListEntry entry;
    int line;  // of the name
    size_t name, number1, number2, end;  // offsets of the fields; end: behind the second number
};

Located Locate(const std::string& text, const BackgroundListEntry& entry)
{
    Located l{entry, 0, static_cast<size_t>(entry.offName), 0, 0, 0};
    l.number1 = SkipSpace(text, FieldEnd(text, l.name));
    l.number2 = SkipSpace(text, NumberEnd(text, l.number1));
    l.end = NumberEnd(text, l.number2);
    return l;
}

struct Stop {
    std::string reason;  // for --json
    bool placed = false;
    Place place{0, 0};
    std::string message;
};

struct ListReport {
    std::string file;
    std::vector<Located> entries;
    Stop stop;
    std::vector<std::string> warnings;  // each about something that is probably a mistake
    std::vector<std::string> notes;     // each about something that is fine but may surprise
    bool ignored = false;               // part of the file is not loaded at all
    bool asMeant = true;                // false: it would not load as its author meant
};

// The line from its first field on, shortened.
std::string LineText(const std::string& text, const Lines& lines, size_t line, size_t from)
{
    size_t to = lines.End(line);
    while (to > from && IsSpace(text[to - 1])) --to;
    if (from >= to) return "";
    std::string shown = text.substr(from, to - from);
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    return shown;
}

// The syntax of other .ini files, which the module does not know: named also
// when reading stops at the very line, since that is what the author needs to
// hear first.
void WarnIniSyntax(const std::string& text, const Lines& lines, size_t lineCount, size_t skip, ListReport& report)
{
    for (size_t line = 0; line < lineCount; ++line) {
        const size_t first = SkipSpace(text, std::max(lines.Start(line), line == 0 ? skip : 0));
        if (first >= lines.End(line)) continue;
        const std::string field = FieldAt(text, first);
        const size_t second = SkipSpace(text, FieldEnd(text, first));
        const std::string shown = LineText(text, lines, line, first);
        const std::string at = "line " + std::to_string(line + 1) + ": ";
        // a comment may also follow an entry on its line
        size_t comment = first;
        while (comment < lines.End(line) && text[comment] != ';' && text[comment] != '#' &&
               text.compare(comment, 2, "//") != 0)
            comment = SkipSpace(text, FieldEnd(text, comment));
        std::string warning;
        if (comment < lines.End(line))
            warning = at + "'" + (text[comment] == '/' ? std::string("//") : text.substr(comment, 1)) +
                      "' starts no comment in this file: every field counts ('" +
                      Visible(LineText(text, lines, line, comment), true) + "')";
        else if (field[0] == '[')
            warning = at + Quoted(field) + " heads no section in this file: every field counts";
        else if (field.find('=') != std::string::npos || (second < lines.End(line) && text[second] == '='))
            warning = at + "'" + Visible(shown, true) + "' sets no key in this file: every field counts, the '=' too";
        if (!warning.empty()) {
            report.warnings.push_back(warning);
            report.asMeant = false;
        }
    }
}

// `path` in UTF-8, as it was typed.
ListReport Analyse(const std::string& path)
{
    ListReport report;
    report.file = path;
    const AnsiPath ansi = ToAnsiPath(path);

    // The text exactly as the module's text-mode stream delivers it (line ends
    // "\r\n" become "\n", and a Ctrl-Z ends the file), read with the module's
    // own reader, so that positions are offsets into that text.
    std::ifstream file;
    std::ifstream raw;
    if (ansi.lost.empty()) {
        file.open(ansi.ansi);
        raw.open(ansi.ansi, std::ios::binary);
    } else {
        // a name the ANSI code page cannot write, opened by its wide name: the
        // module itself only ever opens client_config\permovie.ini
        file.open(std::filesystem::path(Wide(path)));
        raw.open(std::filesystem::path(Wide(path)), std::ios::binary);
        std::string lost;
        for (const std::string& c : ansi.lost) lost += c;
        report.notes.push_back("'" + lost + "' in the file's name cannot be written in this system's ANSI code " +
                               "page, " + ansi.codePageName + ": this tool looked for the file by its full name");
    }
    if (!file.is_open()) {
        const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
        report.stop.reason = "cannot-open";
        if (attributes == INVALID_FILE_ATTRIBUTES)
            report.stop.message = "the file does not exist: a background set loads no backgrounds from it";
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            report.stop.message = "this is a folder, not a file: a background set loads no backgrounds from it";
        else
            report.stop.message = "cannot open the file: a background set loads no backgrounds from it";
        report.ignored = true;
        report.asMeant = false;
        return report;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        report.stop.reason = "read-error";
        report.stop.message = "cannot read the file: a background set loads no backgrounds from it";
        report.ignored = true;
        report.asMeant = false;
        return report;
    }
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());

    const Lines lines(text);
    std::istringstream in(text);
    std::vector<BackgroundListEntry> read;
    const BackgroundListEnd end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) { read.push_back(e); });
    for (const BackgroundListEntry& e : read) {
        report.entries.push_back(Locate(text, e));
        report.entries.back().line = lines.Line(report.entries.back().name);
    }

    // A Ctrl-Z ends the text that the module reads; where it lies in the file.
    const size_t ctrlZ = bytes.size() > text.size() ? bytes.find('\x1A') : std::string::npos;
    const Lines byteLines(bytes);
    const bool fieldsAfterCtrlZ =
        ctrlZ != std::string::npos && SkipSpace(bytes, ctrlZ + 1) < bytes.size();
    std::string lostLines;
    if (fieldsAfterCtrlZ) {
        const int from = byteLines.Line(ctrlZ);
        const int to = byteLines.Line(bytes.find_last_not_of(" \t\n\v\f\r"));
        lostLines = from == to ? " (line " + std::to_string(from) + ")"
                               : " (lines " + std::to_string(from) + " to " + std::to_string(to) + ")";
    }

    // Where the entry that was dropped began: behind the last complete one.
    const size_t dropped = SkipSpace(text, report.entries.empty() ? 0 : report.entries.back().end);
    const size_t stopAt = end.offField < 0 ? text.size() : static_cast<size_t>(end.offField);
    Stop& stop = report.stop;
    stop.placed = true;
    stop.place = lines.At(stopAt);
    const std::string at = "line " + std::to_string(stop.place.line) + ", column " +
                           std::to_string(stop.place.column) + ": ";
    switch (end.stop) {
    case BackgroundListStop::EndOfFile:
        stop.reason = "end-of-file";
        if (ctrlZ != std::string::npos) {
            stop.reason = "ctrl-z";
            stop.place = byteLines.At(ctrlZ);
            const std::string z = "line " + std::to_string(stop.place.line) + ", column " +
                                  std::to_string(stop.place.column) + ": a Ctrl-Z byte (0x1A) ";
            const bool cutsNumber = !report.entries.empty() && report.entries.back().end == text.size() &&
                                    ctrlZ + 1 < bytes.size() && !IsSpace(bytes[ctrlZ + 1]);
            if (cutsNumber) {
                const Located& last = report.entries.back();
                stop.message = z + "cuts the entry " + Quoted(last.entry.strName) + ": its second number reads as " +
                               std::to_string(last.entry.nValue2) +
                               ", and the module reads nothing after the Ctrl-Z" + lostLines;
                report.ignored = true;
            } else if (fieldsAfterCtrlZ) {
                stop.message = z + "ends the file for the module here: the rest of the file is ignored" + lostLines;
                report.ignored = true;
            } else {
                report.notes.push_back("line " + std::to_string(stop.place.line) +
                                       ": a Ctrl-Z byte (0x1A) ends the file, with nothing but white space after "
                                       "it: nothing is lost");
            }
        }
        break;
    case BackgroundListStop::MissingNumber:
        stop.reason = "incomplete-entry";
        report.ignored = true;
        if (ctrlZ != std::string::npos) {
            stop.reason = "ctrl-z";
            stop.place = byteLines.At(ctrlZ);
            stop.message = "line " + std::to_string(stop.place.line) + ", column " +
                           std::to_string(stop.place.column) + ": a Ctrl-Z byte (0x1A) cuts the entry " +
                           Quoted(FieldAt(text, dropped)) + " where " + FieldName(end.nField) +
                           " is expected: the module reads nothing after it, so " +
                           (fieldsAfterCtrlZ ? "the entry and the rest of the file" + lostLines + " are ignored"
                                             : std::string("the entry is ignored"));
        } else {
            stop.message = at + "the file ends where " + FieldName(end.nField) + " is expected: the last entry (" +
                           Quoted(FieldAt(text, dropped)) + ") is incomplete and ignored";
        }
        break;
    case BackgroundListStop::NotANumber: {
        stop.reason = "not-a-number";
        report.ignored = true;
        const std::string field = FieldAt(text, stopAt);
        // the first number ended inside its field, and what follows it is
        // no number: 0x10, 1.5, 12abc
        const bool insideNumber =
            end.nField == 2 && stopAt > 0 && !IsSpace(text[stopAt - 1]) && IsDigit(text[stopAt - 1]);
        if (insideNumber) {
            const Located l =
                Locate(text, BackgroundListEntry{std::string(), 0, 0, static_cast<std::streamoff>(dropped)});
            const std::string token = TokenAround(text, stopAt);
            stop.message = at + Quoted(token) + " reads as " + text.substr(l.number1, stopAt - l.number1) +
                           ", and reading stops at " + Quoted(field) +
                           ": this entry and every one after it are ignored";
        } else {
            stop.message = at + Quoted(field) + " where a number is expected: this entry and every one after it are "
                                                "ignored";
        }
        break;
    }
    case BackgroundListStop::OutOfRange:
        stop.reason = "out-of-range";
        report.ignored = true;
        stop.message = at + Quoted(FieldAt(text, stopAt)) +
                       " is outside the range of a number (-2147483648 to 2147483647): this entry and every one "
                       "after it are ignored";
        break;
    case BackgroundListStop::ReadError:
        stop.reason = "read-error";
        report.ignored = true;
        stop.message = at + "the file could not be read from here on: this entry and every one after it are ignored";
        break;
    }
    if (report.ignored) report.asMeant = false;

    // What the module accepts without a word but is probably a mistake, in the
    // lines it read: after a stop they mean nothing to it.
    const size_t readLines = end.stop == BackgroundListStop::EndOfFile ? lines.Count()
                                                                       : static_cast<size_t>(lines.Line(stopAt));
    size_t skip = 0;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        skip = 3;
        report.warnings.push_back("line 1: the file begins with a UTF-8 byte-order mark (EF BB BF), which the "
                                  "module takes as the first bytes of the first name (" +
                                  Quoted(FieldAt(text, 0)) + "): save the file without it");
        report.asMeant = false;
    } else if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) {
        report.warnings.push_back("line 1: the file is UTF-16 text (it begins with " +
                                  std::string(text[0] == '\xFF' ? "FF FE" : "FE FF") +
                                  "): the module reads single bytes, so a zero byte stands beside every character: "
                                  "save it as plain text, without a byte-order mark");
        report.asMeant = false;
    }
    WarnIniSyntax(text, lines, readLines, skip, report);

    // A number glued to what follows it reads as its digits alone, and the
    // rest becomes the next field.
    for (const Located& l : report.entries) {
        const size_t end1 = NumberEnd(text, l.number1);
        const std::string line = "line " + std::to_string(lines.Line(l.number1)) + ": ";
        if (Glued(text, end1)) {
            report.warnings.push_back(line + Quoted(TokenAround(text, l.number1)) + " reads as two numbers, " +
                                      std::to_string(l.entry.nValue1) + " and " + std::to_string(l.entry.nValue2));
            report.asMeant = false;
        }
        if (Glued(text, l.end)) {
            report.warnings.push_back("line " + std::to_string(lines.Line(l.number2)) + ": " +
                                      Quoted(TokenAround(text, l.number2)) + " reads as " +
                                      std::to_string(l.entry.nValue2) + ", and " + Quoted(FieldAt(text, l.end)) +
                                      " is read as the next entry's name");
            report.asMeant = false;
        }
    }

    // Entries may run over several lines, and that is fine; but one that begins
    // behind another on the same line and runs on into the next shifts every
    // field after it.
    std::vector<size_t> starts;
    for (const Located& l : report.entries) starts.push_back(l.name);
    if (end.stop != BackgroundListStop::EndOfFile && end.nField != 0) starts.push_back(dropped);
    int split = 0;
    int firstSplit = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t name = starts[i];
        const size_t last = i < report.entries.size() ? report.entries[i].number2 : stopAt;
        const int line = lines.Line(name);
        if (lines.Line(last) == line) continue;
        // the rest of a glued number has had its warning
        if (name > 0 && !IsSpace(text[name - 1])) continue;
        if (SkipSpace(text, lines.Start(line - 1)) != name && (line != 1 || SkipSpace(text, skip) != name)) {
            size_t fields = 0;
            for (size_t p = SkipSpace(text, lines.Start(line - 1)); p < lines.End(line - 1);
                 p = SkipSpace(text, FieldEnd(text, p)))
                ++fields;
            report.warnings.push_back("line " + std::to_string(line) + " has " + std::to_string(fields) +
                                      " fields: an entry is a name and two numbers, and entries run on across "
                                      "lines, so the fields after " +
                                      Quoted(FieldAt(text, name)) + " shift");
        } else if (i < report.entries.size() && split++ == 0) {
            firstSplit = line;
        }
    }
    if (split)
        report.notes.push_back(std::to_string(split) + (split == 1 ? " entry runs" : " entries run") +
                               " over several lines (the first at line " + std::to_string(firstSplit) +
                               "): the module reads fields, not lines, so that is fine");
    if (report.entries.empty() && end.stop == BackgroundListStop::EndOfFile && !report.ignored)
        report.notes.push_back("the file holds no entry: a background set loads no backgrounds from it");
    return report;
}

std::string AsText(const ListReport& report)
{
    std::string out = report.file + "\n";
    for (const Located& l : report.entries)
        out += Format("  line %d: %s %d %d\n", l.line, Visible(l.entry.strName).c_str(), l.entry.nValue1,
                      l.entry.nValue2);
    if (!report.stop.message.empty()) out += "  " + report.stop.message + "\n";
    for (const std::string& w : report.warnings) out += "  warning: " + w + "\n";
    for (const std::string& n : report.notes) out += "  note: " + n + "\n";
    const size_t n = report.entries.size();
    const std::string loaded =
        "  " + std::to_string(n) + (n == 1 ? " background" : " backgrounds") + " would be loaded";
    if (report.stop.reason == "cannot-open" || report.stop.reason == "read-error" || report.stop.reason == "too-large")
        out += "  no backgrounds would be loaded\n";
    else if (report.ignored)
        out += loaded + "; the rest of the file is ignored\n";
    else if (!report.asMeant)
        out += loaded + ", but not as the file means: see the warnings\n";
    else
        out += loaded + "\n";
    return out;
}

// The length of the well-formed UTF-8 sequence at bytes[i], or 0: no overlong
// form (C0, C1, E0 80-9F, F0 80-8F), no surrogate (ED A0-BF), nothing above
// U+10FFFF (F4 90-BF, F5-FF), no continuation byte alone or cut short.
size_t Utf8Length(const std::string& bytes, size_t i)
{
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char c = at(i);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0) low = 0xA0;
        if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0) low = 0x90;
        if (c == 0xF4) high = 0x8F;
    } else
        return 0;
    if (i + length > bytes.size()) return 0;
    if (at(i + 1) < low || at(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return length;
}

// A JSON string that is valid UTF-8 whatever the bytes hold: well-formed UTF-8
// passes as it stands, except the control characters (C0, DEL and C1, U+0080
// to U+009F), which are escaped; any other byte becomes the character of the
// same number (as in Latin-1), escaped, so that every name and path gives
// valid JSON and none is lost.
std::string Json(const std::string& bytes)
{
    std::string out = "\"";
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const size_t length = Utf8Length(bytes, i);
        unsigned code = c;  // the character to escape, if any
        bool escape = length == 0;
        if (length == 1) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
                ++i;
                continue;
            }
            escape = c < 0x20 || c == 0x7F;
        } else if (length == 2 && c == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
            code = static_cast<unsigned char>(bytes[i + 1]);  // U+0080 to U+009F
            escape = true;
        }
        if (escape) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04x", code);
            out += hex;
            i += length ? length : 1;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out + "\"";
}

std::string JsonList(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + Json(items[i]);
    return out + "]";
}

std::string AsJson(const ListReport& report)
{
    std::string out = "{\"file\":" + Json(report.file) + ",\"entries\":[";
    for (size_t i = 0; i < report.entries.size(); ++i) {
        const Located& l = report.entries[i];
        out += (i ? "," : "") + std::string("{\"line\":") + std::to_string(l.line) + ",\"name\":" +
               Json(l.entry.strName) + ",\"value1\":" + std::to_string(l.entry.nValue1) +
               ",\"value2\":" + std::to_string(l.entry.nValue2) + "}";
    }
    const Stop& stop = report.stop;
    out += "],\"stop\":{\"reason\":" + Json(stop.reason) + ",\"line\":" +
           (stop.placed ? std::to_string(stop.place.line) : "null") + ",\"column\":" +
           (stop.placed ? std::to_string(stop.place.column) : "null") + ",\"message\":" +
           (stop.message.empty() ? "null" : Json(stop.message)) + "},\"warnings\":" + JsonList(report.warnings) +
           ",\"notes\":" + JsonList(report.notes) + ",\"ignored\":" + (report.ignored ? "true" : "false") +
           ",\"as_meant\":" + (report.asMeant ? "true" : "false") + "}\n";
    return out;
}

}  // namespace

int RunList(const std::vector<std::string>& args)
{
    ListOptions options;
    std::string message;
    switch (ParseList(args, options, message)) {
    case Parsed::kRun:
        break;
    case Parsed::kError:
        Err(message);
        return 2;
    default:
        Out(message);
        return 0;
    }
    const bool json = options.json;
    const std::vector<std::string>& files = options.files;

    const std::string path = files.empty() ? BackgroundListPath() : files[0];
    ListReport report;
    std::string out;
    try {
        report = Analyse(path);
        out = json ? AsJson(report) : AsText(report);
    } catch (const std::bad_alloc&) {
        // Everything the reading held is given back by now. The module's own
        // reading keeps every entry too, in the game's 32-bit process as in
        // this one: what runs out of memory here does there.
        report = ListReport();
        report.file = path;
        report.stop.reason = "too-large";
        report.stop.message = "the file is too large to load: reading it ran out of memory, as a background set "
                              "reading it in the game's 32-bit process would";
        std::error_code error;
        const auto size = std::filesystem::file_size(std::filesystem::path(Wide(path)), error);
        if (!error) report.stop.message += " (" + std::to_string(size / (1024 * 1024)) + " MB)";
        report.ignored = true;
        report.asMeant = false;
        out = json ? AsJson(report) : AsText(report);
    }
    Out(out);
    return report.asMeant ? 0 : 1;
}

}  // namespace moviehost
