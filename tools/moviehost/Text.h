// Text as moviehost keeps it: UTF-8 inside, whatever the console or the pipe
// needs outside, and the narrow ANSI form the module is given. Formatting and
// the UTF-8 repairs build everywhere (Text.cpp); the console, the command line
// and the code page are the platform's (TextWindows.cpp).
#pragma once

#include <string>
#include <vector>

namespace moviehost {

std::string Utf8(const std::wstring& wide);
std::wstring Wide(const std::string& utf8);

// The command line as the person typed it, in UTF-8: main's narrow argv has
// already lost every character outside the ANSI code page.
std::vector<std::string> CommandLineArguments();

// A path as a game passes it to the module: in the ANSI code page.
struct AnsiPath {
    std::string ansi;               // what the module is given
    std::vector<std::string> lost;  // characters the code page cannot hold, UTF-8, each once
    unsigned codePage = 0;
    std::string codePageName;       // "1252  (ANSI - Latin I)" as the platform names it
    size_t wideLength = 0;          // characters the module's conversion turns it back into
};
AnsiPath ToAnsiPath(const std::string& utf8);

// Writes UTF-8 text to standard output or standard error: through the console's
// wide calls when the stream is a console, as UTF-8 bytes when it is a file or
// a pipe (what a Linux terminal, a pipe into grep and a log file all read).
// Writes `bytes` to the file at `path`, replacing it; false with the reason in
// `error` when it cannot.
bool WriteUtf8File(const std::wstring& path, const std::string& bytes, std::string& error);

void Out(const std::string& text);
void Err(const std::string& text);
bool OutIsConsole();
bool ErrIsConsole();

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Seconds(double s);                  // "2.25 s"

// Text made safe to put into UTF-8 output: every byte of an invalid sequence
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF) becomes
// `replacement`, U+FFFD unless said.
std::string ValidUtf8(const std::string& text, const char* replacement = "\xEF\xBF\xBD");
// Bytes that may be any text at all as UTF-8 with nothing lost: valid UTF-8 as
// it stands, every other byte as the character of its number (as in Latin-1).
std::string Utf8FromBytes(const std::string& bytes);

// At most `maxChars` characters of `text`, cut at characters, with its start
// and its end kept around "...": a path's end names the file.
std::string Excerpt(const std::string& text, size_t maxChars);

}  // namespace moviehost
