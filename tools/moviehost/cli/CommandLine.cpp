/*
 * Reads an argument list against a description of commands and options, and makes usage text and a
 * plain argument table from the same description. ParseCommand looks each option up in the
 * command, hands its value to that option's take() and hands each operand to the command's
 * operand(); those callbacks fill the CommandLineValues, which this code passes on without looking
 * inside. What can be judged only from the whole line, required options and the number of
 * operands, is checked after the last argument. The text makers only read the description and
 * return strings.
 */
#include "cli/CommandLine.h"

#include <algorithm>

namespace moviehost {

namespace {

// Names match whole, without abbreviations: --time does not find --timeout. The result points into
// command.options, so it lasts only while that vector is unchanged.
const OptionSpec* FindOption(const CommandSpec& command, const std::string& name)
{
    for (const OptionSpec& option : command.options)
        if (name == option.name || (option.alias && name == option.alias)) return &option;
    return nullptr;
}

std::string Quoted(const char* name) { return std::string("'moviehost ") + name + "'"; }

// The commands, other than this one, that know the option, as the error names them.
std::string OwnersOf(const std::vector<CommandSpec>& commands, const CommandSpec& command, const std::string& name)
{
    std::vector<std::string> owners;
    for (const CommandSpec& other : commands) {
        // Hidden commands and hidden options are passed over, so the error sends a person only to
        // what the help also lists.
        if (&other == &command || other.hidden) continue;
        const OptionSpec* option = FindOption(other, name);
        if (option && !option->hidden) owners.push_back(Quoted(other.name));
    }
    std::string text;
    // Two owners read "a and b", three read "a, b and c".
    for (size_t k = 0; k < owners.size(); ++k)
        text += (k == 0 ? "" : k + 1 == owners.size() ? " and " : ", ") + owners[k];
    return text;
}

std::string Shown(const OptionSpec& option)
{
    std::string shown = option.name;
    if (option.value != ValueKind::kNone) shown += std::string(" ") + option.metavar;
    return shown;
}

// `text`'s lines, the first after `first`, the others after `indent`.
std::string Indented(const std::string& text, const std::string& first, const std::string& indent)
{
    std::string out;
    size_t start = 0;
    // The <= gives an empty text one line too, so an option without words still shows its name.
    // For "a\nb", of size 3, start goes 0, 2, 4 and the loop ends.
    for (bool firstLine = true; start <= text.size(); firstLine = false) {
        const size_t end = std::min(text.find('\n', start), text.size());
        out += (firstLine ? first : indent) + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

}  // namespace

// The callbacks run while the line is being read, so after kError `into` may already hold the
// values that came before the mistake.
ParseResult ParseCommand(const std::vector<CommandSpec>& commands, const CommandSpec& command,
                         const std::vector<std::string>& args, CommandLineValues& into, std::string& error)
{
    std::vector<const OptionSpec*> given;
    size_t operands = 0;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // This comes first, even after "--", so arg[0] below is a real character and operand()
        // never gets an empty name.
        if (arg.empty()) {
            error = "an empty argument is neither an option nor a file";
            return ParseResult::kError;
        }
        // A lone "-" counts as an operand, and so does a second "--" once the first has ended the
        // options.
        if (optionsEnded || arg[0] != '-' || arg == "-") {
            command.operand(into, arg);
            ++operands;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // --opt=value is --opt value; a single dash never carries a value
        const size_t equals = arg.compare(0, 2, "--") == 0 ? arg.find('=') : std::string::npos;
        // For "--timeout=5" equals is 9 and the name is "--timeout"; without a "=" it is npos and
        // substr takes the whole argument.
        const std::string name = arg.substr(0, equals);
        const OptionSpec* option = FindOption(command, name);
        if (!option) {
            const std::string owners = OwnersOf(commands, command, name);
            error = owners.empty() ? "unknown option of " + std::string(command.name) + ": " + name +
                                         "; put -- before file names that begin with -"
                                   : name + " belongs to " + owners;
            return ParseResult::kError;
        }
        std::string value;
        if (option->value == ValueKind::kNone) {
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return ParseResult::kError;
            }
        } else {
            // the next argument is the value, whatever it looks like, as
            // getopt reads it
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (i + 1 < args.size())
                value = args[++i];
            // "--opt=", an empty part after the "=", and an option standing last on the line both
            // end here.
            if (value.empty()) {
                error = name + " needs a value: " + Shown(*option);
                return ParseResult::kError;
            }
        }
        if (!option->take(into, value, error)) return ParseResult::kError;
        // Leaving here skips the checks after the loop, so report --help works without --out and
        // without a file.
        if (option->ends) return ParseResult::kEnded;
        given.push_back(option);
    }
    for (const OptionSpec& option : command.options) {
        // `given` holds addresses within command.options, so an option counts as given whether its
        // name or its alias was typed.
        if (option.required && std::find(given.begin(), given.end(), &option) == given.end()) {
            error = Shown(option) + " is needed";
            return ParseResult::kError;
        }
    }
    if (operands < command.minOperands) {
        error = command.tooFew;
        return ParseResult::kError;
    }
    if (operands > command.maxOperands) {
        error = command.tooMany;
        return ParseResult::kError;
    }
    return ParseResult::kRun;
}

std::string Synopsis(const std::string& head, const CommandSpec& command, size_t width)
{
    std::vector<std::string> words;
    for (const OptionSpec& option : command.options) {
        if (option.hidden || option.ends) continue;  // --help and --version have lines of their own
        words.push_back(option.required ? Shown(option) : "[" + Shown(option) + "]");
    }
    words.push_back("[--]");
    words.push_back(command.operands);
    // One wider than the head, so that continued lines start exactly under the first option.
    const std::string indent(head.size() + 1, ' ');
    std::string out = head, line = head;
    for (const std::string& word : words) {
        // A word that ends exactly at `width` still fits. The first word stays beside the head
        // however long it is.
        if (line.size() + 1 + word.size() > width && line != head && line.size() > indent.size()) {
            out += "\n" + indent + word;
            line = indent + word;
        } else {
            out += " " + word;
            line += " " + word;
        }
    }
    return out + "\n";
}

std::string OptionList(const CommandSpec& command, const std::vector<std::string>& skip)
{
    const size_t column = kHelpColumn;
    std::string out;
    for (const OptionSpec& option : command.options) {
        if (option.hidden || std::find(skip.begin(), skip.end(), option.name) != skip.end()) continue;
        // With the column at 17, "  --game-dir DIR" has 16 characters and keeps its words beside
        // it; "  --screenshot DIR" has 18 and stands on a line alone.
        std::string first = "  " + Shown(option) + (option.alias ? std::string(", ") + option.alias : "");
        // a name too long for the column has its words on the lines under it
        if (first.size() + 1 > column) {
            out += first + "\n";
            first.clear();
        }
        // Pads a short name, or makes a blank margin after the clear() above, so the words start
        // at the same column either way.
        first.resize(column, ' ');
        out += Indented(option.help, first, std::string(column, ' '));
    }
    return out;
}

const char* ValueKindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::kNone: return "switch";
    case ValueKind::kText: return "text";
    case ValueKind::kPath: return "path";
    case ValueKind::kBase: return "base";
    }
    // Reached only by a value that is none of the enumerators. Without a default case, compilers
    // that check enum switches can report a kind that was forgotten.
    return "text";
}

std::string ArgumentTable(const std::vector<CommandSpec>& commands)
{
    std::string out;
    for (const CommandSpec& command : commands) {
        if (command.hidden) continue;
        for (const OptionSpec& option : command.options) {
            if (option.hidden) continue;
            out += std::string(command.name) + " " + option.name + " " + ValueKindName(option.value) + "\n";
            // The alias has its own line, so a reader of the table can look up -h directly.
            if (option.alias)
                out += std::string(command.name) + " " + option.alias + " " + ValueKindName(option.value) + "\n";
        }
        out += std::string(command.name) + " operands " + ValueKindName(command.operandKind) + "\n";
    }
    return out;
}

}  // namespace moviehost
