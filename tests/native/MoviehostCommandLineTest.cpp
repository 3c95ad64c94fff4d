// moviehost's command line from its one table: each command's parser, the
// child's arguments both ways, the help and the wrapper's table of paths.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Batch.h"
#include "cli/Commands.h"

using namespace moviehost;

namespace {

using Fields = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// Puts a "|" between items, so a whole list can be compared and printed as one field: {"a", "b"}
// becomes "a|b". Nothing is escaped, and both an empty list and a list of one empty string come
// out as "", so a case has to tell such lists apart by other means.
std::string Joined(const std::vector<std::string>& items)
{
    std::string out;
    for (size_t k = 0; k < items.size(); ++k) out += (k ? "|" : "") + items[k];
    return out;
}

// %g keeps six significant digits and drops trailing zeros, so 5.0 reads "5" and 2.5 reads "2.5",
// the way the tables write them; std::to_string would give "5.000000". Values that differ only
// past the sixth digit count as equal here.
std::string Number(double d)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", d);
    return buffer;
}

// Every field of each command's options, so that a case sees what it did
// not ask for too.
Fields FieldsOf(const CheckOptions& o)
{
    // The keys are labels that the cases below use, and a field left out of this map is compared
    // by no case, so a new option needs its entry here as well. kJobsAuto shows as "auto", which
    // keeps the constant's number out of the tables.
    return {{"check", o.check ? "1" : "0"}, {"files", Joined(o.files)}, {"screenshot", o.screenshot},
            {"report", o.report},           {"game-dir", o.gameDir},    {"junit", o.junit},
            {"csv", o.csv},                 {"json", o.json ? "1" : "0"}, {"quick", o.quick ? "1" : "0"},
            {"timeout", Number(o.timeout)}, {"jobs", o.jobs == moviehost::kJobsAuto ? "auto" : std::to_string(o.jobs)}};
}
Fields FieldsOf(const ListOptions& o) { return {{"json", o.json ? "1" : "0"}, {"files", Joined(o.files)}}; }
Fields FieldsOf(const ReportOptions& o)
{
    return {{"out", o.out}, {"junit", o.junit}, {"csv", o.csv}, {"files", Joined(o.files)}};
}
Fields FieldsOf(const ChildOptions& o)
{
    // The round trip of the child's arguments compares these maps and nothing else: a field
    // missing here could be lost on the way without a failure. x and y share one entry, such as
    // "-1030,20", in the X,Y form that --at takes.
    return {{"wait", o.wait ? "1" : "0"},
            {"self-check", o.selfCheck ? "1" : "0"},
            {"quick", o.quick ? "1" : "0"},
            {"index", std::to_string(o.index)},
            {"count", std::to_string(o.count)},
            {"timeout", Number(o.timeout)},
            {"sheets", Joined(o.sheets)},
            {"report-sheet", o.reportSheet},
            {"folder", o.folder},
            {"at", std::to_string(o.x) + "," + std::to_string(o.y)},
            {"file", o.file}};
}

// The defaults with a case's own fields over them.
template <class Options>
Fields Expected(const Fields& changed)
{
    // The defaults come from the options type itself, and the parse fills an object made the same
    // way. A changed default therefore moves both sides together and fails no case, unless the
    // case names that field.
    Fields fields = FieldsOf(Options());
    for (const auto& f : changed) {
        // operator[] below would quietly add a misspelt key, and the case would then fail with a
        // puzzling difference; this check names the key. It is an EXPECT because an ASSERT needs a
        // function that returns void.
        EXPECT_TRUE(fields.count(f.first)) << "no field " << f.first;
        fields[f.first] = f.second;
    }
    return fields;
}

// The quotes keep an empty argument and blanks within one visible in a failure: {"check", ""}
// shows as 'check' ''.
std::string Shown(const Args& args)
{
    std::string out;
    for (const std::string& a : args) out += " '" + a + "'";
    return out;
}

// A case: the arguments, what the parse comes to, and the fields it sets
// (for kRun) or the words its message holds (otherwise).
struct Case {
    Args args;
    Parsed parsed;
    Fields fields;
    // Looked for anywhere in the message, so a row may hold just the telling part, such as "not
    // '0'". An empty string is found in every message and so proves nothing about it.
    std::string words;
};

// The caller names Options, since no argument lets the compiler deduce it, while Parse is deduced
// from the function passed. Options and message are made anew for each case, so nothing carries
// over from one row to the next.
template <class Options, class Parse>
void RunCases(const std::vector<Case>& cases, Parse parse)
{
    for (const Case& c : cases) {
        Options options;
        std::string message;
        const Parsed parsed = parse(c.args, options, message);
        // Cast to int so that a failure prints two plain numbers, with the arguments and the
        // parser's message beside them.
        EXPECT_EQ(static_cast<int>(c.parsed), static_cast<int>(parsed)) << Shown(c.args) << ": " << message;
        // The fields are compared only when a run was both expected and given. An expected run
        // that was refused falls to the branch below, where its empty words match anything, so the
        // failure above is the one that gets reported. For kVersion the result alone counts.
        if (c.parsed == Parsed::kRun && parsed == Parsed::kRun) {
            // The whole map is compared, so an option that also changes a field the case did not
            // name fails here.
            EXPECT_EQ(Expected<Options>(c.fields), FieldsOf(options)) << Shown(c.args);
            EXPECT_EQ("", message) << Shown(c.args);
        } else if (c.parsed != Parsed::kVersion) {
            EXPECT_NE(std::string::npos, message.find(c.words))
                << Shown(c.args) << ": '" << message << "' lacks '" << c.words << "'";
        }
    }
}

const Parsed kRun = Parsed::kRun, kShow = Parsed::kShow, kError = Parsed::kError;

// One parser serves both commands and finds the command word in the arguments itself: a leading
// "check" or "play" picks the command, and without either it is play. After "--" the word loses
// that meaning, so {"--", "check"} plays a file named check.
TEST(MoviehostCommandLine, PlayAndCheck)
{
    // A row for check has to name {"check", "1"}, since the defaults fill in whatever is not
    // listed. Values are compared as they were stored, not as typed: --jobs=04 comes back as "4",
    // and --screenshot=a=b.png is split at its first '=' to give "a=b.png".
    RunCases<CheckOptions>(
        {
            // play, with its word or without
            {{}, kRun, {}, ""},
            {{"a.mp4"}, kRun, {{"files", "a.mp4"}}, ""},
            {{"play", "a.mp4", "--timeout", "5"}, kRun, {{"files", "a.mp4"}, {"timeout", "5"}}, ""},
            {{"play", "--timeout=2.5", "a.mp4"}, kRun, {{"files", "a.mp4"}, {"timeout", "2.5"}}, ""},
            {{"--screenshot", "a.png", "a.mp4"}, kRun, {{"files", "a.mp4"}, {"screenshot", "a.png"}}, ""},
            {{"--screenshot=a=b.png"}, kRun, {{"screenshot", "a=b.png"}}, ""},
            {{"-"}, kRun, {{"files", "-"}}, ""},
            {{"--", "check"}, kRun, {{"files", "check"}}, ""},
            {{"a.mp4", "b.mp4"}, kError, {}, "give one movie to play, or use 'moviehost check FILE...'"},
            {{"--json", "a.mp4"}, kError, {}, "--json belongs to 'moviehost check' and 'moviehost list'"},
            {{"--out", "r", "a.mp4"}, kError, {}, "--out belongs to 'moviehost report'"},
            {{"--jobs", "2", "a.mp4"}, kError, {}, "--jobs belongs to 'moviehost check'"},
            {{"-x"}, kError, {}, "unknown option of play: -x; put -- before file names that begin with -"},
            {{"--timeout", "soon"}, kError, {}, "--timeout needs a number of seconds, not 'soon'"},
            // every option of check, in both forms
            {{"check", "--screenshot", "shots", "--report=r", "--json", "--quick", "--game-dir", "g", "--jobs", "4",
              "--junit", "j.xml", "--csv=c.csv", "--timeout", "30", "a", "b"},
             kRun,
             {{"check", "1"}, {"files", "a|b"}, {"screenshot", "shots"}, {"report", "r"}, {"json", "1"},
              {"quick", "1"}, {"game-dir", "g"}, {"jobs", "4"}, {"junit", "j.xml"}, {"csv", "c.csv"},
              {"timeout", "30"}},
             ""},
            {{"check", "--screenshot=shots", "--report", "r", "--game-dir=g", "--jobs=04", "--junit=j.xml", "--csv",
              "c.csv", "a"},
             kRun,
             {{"check", "1"}, {"files", "a"}, {"screenshot", "shots"}, {"report", "r"}, {"game-dir", "g"},
              {"jobs", "4"}, {"junit", "j.xml"}, {"csv", "c.csv"}},
             ""},
            // options after the files, and given again: the later one holds
            {{"check", "a", "--json", "b", "--json"}, kRun, {{"check", "1"}, {"files", "a|b"}, {"json", "1"}}, ""},
            {{"check", "--jobs", "2", "a", "--jobs=3"}, kRun, {{"check", "1"}, {"files", "a"}, {"jobs", "3"}}, ""},
            {{"check", "--jobs", "auto", "a"}, kRun, {{"check", "1"}, {"files", "a"}, {"jobs", "auto"}}, ""},
            {{"check", "--jobs=auto", "a", "--jobs", "2"}, kRun, {{"check", "1"}, {"files", "a"}, {"jobs", "2"}}, ""},
            {{"check", "--screenshot", "x", "--screenshot=y", "a"},
             kRun,
             {{"check", "1"}, {"files", "a"}, {"screenshot", "y"}},
             ""},
            // -- ends the options; a value is the next argument whatever it is
            {{"check", "--", "--json", "-x", "--"}, kRun, {{"check", "1"}, {"files", "--json|-x|--"}}, ""},
            {{"check", "--screenshot", "--json", "a"}, kRun, {{"check", "1"}, {"files", "a"}, {"screenshot", "--json"}},
             ""},
            {{"check", "--report", "--", "a"}, kRun, {{"check", "1"}, {"files", "a"}, {"report", "--"}}, ""},
            // what is wrong, said
            {{"check"}, kError, {}, "check needs at least one movie file"},
            {{"check", "--json"}, kError, {}, "check needs at least one movie file"},
            {{"check", "--screenshot"}, kError, {}, "--screenshot needs a value: --screenshot DIR"},
            {{"check", "--screenshot", "", "a"}, kError, {}, "--screenshot needs a value"},
            {{"check", "--screenshot=", "a"}, kError, {}, "--screenshot needs a value"},
            {{"check", "--json=yes", "a"}, kError, {}, "--json takes no value"},
            {{"check", "--bogus", "a"}, kError, {}, "unknown option of check: --bogus"},
            {{"check", "--bogus=1", "a"}, kError, {}, "unknown option of check: --bogus;"},
            {{"check", "--out", "r", "a"}, kError, {}, "--out belongs to 'moviehost report'"},
            {{"check", "--argument-table"}, kError, {}, "unknown option of check: --argument-table"},
            {{"check", "--child", "a"}, kError, {}, "unknown option of check: --child"},
            {{"check", ""}, kError, {}, "an empty argument is neither an option nor a file"},
            {{"check", "--", ""}, kError, {}, "an empty argument is neither an option nor a file"},
            {{""}, kError, {}, "an empty argument is neither an option nor a file"},
            {{"check", "--timeout", "0", "a"}, kError, {}, "--timeout needs a number of seconds, not '0'"},
            {{"check", "--timeout=-1", "a"}, kError, {}, "--timeout needs a number of seconds, not '-1'"},
            {{"check", "--timeout", "nan", "a"}, kError, {}, "--timeout needs a number of seconds, not 'nan'"},
            {{"check", "--timeout", "5s", "a"}, kError, {}, "--timeout needs a number of seconds, not '5s'"},
            {{"check", "--jobs", "65", "a"}, kError, {}, "--jobs needs a whole number of files at once, from 1 to 64"},
            {{"check", "--jobs=0", "a"}, kError, {}, "not '0'"},
            {{"check", "--jobs", "-1", "a"}, kError, {}, "not '-1'"},
            {{"check", "--jobs", "Auto", "a"}, kError, {}, "from 1 to 64, or auto, not 'Auto'"},
            // the help and the version end the line where they stand
            {{"--help"}, kShow, {}, "usage: moviehost [play]"},
            {{"-h"}, kShow, {}, "usage: moviehost [play]"},
            {{"check", "--help", "--bogus"}, kShow, {}, "usage: moviehost [play]"},
            {{"check", "a", "-h"}, kShow, {}, "usage: moviehost [play]"},
            {{"check", "--bogus", "--help"}, kError, {}, "unknown option of check: --bogus"},
            {{"--help=x"}, kError, {}, "--help takes no value"},
            {{"check", "--", "--help"}, kRun, {{"check", "1"}, {"files", "--help"}}, ""},
            {{"--version"}, Parsed::kVersion, {}, ""},
            {{"check", "a", "--version", "--bogus"}, Parsed::kVersion, {}, ""},
            {{"--argument-table"}, kShow, {}, "report --out path\n"},
        },
        ParsePlayOrCheck);
}

// The arguments start after the word "list". No file at all is a valid call, two are too many. An
// option that another command has is refused with that command's name, as --timeout is, while
// --xml, which no command has, is called unknown.
TEST(MoviehostCommandLine, List)
{
    RunCases<ListOptions>(
        {
            {{}, kRun, {}, ""},
            {{"a.ini"}, kRun, {{"files", "a.ini"}}, ""},
            {{"--json", "a.ini"}, kRun, {{"json", "1"}, {"files", "a.ini"}}, ""},
            {{"a.ini", "--json", "--json"}, kRun, {{"json", "1"}, {"files", "a.ini"}}, ""},
            {{"--", "-x.ini"}, kRun, {{"files", "-x.ini"}}, ""},
            {{"--json", "--", "--json"}, kRun, {{"json", "1"}, {"files", "--json"}}, ""},
            {{"a", "b"}, kError, {}, "list takes one file at most"},
            {{"--xml"}, kError, {}, "unknown option of list: --xml"},
            {{""}, kError, {}, "an empty argument is neither an option nor a file"},
            {{"--json=1"}, kError, {}, "--json takes no value"},
            {{"--timeout", "5"}, kError, {}, "--timeout belongs to 'moviehost play' and 'moviehost check'"},
            {{"--help"}, kShow, {}, "usage: moviehost list [--json] [--] [FILE]"},
            {{"-h", "--xml"}, kShow, {}, "usage: moviehost list"},
            {{"--version"}, kError, {}, "--version belongs to 'moviehost play' and 'moviehost check'"},
        },
        ParseList);
}

// A run needs both --out and at least one file, and either one missing has its own message. In
// {"--", "--out", "r", "a.jsonl"} all that follows "--" is a file, so there are three files and
// --out is what is missing. --help asks for neither and shows the help on its own.
TEST(MoviehostCommandLine, Report)
{
    RunCases<ReportOptions>(
        {
            {{"--out", "r", "a.jsonl"}, kRun, {{"out", "r"}, {"files", "a.jsonl"}}, ""},
            {{"--out=r", "a", "b"}, kRun, {{"out", "r"}, {"files", "a|b"}}, ""},
            {{"a", "--out", "r"}, kRun, {{"out", "r"}, {"files", "a"}}, ""},
            {{"--out", "r", "--junit", "j.xml", "--csv=c.csv", "a"},
             kRun,
             {{"out", "r"}, {"junit", "j.xml"}, {"csv", "c.csv"}, {"files", "a"}},
             ""},
            {{"--out", "a", "--out=b", "f"}, kRun, {{"out", "b"}, {"files", "f"}}, ""},
            {{"--out", "r", "--", "--out", "-"}, kRun, {{"out", "r"}, {"files", "--out|-"}}, ""},
            {{"--out", "r"}, kError, {}, "give at least one JSON-lines file"},
            {{"a.jsonl"}, kError, {}, "--out DIR is needed"},
            {{"--", "--out", "r", "a.jsonl"}, kError, {}, "--out DIR is needed"},
            {{"--out"}, kError, {}, "--out needs a value: --out DIR"},
            {{"--out=", "a"}, kError, {}, "--out needs a value"},
            {{"--out", "r", ""}, kError, {}, "an empty argument is neither an option nor a file"},
            {{"--json", "a"}, kError, {}, "--json belongs to 'moviehost check' and 'moviehost list'"},
            {{"--junit"}, kError, {}, "--junit needs a value: --junit FILE"},
            {{"--help"}, kShow, {}, "usage: moviehost report --out DIR"},
            {{"--out", "r", "a", "--help"}, kShow, {}, "usage: moviehost report"},
        },
        ParseReport);
}

// Where a usage error sends the person: to the help of the command it was made in.
TEST(MoviehostCommandLine, UsageErrorsNameTheirHelp)
{
    // command only picks the parser. For play and check the arguments carry the word themselves or
    // leave it out, as the play row does. text is the whole message and has to match exactly,
    // unlike the words of a Case.
    struct Row {
        std::string command;
        Args args;
        std::string text;
    };
    // Each message has two lines, both ended by a newline: what is wrong after "moviehost: ", then
    // where the help is. Play and check are sent to the general help, list and report to their
    // own.
    const std::vector<Row> rows = {
        {"check", {"check", "--bogus"},
         "moviehost: unknown option of check: --bogus; put -- before file names that begin with -\n"
         "moviehost --help lists the commands and options\n"},
        {"play", {"--timeout"}, "moviehost: --timeout needs a value: --timeout S\n"
                                "moviehost --help lists the commands and options\n"},
        {"list", {"a", "b"}, "moviehost: list takes one file at most\nmoviehost list --help says how to use it\n"},
        {"report", {"a"}, "moviehost: --out DIR is needed\nmoviehost report --help says how to use it\n"},
    };
    for (const Row& row : rows) {
        std::string message;
        Parsed parsed = kRun;
        if (row.command == "list") {
            ListOptions o;
            parsed = ParseList(row.args, o, message);
        } else if (row.command == "report") {
            ReportOptions o;
            parsed = ParseReport(row.args, o, message);
        } else {
            CheckOptions o;
            parsed = ParsePlayOrCheck(row.args, o, message);
        }
        EXPECT_EQ(static_cast<int>(kError), static_cast<int>(parsed)) << row.command;
        EXPECT_EQ(row.text, message) << row.command;
    }
}

// What a parent gives its child comes back as it was, whatever the names.
TEST(MoviehostCommandLine, ChildArgumentsRoundTrip)
{
    std::vector<ChildOptions> cases;
    ChildOptions file;
    file.wait = true;
    file.index = 3;
    file.count = 25;
    file.folder = "C:\\Game Folder";
    file.file = "movies\\intro.avi";
    cases.push_back(file);
    // A copy taken once file is filled in, so it keeps wait, index 3 and count 25 and changes the
    // rest. Fields set on file after this point would not reach it.
    ChildOptions odd = file;  // names that look like options, or hold '=' and blanks
    odd.file = "--json";
    odd.quick = true;
    odd.timeout = 2.5;
    // Two sheets, so that their order and number are tested too. The second looks just like the
    // option that carries it, and has to come back as a value and not as a further option.
    odd.sheets = {"Z:\\shots\\a b.png", "--sheet=x.png"};
    odd.reportSheet = "-";
    odd.folder = "C:\\x=y";
    cases.push_back(odd);
    ChildOptions dash = file;
    // A lone dash is an ordinary file name to the child and has to come back as one.
    dash.file = "-";
    cases.push_back(dash);
    ChildOptions platform;  // the platform's own check: no file, a place for its window
    platform.selfCheck = true;
    // A negative place makes the value of --at begin with a dash, "-1030,20", and it still has to
    // be read as that option's value.
    platform.x = -1030;
    platform.y = 20;
    cases.push_back(platform);
    for (const ChildOptions& options : cases) {
        const Args args = ChildArguments(options);
        // This has to stop the test: the lines below read the first two arguments and start a
        // range after them, which a shorter list does not have.
        ASSERT_GE(args.size(), 2u);
        EXPECT_EQ("check", args[0]);
        EXPECT_EQ("--child", args[1]);
        ChildOptions back;
        std::string error;
        // ParseChild takes what follows "check --child", so those two words are cut off first.
        EXPECT_TRUE(ParseChild(Args(args.begin() + 2, args.end()), back, error)) << Shown(args) << ": " << error;
        EXPECT_EQ(FieldsOf(options), FieldsOf(back)) << Shown(args);
    }
}

// ParseChild answers with a bool and puts its reason in the error, instead of giving a Parsed as
// the other parsers do; the child has no help or version to show.
TEST(MoviehostCommandLine, ChildArgumentsThatAreWrong)
{
    // The rows that test a bad value or an unknown option end in a file after "--", or have
    // --self-check in place of one, so that a missing file cannot be the reason they fail. In
    // {"--wait"} the missing file is itself the point.
    const std::vector<std::pair<Args, std::string>> rows = {
        {{"--index", "x", "--", "a"}, "--index needs a whole number from 1, not 'x'"},
        {{"--count", "0", "--", "a"}, "--count needs a whole number from 1, not '0'"},
        {{"--at", "1", "--self-check"}, "--at needs a place X,Y, not '1'"},
        {{"--at", "1,2,3", "--self-check"}, "--at needs a place X,Y, not '1,2,3'"},
        {{"--timeout", "x", "--", "a"}, "--timeout needs a number of seconds, not 'x'"},
        {{"--wait"}, "check --child is moviehost's own: it needs -- FILE"},
        {{"--bogus", "--", "a"}, "unknown option of check --child: --bogus"},
        {{"--", "a", "b"}, "check --child checks one file"},
        {{"--sheet"}, "--sheet needs a value"},
    };
    for (const auto& row : rows) {
        ChildOptions options;
        std::string error;
        EXPECT_FALSE(ParseChild(row.first, options, error)) << Shown(row.first);
        EXPECT_NE(std::string::npos, error.find(row.second)) << Shown(row.first) << ": '" << error << "'";
    }
    // sheets gather, other values are replaced
    ChildOptions options;
    std::string error;
    // Both forms of --sheet add to one list in the order given, while the second --index replaces
    // the first, so 4 is left and not 2. The test stops if the parse fails, as the options would
    // then say nothing.
    ASSERT_TRUE(ParseChild({"--sheet", "a.png", "--sheet=b.png", "--index", "2", "--index", "4", "--", "f"}, options,
                           error))
        << error;
    EXPECT_EQ("a.png|b.png", Joined(options.sheets));
    EXPECT_EQ(4, options.index);
}

// Gives the lines without their newlines. A newline at the end closes the last line and starts no
// empty one: "a\nb\n" gives a and b, "a\n\nb" gives a, an empty line and b, and an empty text
// gives no lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Needed for a text without a final newline: npos + 1 wraps round to 0, so the loop would
        // start over at the first line and never end.
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// The help names every option of the table, each where its command is
// described, and none of the child's.
TEST(MoviehostCommandLine, HelpListsEveryOption)
{
    // The general help is searched for the options of every command that is not hidden, and each
    // such command's own help for its own options. The table drives the loop, so a new option is
    // covered without a change here.
    const std::string all = Usage();
    for (const CommandSpec& command : Commands()) {
        // A hidden command's own help is not asked for; the empty text is never searched, because
        // the branch below leaves such options early.
        const std::string own = command.hidden ? "" : CommandUsage(command.name);
        for (const OptionSpec& option : command.options) {
            if (command.hidden || option.hidden) {
                // A hidden option may bear the name of one that is shown elsewhere, and finding
                // that name in the help is then right. Only a name that no visible option has must
                // be absent.
                bool shared = false;  // the child's --quick is check's too
                for (const CommandSpec& other : Commands())
                    for (const OptionSpec& o : other.options)
                        shared |= !other.hidden && !o.hidden && std::string(o.name) == option.name;
                // Looks for the bare name anywhere in the text, so a hidden option whose name is
                // the beginning of a visible one's would fail here although the help does not list
                // it.
                if (!shared)
                    EXPECT_EQ(std::string::npos, all.find(option.name))
                        << option.name << " of " << command.name << " is moviehost's own";
                continue;
            }
            // The two blanks are how a line of the option list begins. They keep a mention in
            // brackets, as in the synopsis, or one after a single blank in running text from
            // passing for the option's own entry.
            EXPECT_NE(std::string::npos, all.find(std::string("  ") + option.name)) << option.name;
            EXPECT_NE(std::string::npos, own.find(std::string("  ") + option.name))
                << option.name << " in " << command.name << "'s help";
            // its words, each line as the maker indented it
            if (!option.ends)
                for (const std::string& words : Lines(option.help))
                    EXPECT_NE(std::string::npos, own.find(" " + words + "\n")) << option.name << ": " << words;
        }
    }
    // The first two are whole lines with their newline. The other two stop short of the line's
    // end, so they fix the beginning and the order of the options but leave the wrapping after it
    // free.
    for (const std::string& synopsis :
         {"usage: moviehost [play] [--screenshot FILE.png] [--timeout S] [--] [FILE]\n",
          "       moviehost list [--json] [--] [FILE]\n",
          "       moviehost report --out DIR [--contact-sheets FOLDER] [--junit FILE]",
          "       moviehost check [--screenshot DIR] [--report DIR] [--json] [--quick]"})
        EXPECT_NE(std::string::npos, all.find(synopsis)) << synopsis;
    EXPECT_NE(std::string::npos, all.find("JUnit XML, a test case a file"));
    EXPECT_NE(std::string::npos, all.find("CSV, a row a file"));
    // "--" is not an option in the table, so the loop above does not look for it and it needs a
    // check of its own.
    EXPECT_NE(std::string::npos, all.find("  --             ends the options"));
    for (const std::string& text : {all, CommandUsage("list"), CommandUsage("report")})
        for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 80u) << "'" << line << "'";
}

// The wrapper's table: which arguments of which command are paths, and
// nothing else (not the child's options, not the wrapper's own question).
TEST(MoviehostCommandLine, WrapperTable)
{
    std::vector<std::string> lines = Lines(WrapperTable());
    // Compared element by element, so order counts: the commands in turn, each one's options as
    // the table lists them, and its operands last. Each line holds the command, the argument and
    // the kind of its value; a switch takes none. An option added to a visible command needs its
    // line here.
    std::vector<std::string> expected = {
        "play --screenshot path", "play --timeout text",   "play --version switch", "play --help switch",
        "play -h switch",         "play operands path",    "check --screenshot path", "check --report path",
        "check --json switch",    "check --quick switch",  "check --game-dir base", "check --timeout text",
        "check --jobs text",      "check --junit path",    "check --csv path",      "check --version switch",
        "check --help switch",    "check -h switch",       "check operands path",   "list --json switch",
        "list --help switch",     "list -h switch",        "list operands path",    "report --out path",
        "report --contact-sheets path", "report --junit path", "report --csv path", "report --help switch",
        "report -h switch",       "report operands path"};
    EXPECT_EQ(expected, lines);
    // what the table calls an option of a command, the command takes as one
    for (const std::string& line : lines) {
        // Cuts at the first and the last blank: "report --contact-sheets path" has them at 6 and
        // 23, which leaves "report", "--contact-sheets" and "path". This holds as long as none of
        // the three has a blank in it.
        const size_t a = line.find(' '), b = line.rfind(' ');
        const std::string command = line.substr(0, a), name = line.substr(a + 1, b - a - 1), kind = line.substr(b + 1);
        // Operands are no option to pass, and the help and the version come back as kShow or
        // kVersion, which the check for kRun at the end would count as failures.
        if (name == "operands" || name == "--help" || name == "-h" || name == "--version") continue;
        Args args = {name};
        // "5" is valid for both --timeout and --jobs, the options of kind text; any word will do
        // as a path. A switch gets nothing, since a word after it would count as a file, and list
        // and play take only one.
        if (kind != "switch") args.push_back(kind == "text" ? "5" : "x");
        // report does not run without --out, so its rows for other options are given one as well.
        if (command == "report" && name != "--out") args.insert(args.end(), {"--out", "o"});
        // Exactly one file suits all four commands: check and report need at least one, play and
        // list take at most one.
        args.push_back("f");
        std::string message;
        Parsed parsed;
        if (command == "list") {
            ListOptions o;
            parsed = ParseList(args, o, message);
        } else if (command == "report") {
            ReportOptions o;
            parsed = ParseReport(args, o, message);
        } else {
            CheckOptions o;
            // ParsePlayOrCheck expects the command word among its arguments, whereas ParseList and
            // ParseReport are given only what follows theirs.
            args.insert(args.begin(), command);
            parsed = ParsePlayOrCheck(args, o, message);
        }
        EXPECT_EQ(static_cast<int>(kRun), static_cast<int>(parsed)) << line << ": " << message;
    }
}

}  // namespace

// The maker itself, on a small table of its own: the help's layout, a
// required option, a hidden one, the commands an option belongs to. Its
// options keep what they were given among the check part's files.
TEST(MoviehostCommandLine, MakerOnItsOwnTable)
{
    // Puts the values in the same list as the operands, so one string shows what was taken and in
    // which order. The prefix tells the two apart, and a switch, having no value, leaves
    // "option:". Returning true accepts the value, so the error text stays unused.
    const auto keep = [](CommandLineValues& v, const std::string& value, std::string&) {
        v.check.files.push_back("option:" + value);
        return true;
    };
    const auto operand = [](CommandLineValues& v, const std::string& value) { v.check.files.push_back(value); };
    std::vector<CommandSpec> commands;
    // 1 and 2 are the fewest and the most files, each followed by its message for a count outside
    // them. The true that ends --must makes it required, and the last one of --secret hides it.
    commands.push_back({"one", "FILE...", ValueKind::kPath, 1, 2, "one needs a file", "one takes two files at most",
                        operand,
                        {{"--an-option-with-a-long-name", ValueKind::kPath, "FOLDER", "first line\nsecond line", keep},
                         {"--must", ValueKind::kText, "N", "needed", keep, true},
                         {"--secret", ValueKind::kNone, "", "", keep, false, false, nullptr, true}},
                        "about one"});
    // This command and the next two have the same option and "one" lacks it, so that the message
    // about whose option it is has three names to join.
    commands.push_back({"two", "[FILE]", ValueKind::kPath, 0, 1, "", "", operand,
                        {{"--shared", ValueKind::kNone, "", "shared", keep}}, "about two"});
    commands.push_back({"three", "[FILE]", ValueKind::kPath, 0, 1, "", "", operand,
                        {{"--shared", ValueKind::kNone, "", "shared", keep}}, "about three"});
    commands.push_back({"four", "[FILE]", ValueKind::kPath, 0, 1, "", "", operand,
                        {{"--shared", ValueKind::kNone, "", "shared", keep}}, "about four"});

    // At a width of 52 the first line ends at 50 characters, and " --must N" would make it 59, so
    // it wraps to column 13, under the first option. A required option stands without brackets,
    // and the hidden one is left out.
    EXPECT_EQ("usage: x one [--an-option-with-a-long-name FOLDER]\n"
              "             --must N [--] FILE...\n",
              Synopsis("usage: x one", commands[0], 52));
    // The help text starts at column 17. "  --must N" takes 10 characters and is padded by 7,
    // while the long name already reaches 37, so its help moves to lines of its own at the same
    // indent.
    EXPECT_EQ("  --an-option-with-a-long-name FOLDER\n"
              "                 first line\n"
              "                 second line\n"
              "  --must N       needed\n",
              OptionList(commands[0]));
    // The hidden --secret has no row here either. The kinds come out as path, text and switch, and
    // each command closes with its operands.
    EXPECT_EQ("one --an-option-with-a-long-name path\none --must text\none operands path\n"
              "two --shared switch\ntwo operands path\nthree --shared switch\nthree operands path\n"
              "four --shared switch\nfour operands path\n",
              ArgumentTable(commands));

    // Errors are compared whole. The second row shows that a hidden option is still accepted when
    // given: "a", --must=3, --secret and "b" leave "a|option:3|option:|b". In the third the file
    // is there and --must is what is missing.
    const struct {
        Args args;
        ParseResult result;
        std::string got;  // the files, or the error
    } rows[] = {
        {{"--must", "3", "a"}, ParseResult::kRun, "option:3|a"},
        {{"a", "--must=3", "--secret", "b"}, ParseResult::kRun, "a|option:3|option:|b"},
        {{"a"}, ParseResult::kError, "--must N is needed"},
        {{"--must", "3"}, ParseResult::kError, "one needs a file"},
        {{"--must", "3", "a", "b", "c"}, ParseResult::kError, "one takes two files at most"},
        {{"--shared", "a"},
         ParseResult::kError,
         "--shared belongs to 'moviehost two', 'moviehost three' and 'moviehost four'"},
    };
    for (const auto& row : rows) {
        CommandLineValues values;
        std::string error;
        // The whole table goes in beside the command, because saying whose option --shared is
        // takes a look at the other commands. The arguments come without the command word.
        const ParseResult result = ParseCommand(commands, commands[0], row.args, values, error);
        EXPECT_EQ(static_cast<int>(row.result), static_cast<int>(result)) << Shown(row.args) << ": " << error;
        // The row's expected result decides what is compared, not the one that came back; if they
        // differ, the check above prints the error as well.
        EXPECT_EQ(row.got, row.result == ParseResult::kRun ? Joined(values.check.files) : error) << Shown(row.args);
    }
}
