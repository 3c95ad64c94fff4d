#include "ListCommand.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "BackgroundList.h"

namespace moviehost {

namespace {

struct Place {
    int line;
    int column;
};

// Line and column (both from 1) of an offset into the text as the module
// reads it.
class Lines {
public:
    explicit Lines(const std::string& text)
    {
        starts_.push_back(0);
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') starts_.push_back(i + 1);
    }
    Place At(std::streamoff offset) const
    {
        size_t line = 0;
        while (line + 1 < starts_.size() && starts_[line + 1] <= static_cast<size_t>(offset)) ++line;
        return {static_cast<int>(line + 1), static_cast<int>(offset - static_cast<std::streamoff>(starts_[line]) + 1)};
    }
    size_t Count() const { return starts_.size(); }
    size_t Start(size_t line) const { return starts_[line]; }

private:
    std::vector<size_t> starts_;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Bytes as they stand, with what a terminal would not show written as \xNN.
std::string Visible(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x21 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string FieldAt(const std::string& text, std::streamoff offset)
{
    size_t end = static_cast<size_t>(offset);
    while (end < text.size() && !IsSpace(text[end])) ++end;
    return text.substr(static_cast<size_t>(offset), end - static_cast<size_t>(offset));
}

const char* FieldName(int field) { return field == 0 ? "a name" : field == 1 ? "the first number" : "the second number"; }

bool LooksLikeSectionOrComment(const std::string& name)
{
    if (name.empty()) return false;
    return name[0] == '[' || name[0] == ';' || name[0] == '#' || name.compare(0, 2, "//") == 0;
}

}  // namespace

int ListBackgrounds(const std::string& path)
{
    std::printf("%s\n", path.c_str());

    // The text exactly as the module's text-mode stream delivers it (on
    // Windows line ends become '\n' and a Ctrl-Z ends the file), read with the
    // module's own reader, so that positions are offsets into that text.
    std::ifstream file(path);
    if (!file.is_open()) {
        std::printf("  cannot open the file: a background set loads no backgrounds from it\n");
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        std::printf("  cannot read the file: a background set loads no backgrounds from it\n");
        return 1;
    }
    std::ifstream raw(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());

    const Lines lines(text);
    std::istringstream in(text);
    std::vector<BackgroundListEntry> entries;
    const BackgroundListEnd end = ReadBackgroundList(in, [&](const BackgroundListEntry& e) { entries.push_back(e); });

    for (const BackgroundListEntry& e : entries)
        std::printf("  line %d: %s %d %d\n", lines.At(e.offName).line, Visible(e.strName).c_str(), e.nValue1, e.nValue2);

    const Place stop = lines.At(end.offField);
    bool ignored = true;
    switch (end.stop) {
    case BackgroundListStop::EndOfFile:
        ignored = false;
        break;
    case BackgroundListStop::MissingNumber:
        std::printf("  line %d, column %d: the file ends where %s is expected: the last entry is incomplete and "
                    "ignored\n",
                    stop.line, stop.column, FieldName(end.nField));
        break;
    case BackgroundListStop::NotANumber:
        std::printf("  line %d, column %d: '%s' where a number is expected: this entry and every one after it are "
                    "ignored\n",
                    stop.line, stop.column, Visible(FieldAt(text, end.offField)).c_str());
        break;
    case BackgroundListStop::OutOfRange:
        std::printf("  line %d, column %d: '%s' is outside the range of a number (-2147483648 to 2147483647): this "
                    "entry and every one after it are ignored\n",
                    stop.line, stop.column, Visible(FieldAt(text, end.offField)).c_str());
        break;
    case BackgroundListStop::ReadError:
        std::printf("  line %d, column %d: the file could not be read from here on: this entry and every one after "
                    "it are ignored\n",
                    stop.line, stop.column);
        break;
    }

    // What the module accepts without a word but is probably a mistake.
    if (!entries.empty() && entries[0].strName.compare(0, 3, "\xEF\xBB\xBF") == 0)
        std::printf("  warning: line 1: the file begins with a byte-order mark, which becomes part of the first name "
                    "(%s): save the file without it\n",
                    Visible(entries[0].strName).c_str());
    for (const BackgroundListEntry& e : entries)
        if (LooksLikeSectionOrComment(e.strName))
            std::printf("  warning: line %d: '%s' is read as a background's name: the file has no sections or "
                        "comments\n",
                        lines.At(e.offName).line, Visible(e.strName).c_str());
    // only the lines that were read: after a stop they mean nothing to the module
    const size_t lastLine = end.stop == BackgroundListStop::EndOfFile ? lines.Count() : static_cast<size_t>(stop.line);
    for (size_t line = 0; line < lastLine; ++line) {
        const size_t from = lines.Start(line);
        const size_t to = line + 1 < lines.Count() ? lines.Start(line + 1) : text.size();
        int fields = 0;
        for (size_t i = from; i < to; ++i)
            if (!IsSpace(text[i]) && (i == from || IsSpace(text[i - 1]))) ++fields;
        if (fields != 0 && fields != 3)
            std::printf("  warning: line %zu has %d field%s: an entry is a name and two numbers, and entries run on "
                        "across lines, so the fields after it shift\n",
                        line + 1, fields, fields == 1 ? "" : "s");
    }
    if (bytes.size() > text.size() && bytes.find('\x1A') != std::string::npos &&
        end.stop == BackgroundListStop::EndOfFile)
        std::printf("  warning: a Ctrl-Z byte (0x1A) ends the file early for the module on Windows: what follows it "
                    "is ignored\n");

    std::printf("  %zu background%s would be loaded%s\n", entries.size(), entries.size() == 1 ? "" : "s",
                ignored ? "; the rest of the file is ignored" : "");
    return ignored ? 1 : 0;
}

}  // namespace moviehost
