#include "Quote.h"

namespace moviehost {

namespace {

// A word both shells read as it is: characters that mean nothing to either,
// starting with a letter, or with - or + and a letter (an option). A word
// that starts with a digit or a dot may be a number to PowerShell, which
// passes on its own spelling of it, so it is quoted.
bool Letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool Bare(const std::string& arg)
{
    if (arg.empty()) return false;
    if (!Letter(arg[0]) && !((arg[0] == '-' || arg[0] == '+') && arg.size() > 1 && Letter(arg[1]))) return false;
    for (unsigned char c : arg) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '.' || c == '/' || c == ':' || c == '+' || c == '-';
        if (!plain) return false;
    }
    return true;
}

template <typename Quoted>
std::string Joined(const std::vector<std::string>& args, Quoted quoted)
{
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) out += (i ? " " : "") + quoted(args[i]);
    return out;
}

}  // namespace

std::string ShQuoted(const std::string& arg)
{
    if (Bare(arg)) return arg;
    std::string out = "'";
    out.reserve(arg.size() + 2);
    for (char c : arg) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string ShCommand(const std::vector<std::string>& args) { return Joined(args, ShQuoted); }

size_t PowerShellQuoteAt(const std::string& text, size_t at)
{
    if (at >= text.size()) return 0;
    if (text[at] == '\'') return 1;
    // U+2018..U+201B are E2 80 98..9B in UTF-8
    if (at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xE2 &&
        static_cast<unsigned char>(text[at + 1]) == 0x80 && static_cast<unsigned char>(text[at + 2]) >= 0x98 &&
        static_cast<unsigned char>(text[at + 2]) <= 0x9B)
        return 3;
    return 0;
}

std::string PowerShellQuoted(const std::string& arg)
{
    if (Bare(arg)) return arg;
    std::string out = "'";
    out.reserve(arg.size() + 2);
    for (size_t i = 0; i < arg.size();) {
        const size_t quote = PowerShellQuoteAt(arg, i);
        if (quote) {
            // doubled, the same character twice: PowerShell keeps the second
            out += arg.substr(i, quote) + arg.substr(i, quote);
            i += quote;
        } else {
            out += arg[i++];
        }
    }
    return out + "'";
}

std::string PowerShellCommand(const std::vector<std::string>& args)
{
    const std::string line = Joined(args, PowerShellQuoted);
    return !args.empty() && !Bare(args[0]) ? "& " + line : line;
}

}  // namespace moviehost
