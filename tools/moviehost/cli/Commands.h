// moviehost's commands and options: the one table (Commands.cpp) that the
// parsers of play, check, list and report, the child's arguments, the help
// and the Linux wrapper's table of path arguments are made from.
#pragma once

#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace moviehost {

// play (no word, or "play") and check.
struct CheckOptions {
    bool check = false;  // the command is check, not play
    std::vector<std::string> files;  // UTF-8, as given; play: none for the sample movie
    std::string screenshot;          // a file for one movie, a folder for check
    std::string report;
    std::string gameDir;
    std::string junit;  // check: JUnit XML, a test case a file
    std::string csv;    // check: CSV, a row a file
    bool json = false;
    bool quick = false;
    double timeout = 0.0;  // 0: from the movie's length
    int jobs = 1;  // kJobsAuto: as many as the machine holds (JobsFor)
};

struct ListOptions {
    bool json = false;
    std::vector<std::string> files;  // none: the module's own list file; one at most
};

struct ReportOptions {
    std::string out;
    std::string junit;
    std::string csv;
    std::vector<std::string> files;  // the JSON lines of check --json runs
    std::vector<std::string> sheets;  // folders of sheets kept apart from their lines
};

// What a parent gives the child that checks one file for it (or the
// platform's own check): moviehost's own, never a person's.
struct ChildOptions {
    bool wait = false;       // ready ahead of its turn, it waits for its word on standard input
    bool selfCheck = false;  // the platform's own check, not a file's
    bool quick = false;
    int index = 1, count = 1;  // "file 3 of 25"
    double timeout = 0.0;
    std::vector<std::string> sheets;  // contact sheets to write
    std::string reportSheet;          // the report's sheet of the file
    std::string folder;               // the folder the file is relative to
    int x = 0, y = 0;                 // where its window goes, until the word says
    std::string file;
};

struct CommandLineValues {
    CheckOptions check;
    ListOptions list;
    ReportOptions report;
    ChildOptions child;
    bool help = false;
    bool version = false;
    bool argumentTable = false;
};

// moviehost's commands, in the help's order: play, check, list, report, and
// the hidden child ("check --child").
const std::vector<CommandSpec>& Commands();
const CommandSpec& CommandNamed(const std::string& name);

// How a command line came out: run it; show `message` on standard output
// (the help, the wrapper's table) and exit with 0; print the version and exit
// with 0; or a usage error, whose lines `message` holds ready for standard
// error, exit status 2.
enum class Parsed { kRun, kShow, kVersion, kError };
// `args`: those after the program's name, "check" or "play" first when given.
Parsed ParsePlayOrCheck(const std::vector<std::string>& args, CheckOptions& options, std::string& message);
// `args`: those after the word list, or report.
Parsed ParseList(const std::vector<std::string>& args, ListOptions& options, std::string& message);
Parsed ParseReport(const std::vector<std::string>& args, ReportOptions& options, std::string& message);
// The child's arguments, after "check --child"; false with the reason.
bool ParseChild(const std::vector<std::string>& args, ChildOptions& options, std::string& error);

// The arguments a parent starts its child with, "check" and "--child" first:
// ParseChild of those after them gives `options` back.
std::vector<std::string> ChildArguments(const ChildOptions& options);

// The help: moviehost --help (every command), or that of list or report.
std::string Usage();
std::string CommandUsage(const std::string& command);

// What moviehost --argument-table prints, for the Linux wrapper.
std::string WrapperTable();

}  // namespace moviehost
