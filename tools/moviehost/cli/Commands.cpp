/*
 * Holds moviehost's commands and options as one table and answers command lines from it. The parse
 * functions start from a fresh CommandLineValues, let ParseCommand fill it through the lambdas
 * stored with the options, and copy out the part their caller wants. The help and the wrapper's
 * table walk the same table, so an option that is not hidden reaches them once it is in a
 * command's list. ChildArguments writes what ParseChild reads, and the two are kept in step by
 * hand. The table is built on the first call of Commands() and does not change afterwards, which
 * lets entries be recognised by their address.
 */
#include "cli/Commands.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Batch.h"
#include "Text.h"

namespace moviehost {

namespace {

// ---- What the options' values may be ----

bool TakeSeconds(const std::string& name, const std::string& value, double& seconds, std::string& error)
{
    // strtod sets this to the first character it did not use. The value is good only if that is
    // the closing zero: "5s" stops at the s and is refused, "2.5" and "1e3" pass.
    char* end = nullptr;
    const double s = std::strtod(value.c_str(), &end);
    // Written as !(s > 0) so that NaN, for which every comparison is false, is refused along with
    // zero and negative numbers. Infinity falls to the upper limit; 1e9 itself still passes.
    if (!end || *end || !(s > 0) || s > 1e9) {
        error = name + " needs a number of seconds, not '" + value + "'";
        return false;
    }
    // Set only on success, so a refused value leaves the earlier one, or the 0 that means no limit
    // was given.
    seconds = s;
    return true;
}

// A whole number from 1 up, in decimal.
bool TakeWhole(const std::string& name, const std::string& value, int& n, std::string& error)
{
    // Nine digits make at most 999999999, which fits a 32-bit int, so atoi cannot overflow. The
    // digits-only test also refuses signs and spaces; "007" is 7, while "0" and "000" fail the
    // last test.
    if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos ||
        std::atoi(value.c_str()) < 1) {
        error = name + " needs a whole number from 1, not '" + value + "'";
        return false;
    }
    n = std::atoi(value.c_str());
    return true;
}

// "X,Y": a window's place on the desktop, which may lie left of or above its origin.
bool TakePoint(const std::string& name, const std::string& value, int& x, int& y, std::string& error)
{
    // `used` gets the number of characters read through %n, which sscanf does not count in its
    // result; that is why two matches are expected and not three.
    int a = 0, b = 0, used = 0;
    // Comparing `used` with the size refuses anything left over: "10,20x" reads two numbers but
    // uses 5 of 6 characters. "-8,0" passes.
    if (std::sscanf(value.c_str(), "%d,%d%n", &a, &b, &used) != 2 || static_cast<size_t>(used) != value.size()) {
        error = name + " needs a place X,Y, not '" + value + "'";
        return false;
    }
    x = a;
    y = b;
    return true;
}

// ---- The options, each once; a command lists those it takes ----

using Values = CommandLineValues;

// Makes a lambda without captures, which converts to the plain function pointer that take is. The
// body is pasted in as a statement: an assignment goes on to the closing return true, while a body
// that can fail does its own return. A comma in the body must stand inside parentheses, or the
// preprocessor splits it into two arguments.
#define TAKE(body) [](Values& v, const std::string& value, std::string& error) -> bool { \
    (void)v; (void)value; (void)error; body; return true; }

// The values after the lambda go by position: required, ends, alias, hidden. The true here is
// `ends`, which makes --help stop the parse before required options and operands are checked.
const OptionSpec kHelp = {"--help", ValueKind::kNone, "", "prints this help", TAKE(v.help = true), false, true, "-h"};
const OptionSpec kVersion = {"--version", ValueKind::kNone, "", "prints moviehost's version",
                             TAKE(v.version = true), false, true};
// For the Linux wrapper, which asks the program which arguments are paths.
const OptionSpec kArgumentTable = {"--argument-table", ValueKind::kNone, "", "",
                                   TAKE(v.argumentTable = true), false, true, nullptr, true};
// play and check both list this one, and both write into v.check, the part they share.
const OptionSpec kTimeout = {"--timeout", ValueKind::kText, "S", "waits at most S seconds for a movie's end",
                             [](Values& v, const std::string& value, std::string& error) {
                                 return TakeSeconds("--timeout", value, v.check.timeout, error);
                             }};

// play and check give --screenshot different meanings, a file here and a folder below, yet both
// store it in v.check.screenshot. Whoever reads that field has to look at CheckOptions::check to
// know which it is.
const OptionSpec kPlayScreenshot = {"--screenshot", ValueKind::kPath, "FILE.png",
                                    "a PNG contact sheet of the movie: frames over its\n"
                                    "length, each with its time, the 800x600 rectangle\n"
                                    "outlined",
                                    TAKE(v.check.screenshot = value)};

const OptionSpec kCheckScreenshot = {"--screenshot", ValueKind::kPath, "DIR",
                                     "a folder for one contact sheet a file",
                                     TAKE(v.check.screenshot = value)};
const OptionSpec kReport = {"--report", ValueKind::kPath, "DIR",
                            "writes DIR\\index.html, a row and a contact sheet a file,\n"
                            "for a browser",
                            TAKE(v.check.report = value)};
const OptionSpec kJson = {"--json", ValueKind::kNone, "", "one JSON object a file, a line each, on standard output",
                          TAKE(v.check.json = true)};
const OptionSpec kQuick = {"--quick", ValueKind::kNone, "",
                           "judges from the graph and the first frames, without\n"
                           "playing to the end (the end check is left out)",
                           TAKE(v.check.quick = true)};
// The only option of kind kBase: the wrapper's table says "check --game-dir base", which tells it
// that the operands are relative to this folder.
const OptionSpec kGameDir = {"--game-dir", ValueKind::kBase, "DIR",
                             "the files are relative to DIR, as the game passes them;\n"
                             "the path checks apply to those relative paths",
                             TAKE(v.check.gameDir = value)};
// The 64 in these words is plain text, while the refusal below prints kJobsMax, so a change of
// that limit has to be made here as well.
const OptionSpec kJobs = {"--jobs", ValueKind::kText, "N",
                          "N files at once (1 to 64, default 1), each in a player\n"
                          "and a window of its own, side by side from the desktop's\n"
                          "top left corner, none over another. A desktop too small\n"
                          "for N windows gets as many as it holds, and the check\n"
                          "says so: the verdicts do not depend on N, only the time\n"
                          "taken does. Output comes in the order of the files,\n"
                          "whatever order they finish in. --jobs auto: as many as\n"
                          "the machine's free cores hold (a player takes about\n"
                          "1.5 while it plays); a file the machine did not keep\n"
                          "up with beside others makes the check say so and run\n"
                          "fewer for the rest. The check reads each\n"
                          "window's picture off the screen: while it runs keep\n"
                          "every other window off those windows, do not move or\n"
                          "minimise them, and let nothing come on top of them\n"
                          "(notifications, a screen saver, the lock screen)",
                          [](Values& v, const std::string& value, std::string& error) {
                              if (ParseJobs(value, v.check.jobs)) return true;
                              // Only the fixed words and the limit go through Format; the typed
                              // value is joined on afterwards, so a % in it is never read as a
                              // format.
                              error = Format("--jobs needs a whole number of files at once, from 1 to %d, or "
                                             "auto, not '",
                                             kJobsMax) + value + "'";
                              return false;
                          }};
const OptionSpec kCheckJunit = {"--junit", ValueKind::kPath, "FILE", "JUnit XML, a test case a file",
                                TAKE(v.check.junit = value)};
const OptionSpec kCheckCsv = {"--csv", ValueKind::kPath, "FILE", "CSV, a row a file", TAKE(v.check.csv = value)};

// The same name as check's --json but a different spec, since it sets v.list. Listing kJson under
// list instead would set a flag that ParseList does not copy out.
const OptionSpec kListJson = {"--json", ValueKind::kNone, "", "the same as one JSON object", TAKE(v.list.json = true)};

// The final true is `required`: without it the parse ends with "--out DIR is needed".
const OptionSpec kOut = {"--out", ValueKind::kPath, "DIR", "the report's folder: DIR\\index.html and the sheets",
                         TAKE(v.report.out = value), true};
// Apart from check's --junit for the same reason as the two --json options: this one writes into
// v.report.
const OptionSpec kReportJunit = {"--junit", ValueKind::kPath, "FILE", "JUnit XML, a test case a file",
                                 TAKE(v.report.junit = value)};
const OptionSpec kReportCsv = {"--csv", ValueKind::kPath, "FILE", "CSV, a row a file", TAKE(v.report.csv = value)};
// Adds to a list where the other path options of report replace their value, so each folder given
// is kept, in the order of the line.
const OptionSpec kContactSheets = {"--contact-sheets", ValueKind::kPath, "FOLDER",
                                   "also looks for the sheets in FOLDER, by their own\n"
                                   "names (may be given more than once)",
                                   TAKE(v.report.sheets.push_back(value))};

// An option of the child: hidden, and without help words because no help lists it. The "V" shows
// only in an error about a missing value, as in "--index needs a value: --index V"; a switch does
// not show it.
#define CHILD(name, kind, body) OptionSpec{name, kind, "V", "", TAKE(body), false, false, nullptr, true}

// ---- The commands ----

std::vector<CommandSpec> MakeCommands()
{
    // The order is part of the behaviour. The first entry is the one CommandNamed falls back to
    // and the one the synopsis writes as "[play]", and the help follows the order of the rest.
    std::vector<CommandSpec> commands;
    // With a minimum of 0 the message for too few operands can never be used, so it is empty.
    commands.push_back({"play", "[FILE]", ValueKind::kPath, 0, 1, "",
                        "give one movie to play, or use 'moviehost check FILE...'",
                        [](Values& v, const std::string& file) { v.check.files.push_back(file); },
                        {kPlayScreenshot, kTimeout, kVersion, kHelp, kArgumentTable},
                        "play (the same as no command) checks one movie so, in the window for the\n"
                        "person watching; without FILE it plays the sample movie made by the build."});
    // SIZE_MAX means no upper limit: no count can exceed it, so the message for too many stays
    // empty.
    commands.push_back({"check", "FILE...", ValueKind::kPath, 1, SIZE_MAX, "check needs at least one movie file", "",
                        [](Values& v, const std::string& file) { v.check.files.push_back(file); },
                        {kCheckScreenshot, kReport, kJson, kQuick, kGameDir, kTimeout, kJobs, kCheckJunit,
                         kCheckCsv, kVersion, kHelp},
                        "check checks each file so and says what it found of each, in the order\n"
                        "given, then how many play; patterns the shell has not expanded (movies\\*.avi)\n"
                        "are expanded in name order."});
    // Has no --version of its own, so "list --version" is answered with the commands that do:
    // 'moviehost play' and 'moviehost check'.
    commands.push_back({"list", "[FILE]", ValueKind::kPath, 0, 1, "", "list takes one file at most",
                        [](Values& v, const std::string& file) { v.list.files.push_back(file); },
                        {kListJson, kHelp},
                        "list reads a background list file (by default client_config\\permovie.ini of the\n"
                        "current folder) with the module's own reading code and prints the entries a\n"
                        "background set would load, with their line numbers, where and why reading stops,\n"
                        "and what is probably a mistake. Its exit status is 1 when the file would not\n"
                        "load as written."});
    // Both --out and at least one file are needed. ParseCommand looks for the option first, so a
    // bare "report" is told about --out.
    commands.push_back({"report", "FILE.jsonl...", ValueKind::kPath, 1, SIZE_MAX, "give at least one JSON-lines file",
                        "", [](Values& v, const std::string& file) { v.report.files.push_back(file); },
                        {kOut, kContactSheets, kReportJunit, kReportCsv, kHelp},
                        "report builds one report, DIR\\index.html and the contact sheets beside it, from\n"
                        "the JSON lines of several 'moviehost check --json' runs (a CI matrix, several\n"
                        "machines). A file checked in more than one run keeps its later line (the\n"
                        "later FILE.jsonl, the later line), and the report says so. A contact sheet is\n"
                        "taken by its own name from beside its JSON file, or else from a FOLDER given\n"
                        "with --contact-sheets, and only when it is a PNG: the path a line names is not\n"
                        "followed, and the page says which sheets it did not take. Lines that are not\n"
                        "a file's JSON object, or whose figures no check can have measured, are counted\n"
                        "and named, and the rest is read. Its exit status is 1 when a file does not\n"
                        "play, a line could not be read or none was, 4 when the rest play and a file\n"
                        "was not judged, 2 also for a report that cannot be written."});
    // A parent's child: one file, or the platform's own check, and its answer.
    CommandSpec child = {"check --child", "FILE", ValueKind::kPath, 0, 1, "",
                         "check --child checks one file",
                         [](Values& v, const std::string& file) { v.child.file = file; },
                         {CHILD("--wait", ValueKind::kNone, v.child.wait = true),
                          CHILD("--self-check", ValueKind::kNone, v.child.selfCheck = true),
                          CHILD("--quick", ValueKind::kNone, v.child.quick = true),
                          CHILD("--index", ValueKind::kText, return TakeWhole("--index", value, v.child.index, error)),
                          CHILD("--count", ValueKind::kText, return TakeWhole("--count", value, v.child.count, error)),
                          CHILD("--timeout", ValueKind::kText,
                                return TakeSeconds("--timeout", value, v.child.timeout, error)),
                          CHILD("--sheet", ValueKind::kPath, v.child.sheets.push_back(value)),
                          CHILD("--report-sheet", ValueKind::kPath, v.child.reportSheet = value),
                          CHILD("--folder", ValueKind::kPath, v.child.folder = value),
                          CHILD("--at", ValueKind::kText,
                                return TakePoint("--at", value, v.child.x, v.child.y, error))},
                         "", true};
    // The name holds a space and is looked up whole, by ParseChild. The minimum of operands is 0
    // because --self-check runs without a file; ParseChild asks for the file in the other cases.
    commands.push_back(child);
    return commands;
}

const char kAbout[] =
    "Plays movie files through Movie.dll exactly as a game host does (GetcMovieView,\n"
    "Create, SetMovie, Play, Draw on each paint request, IsPlaying polled, Stop) in a\n"
    "1024x768 window, and says of each: \"plays\", \"partial\" (it plays, but a player\n"
    "would see a fault: part of the 800x600 rectangle without picture, the video in\n"
    "another window, an end well before the length, a sound stream that cannot be\n"
    "decoded) or \"does not play\", with the reasons.\n\n";

// Spaced by hand so that the words start at column 17, where OptionList puts those of the other
// options. A change of kHelpColumn has to be followed here and in Usage.
const char kEndOfOptions[] =
    "  --             ends the options: every argument after it is a file, even\n"
    "                 one that begins with -; --opt=value is --opt value\n";

const char kExitStatus[] =
    "The exit status is 1 when a file would not play or entries would be ignored,\n"
    "4 when every other file plays and a file was not judged (the machine that\n"
    "checked it did not keep up: check it again), 2 for a usage error.\n";

// "usage: moviehost [play] ...", then a line a command under it.
std::string Synopses(const std::vector<const CommandSpec*>& shown)
{
    std::string out;
    for (size_t k = 0; k < shown.size(); ++k) {
        // The brackets say that the word may be left out, which is true only of the table's first
        // command. The test is by address, so `shown` must point into Commands() and not at
        // copies. For list alone, k is also 0 but the word stays "list".
        const std::string word = k == 0 && shown[k] == &Commands()[0] ? "[play]" : shown[k]->name;
        // The seven spaces are as wide as "usage: ", so the program's name stands in one column on
        // all the lines.
        out += Synopsis((k == 0 ? "usage: moviehost " : "       moviehost ") + word, *shown[k]);
    }
    return out;
}

// Where a usage error says the help is.
std::string ErrorText(const std::string& command, const std::string& error)
{
    // These two share the full help, so the error points at moviehost --help; list and report have
    // a help text of their own.
    if (command == "play" || command == "check")
        return "moviehost: " + error + "\nmoviehost --help lists the commands and options\n";
    return "moviehost: " + error + "\nmoviehost " + command + " --help says how to use it\n";
}

// Turns the outcome of ParseCommand into what the caller has to do. `message` is written for
// kError and kShow only; for kRun and kVersion it keeps what the caller had in it.
Parsed Parse(const std::string& name, const std::vector<std::string>& args, Values& values, std::string& message)
{
    std::string error;
    const ParseResult result = ParseCommand(Commands(), CommandNamed(name), args, values, error);
    if (result == ParseResult::kError) {
        message = ErrorText(name, error);
        return Parsed::kError;
    }
    if (result == ParseResult::kRun) return Parsed::kRun;
    // What is left is kEnded. The parse stops at the first option that ends the line, so with
    // fresh values just one of version, argumentTable and help is set, and whatever is neither of
    // the first two is help.
    if (values.version) return Parsed::kVersion;
    message = values.argumentTable ? WrapperTable() : name == "play" || name == "check" ? Usage() : CommandUsage(name);
    return Parsed::kShow;
}

}  // namespace

const std::vector<CommandSpec>& Commands()
{
    // Built once, on first use, and const from then on. Pointers to its entries therefore stay
    // valid until the program ends, which Synopses, CommandUsage and ParseCommand rely on.
    static const std::vector<CommandSpec> commands = MakeCommands();
    return commands;
}

// An unknown name gives the first command, play, and no error. A caller that must tell the two
// apart has to compare the name itself.
const CommandSpec& CommandNamed(const std::string& name)
{
    for (const CommandSpec& command : Commands())
        if (name == command.name) return command;
    return Commands()[0];
}

Parsed ParsePlayOrCheck(const std::vector<std::string>& args, CheckOptions& options, std::string& message)
{
    // Only the very first argument can be the command's word. "check a.avi" checks a.avi, "a.avi"
    // alone plays it, and "play check" plays a file called check.
    const bool check = !args.empty() && args[0] == "check";
    const bool word = check || (!args.empty() && args[0] == "play");
    Values values;
    const Parsed parsed =
        Parse(check ? "check" : "play", std::vector<std::string>(args.begin() + (word ? 1 : 0), args.end()), values,
              message);
    // Copied whatever the outcome, so after an error the caller's options hold what was read up to
    // it, and their former contents are gone.
    options = values.check;
    // Set after the copy, which would overwrite it: no option sets this flag, so
    // values.check.check is still false.
    options.check = check;
    return parsed;
}

Parsed ParseList(const std::vector<std::string>& args, ListOptions& options, std::string& message)
{
    Values values;
    const Parsed parsed = Parse("list", args, values, message);
    // Replaces all of `options`, also when the parse failed; the result has to be looked at before
    // they are used.
    options = values.list;
    return parsed;
}

Parsed ParseReport(const std::vector<std::string>& args, ReportOptions& options, std::string& message)
{
    Values values;
    const Parsed parsed = Parse("report", args, values, message);
    options = values.report;
    return parsed;
}

// Takes the arguments after "check --child"; those two words would not be understood here. The
// error is the bare reason, without the program's name or the pointer to the help that Parse adds.
bool ParseChild(const std::vector<std::string>& args, ChildOptions& options, std::string& error)
{
    Values values;
    const ParseResult result = ParseCommand(Commands(), CommandNamed("check --child"), args, values, error);
    options = values.child;
    if (result != ParseResult::kRun) return false;
    // ParseCommand refuses empty arguments, so an empty file name here can only mean that none was
    // given. A self-check is the one case that needs none.
    if (!options.selfCheck && options.file.empty()) {
        error = "check --child is moviehost's own: it needs -- FILE";
        return false;
    }
    return true;
}

// Each field is written in the form its option in the child's table reads back, so a new child
// option needs a CHILD entry, a field and a line here. The first two words choose the command and
// have to be dropped before ParseChild.
std::vector<std::string> ChildArguments(const ChildOptions& options)
{
    std::vector<std::string> args = {"check", "--child"};
    if (options.selfCheck) args.push_back("--self-check");
    if (options.wait) args.push_back("--wait");
    // Sent every time. The child accepts only numbers from 1 up, which the defaults of 1 satisfy.
    args.insert(args.end(), {"--index", Format("%d", options.index), "--count", Format("%d", options.count)});
    if (options.quick) args.push_back("--quick");
    // Zero means no limit was set and is left out, because TakeSeconds refuses it. The rest goes
    // to the millisecond: 2.5 is sent as "2.500".
    if (options.timeout > 0) args.insert(args.end(), {"--timeout", Format("%.3f", options.timeout)});
    for (const std::string& sheet : options.sheets) args.insert(args.end(), {"--sheet", sheet});
    if (!options.reportSheet.empty()) args.insert(args.end(), {"--report-sheet", options.reportSheet});
    // The folder the files are relative to, as an argument: a process cannot
    // start in a folder whose path is longer than MAX_PATH, as a game's may be.
    if (!options.folder.empty()) args.insert(args.end(), {"--folder", options.folder});
    // A place left of the origin, such as "-8,0", begins with a dash but is still read as the
    // value, since the parser takes the argument after --at as it is.
    args.insert(args.end(), {"--at", Format("%d,%d", options.x, options.y)});
    // The "--" keeps a file name that begins with a dash from being read as an option. Without a
    // file both are left out, as an empty argument would be refused.
    if (!options.file.empty()) args.insert(args.end(), {"--", options.file});
    return args;
}

std::string Usage()
{
    // Pointers and not copies, because Synopses recognises the first command by its address.
    std::vector<const CommandSpec*> shown;
    for (const CommandSpec& command : Commands())
        if (!command.hidden) shown.push_back(&command);
    std::string out = Synopses(shown) + "       moviehost --version\n\n" + kAbout;
    for (const CommandSpec* command : shown) {
        out += std::string(command->about) + "\n\n";
        // These two are left out under each command and described once below, under "Every
        // command".
        out += OptionList(*command, {"--help", "--version"}) + "\n";
    }
    out += "Every command:\n";
    out += "  --help, -h     prints the help (moviehost list --help and moviehost report\n"
           "                 --help that of the command)\n";
    out += "  --version      prints moviehost's version\n";
    out += kEndOfOptions;
    return out + "\n" + kExitStatus;
}

std::string CommandUsage(const std::string& name)
{
    const CommandSpec& command = CommandNamed(name);
    // play and check have no page of their own. The first test also catches an unknown name, which
    // CommandNamed turns into the first command.
    if (&command == &Commands()[0] || name == "check") return Usage();
    // Nothing is skipped here, so --help is listed among the command's own options, unlike in
    // Usage.
    std::string out = Synopses({&command}) + "\n" + command.about + "\n\n" + OptionList(command) + kEndOfOptions;
    return out + "\nmoviehost --help lists the other commands.\n";
}

// Gives lines such as "play --screenshot path" and "report operands path". The child and
// --argument-table are hidden and so do not appear.
std::string WrapperTable() { return ArgumentTable(Commands()); }

}  // namespace moviehost
