#include "ListRules.h"

#include <algorithm>
#include <cstdio>

namespace moviehost::list {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// White space from `at`, up to `limit` at most: the rules that judge a line
// stop at its end, and only locating a field may cross lines, since that
// runs to a field that is known to be there.
size_t SkipSpace(const std::string& text, size_t at, size_t limit = std::string::npos)
{
    limit = std::min(limit, text.size());
    while (at < limit && IsSpace(text[at])) ++at;
    return at;
}

// A field never crosses a line: both line breaks are white space.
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

// Offsets of an entry's fields from its name's, as the extraction finds them.
Entry LocateAt(const std::string& text, size_t name)
{
    Entry l;
    l.name = name;
    l.number1 = SkipSpace(text, FieldEnd(text, l.name));
    l.number2 = SkipSpace(text, NumberEnd(text, l.number1));
    l.end = NumberEnd(text, l.number2);
    return l;
}

std::string LinePrefix(int line) { return "line " + std::to_string(line) + ": "; }
std::string PlacePrefix(const Place& p)
{
    return "line " + std::to_string(p.line) + ", column " + std::to_string(p.column) + ": ";
}

// The line from `from` on, shortened, without the white space at its end.
std::string LineText(const std::string& text, const Lines& lines, size_t line, size_t from)
{
    size_t to = lines.End(line);
    while (to > from && IsSpace(text[to - 1])) --to;
    if (from >= to) return "";
    if (to - from > 40) return text.substr(from, 37) + "...";
    return text.substr(from, to - from);
}

}  // namespace

Lines::Lines(const std::string& text) : size_(text.size())
{
    starts_.push_back(0);
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            starts_.push_back(i + 1);
}

Place Lines::At(size_t offset) const
{
    const size_t line = std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1;
    return {static_cast<int>(line + 1), static_cast<int>(offset - starts_[line] + 1)};
}

std::string Visible(const std::string& bytes, bool keepBlanks)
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

std::string Quoted(const std::string& bytes)
{
    constexpr size_t kShown = 40;
    if (bytes.size() <= kShown) return "'" + Visible(bytes) + "'";
    return "'" + Visible(bytes.substr(0, kShown)) + "...' (" + std::to_string(bytes.size()) + " bytes)";
}

Entry Locate(const std::string& text, const BackgroundListEntry& entry, const Lines& lines)
{
    Entry l = LocateAt(text, static_cast<size_t>(entry.offName));
    l.entry = entry;
    l.line = lines.Line(l.name);
    return l;
}

CtrlZ FindCtrlZ(const std::string& text, const std::string& bytes)
{
    CtrlZ z;
    // the stream delivers less than the file holds only when a Ctrl-Z ended
    // it (or line ends were shortened, and then the file holds no Ctrl-Z)
    if (bytes.size() <= text.size()) return z;
    z.at = bytes.find('\x1A');
    if (z.at == std::string::npos) return z;
    z.fieldsAfter = SkipSpace(bytes, z.at + 1) < bytes.size();
    if (z.fieldsAfter) {
        const Lines byteLines(bytes);
        const int from = byteLines.Line(z.at);
        const int to = byteLines.Line(bytes.find_last_not_of(" \t\n\v\f\r"));
        z.lostLines = from == to ? " (line " + std::to_string(from) + ")"
                                 : " (lines " + std::to_string(from) + " to " + std::to_string(to) + ")";
    }
    return z;
}

void DescribeStop(const Reading& reading, const Lines& lines, const CtrlZ& ctrlZ, Report& report)
{
    const std::string& text = reading.text;
    const BackgroundListEnd& end = reading.end;
    // Where the entry that was dropped began: behind the last complete one.
    const size_t dropped = SkipSpace(text, report.entries.empty() ? 0 : report.entries.back().end);
    const size_t stopAt = end.offField < 0 ? text.size() : static_cast<size_t>(end.offField);
    Stop& stop = report.stop;
    stop.placed = true;
    stop.place = lines.At(stopAt);
    const std::string at = PlacePrefix(stop.place);
    // where a Ctrl-Z lies, counted in the file's own lines
    const auto placeCtrlZ = [&] {
        stop.reason = "ctrl-z";
        stop.place = Lines(reading.bytes).At(ctrlZ.at);
        return PlacePrefix(stop.place) + "a Ctrl-Z byte (0x1A) ";
    };
    switch (end.stop) {
    case BackgroundListStop::EndOfFile:
        stop.reason = "end-of-file";
        if (ctrlZ.at != std::string::npos) {
            const std::string z = placeCtrlZ();
            const std::string& bytes = reading.bytes;
            const bool cutsNumber = !report.entries.empty() && report.entries.back().end == text.size() &&
                                    ctrlZ.at + 1 < bytes.size() && !IsSpace(bytes[ctrlZ.at + 1]);
            if (cutsNumber) {
                const Entry& last = report.entries.back();
                stop.message = z + "cuts the entry " + Quoted(last.entry.strName) + ": its second number reads as " +
                               std::to_string(last.entry.nValue2) +
                               ", and the module reads nothing after the Ctrl-Z" + ctrlZ.lostLines;
                report.ignored = true;
            } else if (ctrlZ.fieldsAfter) {
                stop.message = z + "ends the file for the module here: the rest of the file is ignored" +
                               ctrlZ.lostLines;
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
        if (ctrlZ.at != std::string::npos) {
            stop.message = placeCtrlZ() + "cuts the entry " + Quoted(FieldAt(text, dropped)) + " where " +
                           FieldName(end.nField) + " is expected: the module reads nothing after it, so " +
                           (ctrlZ.fieldsAfter ? "the entry and the rest of the file" + ctrlZ.lostLines + " are ignored"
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
            const Entry l = LocateAt(text, dropped);
            stop.message = at + Quoted(TokenAround(text, stopAt)) + " reads as " +
                           text.substr(l.number1, stopAt - l.number1) + ", and reading stops at " + Quoted(field) +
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
}

Encoding CheckEncoding(const std::string& text)
{
    Encoding e;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        e.skip = 3;
        e.warning = "line 1: the file begins with a UTF-8 byte-order mark (EF BB BF), which the module takes as the "
                    "first bytes of the first name (" +
                    Quoted(FieldAt(text, 0)) + "): save the file without it";
    } else if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) {
        e.warning = "line 1: the file is UTF-16 text (it begins with " +
                    std::string(text[0] == '\xFF' ? "FF FE" : "FE FF") +
                    "): the module reads single bytes, so a zero byte stands beside every character: save it as "
                    "plain text, without a byte-order mark";
    }
    return e;
}

// The syntax of other .ini files, which the module does not know: named also
// when reading stops at the very line, since that is what the author needs to
// hear first.
std::vector<std::string> IniSyntaxWarnings(const std::string& text, const Lines& lines, size_t lineCount, size_t skip)
{
    std::vector<std::string> warnings;
    lineCount = std::min(lineCount, lines.Count());
    for (size_t line = 0; line < lineCount; ++line) {
        const size_t lineEnd = lines.End(line);
        const size_t first = SkipSpace(text, std::max(lines.Start(line), line == 0 ? skip : 0), lineEnd);
        if (first >= lineEnd) continue;
        const size_t firstEnd = FieldEnd(text, first);
        const size_t second = SkipSpace(text, firstEnd, lineEnd);
        // a comment may also follow an entry on its line
        size_t comment = first;
        while (comment < lineEnd && text[comment] != ';' && text[comment] != '#' &&
               text.compare(comment, 2, "//") != 0)
            comment = SkipSpace(text, FieldEnd(text, comment), lineEnd);
        const std::string at = LinePrefix(static_cast<int>(line + 1));
        if (comment < lineEnd)
            warnings.push_back(at + "'" + (text[comment] == '/' ? std::string("//") : text.substr(comment, 1)) +
                               "' starts no comment in this file: every field counts ('" +
                               Visible(LineText(text, lines, line, comment), true) + "')");
        else if (text[first] == '[')
            warnings.push_back(at + Quoted(FieldAt(text, first)) +
                               " heads no section in this file: every field counts");
        else if (std::find(text.begin() + first, text.begin() + firstEnd, '=') != text.begin() + firstEnd ||
                 (second < lineEnd && text[second] == '='))
            warnings.push_back(at + "'" + Visible(LineText(text, lines, line, first), true) +
                               "' sets no key in this file: every field counts, the '=' too");
    }
    return warnings;
}

std::vector<std::string> GluedNumberWarnings(const std::string& text, const Lines& lines,
                                             const std::vector<Entry>& entries)
{
    std::vector<std::string> warnings;
    for (const Entry& l : entries) {
        if (Glued(text, NumberEnd(text, l.number1)))
            warnings.push_back(LinePrefix(lines.Line(l.number1)) + Quoted(TokenAround(text, l.number1)) +
                               " reads as two numbers, " + std::to_string(l.entry.nValue1) + " and " +
                               std::to_string(l.entry.nValue2));
        if (Glued(text, l.end))
            warnings.push_back(LinePrefix(lines.Line(l.number2)) + Quoted(TokenAround(text, l.number2)) +
                               " reads as " + std::to_string(l.entry.nValue2) + ", and " +
                               Quoted(FieldAt(text, l.end)) + " is read as the next entry's name");
    }
    return warnings;
}

// Entries may run over several lines, and that is fine; but one that begins
// behind another on the same line and runs on into the next shifts every
// field after it.
Splits SplitEntries(const std::string& text, const Lines& lines, const std::vector<Entry>& entries, size_t dropped,
                    size_t stopAt, size_t skip)
{
    Splits splits;
    const size_t count = entries.size() + (dropped != std::string::npos ? 1 : 0);
    for (size_t i = 0; i < count; ++i) {
        const size_t name = i < entries.size() ? entries[i].name : dropped;
        const size_t last = i < entries.size() ? entries[i].number2 : stopAt;
        const int line = lines.Line(name);
        if (lines.Line(last) == line) continue;
        // the rest of a glued number has had its warning
        if (name > 0 && !IsSpace(text[name - 1])) continue;
        const size_t lineStart = lines.Start(line - 1), lineEnd = lines.End(line - 1);
        // the name begins its line when only white space (or, on the first
        // line, a byte-order mark) stands before it
        if (SkipSpace(text, lineStart, name) != name && (line != 1 || SkipSpace(text, skip, name) != name)) {
            size_t fields = 0;
            for (size_t p = SkipSpace(text, lineStart, lineEnd); p < lineEnd;
                 p = SkipSpace(text, FieldEnd(text, p), lineEnd))
                ++fields;
            splits.warnings.push_back("line " + std::to_string(line) + " has " + std::to_string(fields) +
                                      " fields: an entry is a name and two numbers, and entries run on across "
                                      "lines, so the fields after " +
                                      Quoted(FieldAt(text, name)) + " shift");
        } else if (i < entries.size() && splits.count++ == 0) {
            splits.firstLine = line;
        }
    }
    return splits;
}

Report Judge(const std::string& file, const Reading& reading)
{
    Report report;
    report.file = file;
    const std::string& text = reading.text;
    const Lines lines(text);
    report.entries.reserve(reading.entries.size());
    for (const BackgroundListEntry& e : reading.entries) report.entries.push_back(Locate(text, e, lines));

    DescribeStop(reading, lines, FindCtrlZ(text, reading.bytes), report);
    if (report.ignored) report.asMeant = false;

    // What the module accepts without a word but is probably a mistake, in the
    // lines it read: after a stop they mean nothing to it.
    const BackgroundListEnd& end = reading.end;
    const size_t stopAt = end.offField < 0 ? text.size() : static_cast<size_t>(end.offField);
    const size_t readLines =
        end.stop == BackgroundListStop::EndOfFile ? lines.Count() : static_cast<size_t>(lines.Line(stopAt));
    const Encoding encoding = CheckEncoding(text);
    if (!encoding.warning.empty()) report.warnings.push_back(encoding.warning);
    const auto append = [&report](const std::vector<std::string>& found) {
        report.warnings.insert(report.warnings.end(), found.begin(), found.end());
    };
    append(IniSyntaxWarnings(text, lines, readLines, encoding.skip));
    append(GluedNumberWarnings(text, lines, report.entries));
    // each of these means the file does not load as its author meant; a
    // shifted entry is said, and the stop it usually leads to decides
    if (!report.warnings.empty()) report.asMeant = false;
    const size_t dropped = end.stop != BackgroundListStop::EndOfFile && end.nField != 0
                               ? SkipSpace(text, report.entries.empty() ? 0 : report.entries.back().end)
                               : std::string::npos;
    const Splits splits = SplitEntries(text, lines, report.entries, dropped, stopAt, encoding.skip);
    append(splits.warnings);
    if (splits.count)
        report.notes.push_back(std::to_string(splits.count) + (splits.count == 1 ? " entry runs" : " entries run") +
                               " over several lines (the first at line " + std::to_string(splits.firstLine) +
                               "): the module reads fields, not lines, so that is fine");
    if (report.entries.empty() && end.stop == BackgroundListStop::EndOfFile && !report.ignored)
        report.notes.push_back("the file holds no entry: a background set loads no backgrounds from it");
    return report;
}

Report Unread(const std::string& file, const std::string& reason, const std::string& message)
{
    Report report;
    report.file = file;
    report.stop.reason = reason;
    report.stop.message = message;
    report.ignored = true;
    report.asMeant = false;
    return report;
}

}  // namespace moviehost::list
