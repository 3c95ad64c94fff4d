// The fix's ffmpeg command for hostile file names: through sh itself and
// through PowerShell's rules (a reader of our own, PowerShellWords.h), with
// ffmpeg replaced by a program that records its arguments. The arguments are
// exactly the intended list, and nothing else runs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixCommand.h"
#include "PowerShellWords.h"
#include "Quote.h"
#include "Reasons.h"

using namespace moviehost;
using moviehost::testing::ReadPowerShellLine;

namespace {

// Names a file may have (on Windows, or on the Linux side of a share), each
// with what reaches a shell: command substitution, backticks, both quotes,
// variables of every shell, history, separators, pipes, spaces, letters
// outside ASCII and PowerShell's typographic quotes; and whether the one line
// for every shell (`command`, each name in double quotes) can hold it: not
// when sh, cmd or PowerShell would read a character of it there.
const struct {
    const char* name;
    bool oneLine;
} kNames[] = {
    {"Z:\\work\\movies\\a$(touch INJECTED)b.avi", false},
    {"movies/a`touch INJECTED`b.avi", false},
    {"say \"hi\".mp4", false},
    {"%PATH% and %USERPROFILE%.avi", false},
    {"!!bang! !$.avi", false},
    {"$env:TEMP ${x} $x `$y `n.avi", false},
    {"\xE2\x80\x98quoted\xE2\x80\x99 \xE2\x80\x9A\xE2\x80\x9B and \xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x9E.mp4", false},
    {"\\\\server\\share\\dir\\trailing\\", false},
    {"line\nbreak.avi", false},
    {"it's here.mp4", true},
    {"a; touch INJECTED; b.avi", true},
    {"a & touch INJECTED & b.avi", true},
    {"a | tee INJECTED | b.avi", true},
    {"a && touch INJECTED || b.avi", true},
    {"a > INJECTED < b #comment.avi", true},
    {"@(1,2) {script} (paren) [glob]* ?.avi", true},
    {"   spaced   out   .mp4", true},
    {"caf\xC3\xA9 \xE6\x98\xA0\xE7\x94\xBB \xD0\xBA\xD0\xB8\xD0\xBD\xD0\xBE.mp4", true},
    {"'\\''.avi", true},
    {"-starts-with-dash.avi", true},
    {"1e3.avi", true},
    {"movies\\intro.avi", true},
};

// A folder of its own for each run, gone at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : "/tmp") + "/moviehost-quote-XXXXXX";
        path_ = mkdtemp(&pattern[0]) ? pattern : "";
        if (!path_.empty()) mkdir((path_ + "/bin").c_str(), 0755);
    }
    ~Scratch()
    {
        if (!path_.empty()) {
            const std::string command = "rm -rf '" + path_ + "'";
            if (std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << path_;
        }
    }
    const std::string& Path() const { return path_; }

    // What is in the folder besides bin/ and the record: what something else made.
    std::set<std::string> Others() const
    {
        std::set<std::string> names;
        if (DIR* d = opendir(path_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != ".." && name != "bin" && name != "record") names.insert(name);
            }
            closedir(d);
        }
        return names;
    }

private:
    std::string path_;
};

// The recording ffmpeg: each run appends its arguments, each ended by a NUL,
// and then a line "--run--" of its own.
void WriteRecorder(const Scratch& s)
{
    const std::string path = s.Path() + "/bin/ffmpeg";
    std::ofstream out(path);
    out << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >>\"$MOVIEHOST_RECORD\"\n"
           "printf -- '--run--\\0' >>\"$MOVIEHOST_RECORD\"\n";
    out.close();
    chmod(path.c_str(), 0755);
}

// Each run's arguments, as the recorder wrote them.
std::vector<std::vector<std::string>> Runs(const Scratch& s)
{
    std::ifstream in(s.Path() + "/record", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::vector<std::vector<std::string>> runs(1);
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find('\0', from);
        if (end == std::string::npos) break;
        const std::string arg = text.substr(from, end - from);
        from = end + 1;
        if (arg == "--run--")
            runs.emplace_back();
        else
            runs.back().push_back(arg);
    }
    runs.pop_back();  // the one begun after the last run
    return runs;
}

// Runs `program` with `args` in the scratch folder, its PATH the recorder's
// first, and waits for it to end; its exit status.
int RunIn(const Scratch& s, const std::string& program, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(s.Path().c_str()) != 0) _exit(126);
        setenv("PATH", (s.Path() + "/bin:/usr/bin:/bin").c_str(), 1);
        setenv("MOVIEHOST_RECORD", (s.Path() + "/record").c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The shells of this machine that read POSIX sh: sh itself, and bash.
std::vector<std::string> Shells()
{
    std::vector<std::string> shells = {"/bin/sh"};
    if (access("/bin/bash", X_OK) == 0) shells.push_back("/bin/bash");
    return shells;
}

// A line run by a shell gives the recorder exactly `expected`, once, and
// nothing else appears in its folder.
void ExpectShellRunsExactly(const std::string& shell, const std::string& line, const std::vector<std::string>& expected)
{
    Scratch s;
    ASSERT_FALSE(s.Path().empty());
    WriteRecorder(s);
    EXPECT_EQ(RunIn(s, shell, {shell, "-c", line}), 0) << line;
    const auto runs = Runs(s);
    ASSERT_EQ(runs.size(), 1u) << shell << " ran the recorder " << runs.size() << " times for: " << line;
    EXPECT_EQ(runs[0], expected) << shell << ": " << line;
    EXPECT_EQ(s.Others(), std::set<std::string>()) << shell << " made files running: " << line;
}

TEST(MoviehostQuoteTest, ShellsGiveFfmpegExactlyTheArgumentsOfEveryName)
{
    for (const auto& n : kNames) {
        SCOPED_TRACE(n.name);
        const std::vector<std::string> args = FixArguments(n.name);
        ASSERT_EQ(args.front(), "ffmpeg");
        ASSERT_EQ(args[2], n.name);  // the name itself, the new one beside it
        const std::vector<std::string> given(args.begin() + 1, args.end());
        for (const std::string& shell : Shells()) ExpectShellRunsExactly(shell, ShCommand(args), given);

        // PowerShell's reading of its line gives the same list, which run as
        // it is (as PowerShell starts a program) records the same
        std::vector<std::string> read;
        std::string why;
        ASSERT_TRUE(ReadPowerShellLine(PowerShellCommand(args), read, why)) << why << ": " << PowerShellCommand(args);
        EXPECT_EQ(read, args);
        Scratch s;
        WriteRecorder(s);
        read[0] = s.Path() + "/bin/ffmpeg";
        EXPECT_EQ(RunIn(s, read[0], read), 0);
        const auto runs = Runs(s);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0], given);
        EXPECT_EQ(s.Others(), std::set<std::string>());

        // the one line for every shell, where a name allows it, through sh too
        const std::string line = FixCommandFor(n.name);
        EXPECT_EQ(!line.empty(), n.oneLine) << line;
        if (!line.empty())
            for (const std::string& shell : Shells()) ExpectShellRunsExactly(shell, line, given);
    }
}

TEST(MoviehostQuoteTest, QuotedWordsComeBackAsTheyWere)
{
    // every byte value a UTF-8 name can hold, and each quote of either shell
    std::string all;
    for (int c = 1; c < 0x80; ++c) all += static_cast<char>(c);
    const std::string words[] = {"", "'", "''", "\xE2\x80\x98", "\xE2\x80\x99\xE2\x80\x99", "a'\xE2\x80\x9B'b", all,
                                 "plain", "-x", "+faststart", "0:v:0", "trailing\\"};
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        std::vector<std::string> read;
        std::string why;
        ASSERT_TRUE(ReadPowerShellLine("cmd " + PowerShellQuoted(word), read, why)) << why;
        EXPECT_EQ(read, (std::vector<std::string>{"cmd", word}));
        ExpectShellRunsExactly("/bin/sh", "ffmpeg " + ShQuoted(word), {word});
    }
    // a first word that needs quotes is called
    EXPECT_EQ(PowerShellCommand({"my ffmpeg", "-i"}), "& 'my ffmpeg' -i");
    EXPECT_EQ(PowerShellCommand({"ffmpeg", "-i"}), "ffmpeg -i");
}

// The reader against PowerShell's documented rules for single-quoted strings
// and for what stands outside them: it reads what is certain, refuses the rest.
TEST(MoviehostQuoteTest, ThePowerShellReaderKeepsToTheLanguagesRules)
{
    const struct {
        const char* line;
        std::vector<std::string> args;  // empty: refused
    } cases[] = {
        {"ffmpeg -i 'a b.avi'", {"ffmpeg", "-i", "a b.avi"}},
        {"ffmpeg 'it''s'", {"ffmpeg", "it's"}},                        // two quotes: one
        {"ffmpeg ''", {"ffmpeg", ""}},
        {"ffmpeg '$(x) `n \"q\" $y'", {"ffmpeg", "$(x) `n \"q\" $y"}},  // nothing expands inside
        {"ffmpeg '\xE2\x80\x98\xE2\x80\x98'", {"ffmpeg", "\xE2\x80\x98"}},  // a typographic quote doubled
        {"ffmpeg '\xE2\x80\x99\xE2\x80\x98'", {"ffmpeg", "\xE2\x80\x98"}},  // two of them, any two: the second
        {"ffmpeg \xE2\x80\x9A" "a\xE2\x80\x9B", {"ffmpeg", "a"}},       // opened and closed by typographic ones
        {"ffmpeg 'line\nbreak'", {"ffmpeg", "line\nbreak"}},
        {"& 'my ffmpeg' -i x", {"my ffmpeg", "-i", "x"}},
        {"ffmpeg -c:v libx264 +faststart", {"ffmpeg", "-c:v", "libx264", "+faststart"}},
        {"ffmpeg 'a'b", {}},            // glued to a quoted string
        {"ffmpeg 'a\xE2\x80\x98" "b'", {}},  // a typographic quote alone ends the string
        {"ffmpeg 'open", {}},
        {"ffmpeg $x", {}},
        {"ffmpeg \"a\"", {}},
        {"ffmpeg `n", {}},
        {"ffmpeg a;b", {}},
        {"ffmpeg a|b", {}},
        {"ffmpeg a,b", {}},             // an array
        {"ffmpeg (x)", {}},
        {"ffmpeg @x", {}},
        {"ffmpeg 1e3", {}},             // a number
        {"'ffmpeg' -i", {}},            // a string, not a command
        {"", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> read;
        std::string why;
        const bool ok = ReadPowerShellLine(c.line, read, why);
        EXPECT_EQ(ok, !c.args.empty()) << c.line << ": " << why;
        if (ok) EXPECT_EQ(read, c.args) << c.line;
    }
}

TEST(MoviehostQuoteTest, TheJsonGivesTheListAndBothLines)
{
    const std::string name = "a$(touch INJECTED)b.avi";
    const nlohmann::json c = FixCommandJson(name);
    EXPECT_EQ(c["argv"].get<std::vector<std::string>>(), FixArguments(name));
    EXPECT_EQ(c["sh"].get<std::string>(), ShCommand(FixArguments(name)));
    EXPECT_EQ(c["powershell"].get<std::string>(), PowerShellCommand(FixArguments(name)));
    // invalid UTF-8 in a name is replaced, as in every other output
    EXPECT_EQ(FixArguments("bad\xFF.avi")[2], "bad\xEF\xBF\xBD.avi");
}

}  // namespace
