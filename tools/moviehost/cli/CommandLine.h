// A command line described as data: each command with its options, what
// each option takes, and the words of its help. The parser, the usage text,
// the arguments a parent gives its child and the wrapper's knowledge of
// which arguments are paths are all made from the same description, so that
// an option added in one place is known to all of them.
//
// Platform-free: it sees arguments as UTF-8 strings and writes nothing.
#pragma once

#include <string>
#include <vector>

namespace moviehost {

// What follows an option.
enum class ValueKind {
    kNone,  // a switch: --json
    kText,  // a word or a number, passed on as it is: --timeout 5
    kPath,  // a file or a folder: the Linux wrapper turns it into a Windows path
    kBase,  // a folder that the command's files are relative to (--game-dir):
            // a path itself, and the files go on relative to it
};

// Filled in by the parser; each command's options write into their own part.
struct CommandLineValues;

struct OptionSpec {
    const char* name;     // "--screenshot"
    ValueKind value;
    const char* metavar;  // "DIR" in the usage; "" for a switch
    // The usage's words, already broken into lines ('\n') of at most 60
    // characters; the maker indents them under the option.
    const char* help;
    // Takes the option (its value, "" for a switch); false with what is
    // wrong in `error`.
    bool (*take)(CommandLineValues& into, const std::string& value, std::string& error);
    bool required = false;  // the command does not run without it
    bool ends = false;      // the rest of the line is not read (--help, --version)
    const char* alias = nullptr;  // "-h"
    bool hidden = false;    // moviehost's own, for a parent's child: not in the help
};

struct CommandSpec {
    const char* name;      // "check"; the first command is the one run when no word is given
    const char* operands;  // the synopsis' operands: "FILE..." or "[FILE]"
    ValueKind operandKind;  // kPath: the operands are files
    size_t minOperands, maxOperands;
    const char* tooFew;    // what is said when fewer are given
    const char* tooMany;   // and when more
    void (*operand)(CommandLineValues& into, const std::string& value);
    std::vector<OptionSpec> options;
    const char* about;     // the help's paragraph, broken into lines like an option's
    bool hidden = false;   // moviehost's own (the child): not in the help nor in the wrapper's table
};

// What a parse came to.
enum class ParseResult {
    kRun,    // the values are set: run the command
    kEnded,  // an option that ends the line was taken (--help, --version): do what it says
    kError,  // a usage error, said in `error`: exit status 2
};

// Parses `args` (those after the command's word) for `command`. Options and
// operands mix in any order; "--" ends the options; "--opt=value" is read as
// "--opt value"; an option given again overrides the earlier one, except
// those whose take() gathers. `commands` is every command, so that an option
// of another command is named as such.
ParseResult ParseCommand(const std::vector<CommandSpec>& commands, const CommandSpec& command,
                         const std::vector<std::string>& args, CommandLineValues& into, std::string& error);

// The synopsis of a command: `head` ("usage: moviehost check"), then its
// options and operands, "[--json] ... [--] FILE...", broken at `width`
// columns, the lines after the first indented under the options.
std::string Synopsis(const std::string& head, const CommandSpec& command, size_t width = 80);

// The options of a command as the help lists them: a line a name and value,
// the words beside and under it from kHelpColumn on; those of `skip` left out.
constexpr size_t kHelpColumn = 17;
std::string OptionList(const CommandSpec& command, const std::vector<std::string>& skip = {});

// What the Linux wrapper needs to know: a line an argument kind, "COMMAND
// OPTION KIND" (KIND one of switch, text, path, base) and "COMMAND operands
// KIND", for every command that is not hidden, the first one first.
std::string ArgumentTable(const std::vector<CommandSpec>& commands);

// The text of a ValueKind in that table.
const char* ValueKindName(ValueKind kind);

}  // namespace moviehost
