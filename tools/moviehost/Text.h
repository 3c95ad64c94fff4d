// Text as moviehost keeps it: UTF-8 inside, whatever the console or the pipe
// needs outside, and the narrow ANSI form the module is given.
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
void Out(const std::string& text);
void Err(const std::string& text);
bool OutIsConsole();
bool ErrIsConsole();

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Seconds(double s);                  // "2.25 s"
std::string JsonString(const std::string& utf8);  // quoted and escaped

}  // namespace moviehost
