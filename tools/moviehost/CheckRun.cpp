#include "CheckRun.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CheckCommand.h"
#include "Budgets.h"
#include "ChildProcess.h"
#include "Desktop.h"
#include "FactsJson.h"
#include "Json.h"
#include "Judge.h"
#include "PlayerWindow.h"
#include "Scheduler.h"
#include "SheetName.h"
#include "Text.h"
#include "Writer.h"

namespace moviehost {

namespace {

bool Flag(const nlohmann::json& answer, const char* key)
{
    const auto v = answer.find(key);
    return v != answer.end() && v->is_boolean() && v->get<bool>();
}

std::string Text(const nlohmann::json& answer, const char* key)
{
    const auto v = answer.find(key);
    return v != answer.end() && v->is_string() ? v->get<std::string>() : std::string();
}

// The progress line the person watching reads, as the child reports it.
class ProgressLine {
public:
    ProgressLine(bool show, bool onErr, int index, int count)
        : show_(show), onErr_(onErr), console_(onErr ? ErrIsConsole() : OutIsConsole()), index_(index), count_(count)
    {
    }
    ~ProgressLine()
    {
        if (shown_) Write("\r                                                            \r");
    }
    void Show(double position, double length)
    {
        if (!show_) return;
        const std::string of = count_ > 1 ? Format(" (file %d of %d)", index_, count_) : "";
        const DWORD now = GetTickCount();
        if (console_) {
            Write(Format("\r  playing:    %s / %s%s   ", Seconds(position).c_str(), Seconds(length).c_str(), of.c_str()));
            shown_ = true;
        } else if (!written_ || now - last_ >= 1000) {
            written_ = true;
            last_ = now;
            Write(Format("  playing:    %s / %s%s\n", Seconds(position).c_str(), Seconds(length).c_str(), of.c_str()));
        }
    }

private:
    void Write(const std::string& text) { onErr_ ? Err(text) : Out(text); }
    const bool show_, onErr_, console_;
    const int index_, count_;
    bool shown_ = false, written_ = false;
    DWORD last_ = 0;
};

// One file in a child: its answer, or the judgement of its end.
struct ChildOutcome {
    FileRow row;
    bool sheetInReport = false;
    bool windowClosed = false;
};

std::string CurrentFolder()
{
    const DWORD n = GetCurrentDirectoryW(0, nullptr);
    std::wstring folder(n, L'\0');
    folder.resize(GetCurrentDirectoryW(n, &folder[0]));
    return Utf8(folder);
}

// Starts the child for one file, ahead of its turn: it gets its process and
// libraries ready and waits for its word (Go) to open its window.
std::unique_ptr<Player> StartChild(const CheckOptions& options, const std::string& file, size_t index, size_t count,
                                         const std::wstring& shotDir, const std::wstring& reportDir,
                                         const std::wstring& singleShot)
{
    ChildOptions given;
    given.wait = true;
    given.index = static_cast<int>(index);
    given.count = static_cast<int>(count);
    given.quick = options.quick;
    given.timeout = options.timeout;
    const std::string name = SheetName(file);
    if (!singleShot.empty()) given.sheets.push_back(Utf8(singleShot));
    if (!shotDir.empty()) given.sheets.push_back(Utf8(shotDir + L"\\" + Wide(name)));
    if (!reportDir.empty()) given.reportSheet = Utf8(reportDir + L"\\" + Wide(name));
    // The folder the files are relative to, as an argument: a process cannot
    // start in a folder whose path is longer than MAX_PATH, as a game's may be.
    given.folder = CurrentFolder();
    given.file = file;
    const std::vector<std::string> args = ChildArguments(given);
    std::unique_ptr<Player> child(new ChildProcess);
    child->Start(args, options.timeout);
    return child;
}

// The outcome of a child told to go: its answer, or once it is `over`, the
// judgement of its end; false while neither is known. An answer it could not
// read waits for its end, which says more.
bool OutcomeOf(const Player& child, const std::string& file, const PlatformFacts& platform, double speed, bool over,
               ChildOutcome& outcome)
{
    Facts facts;
    std::string why;
    const nlohmann::json& answer = child.answer();
    const auto seen = child.answered() ? answer.find("facts") : answer.end();
    const bool read = child.answered() && seen != answer.end() && FactsFromJson(*seen, facts, why);
    if (!read) {
        if (!over) return false;
        facts = Facts();
        facts.path.file = file;
        facts.process = child.end();
        if (facts.process.end == ProcessFacts::End::kAnswered) facts.process.end = ProcessFacts::End::kExited;
        facts.container = ReadContainerFile(file);  // a size change in it is the likely cause of a hang
        facts.budgets.speed = speed;  // its limits were the parent's
    }
    // judged once, here, knowing what the platform does with every movie
    facts.platform = platform;
    outcome.row = RowOf(file, Judge(facts));
    outcome.row.seen = SeenOf(facts);
    outcome.row.hasSeen = true;
    if (read) {
        outcome.row.sheet = Text(answer, "sheet_shown");
        outcome.sheetInReport = Flag(answer, "sheet_in_report");
        outcome.windowClosed = Flag(answer, "window_closed");
    }
    return true;
}

#ifdef MOVIEHOST_TEST_FAULTS
// The test build's: MOVIEHOST_TEST_WINDOW_LOG=FILE appends a JSON line a
// player once its process has ended: its file ("" for the platform's check),
// the slot it was given, when it was told to open its window there, its
// window as it read it (frame and opening time, null when it gave no answer),
// when the parent had its outcome and when it saw its process end, by which
// time the window was gone. MOVIEHOST_TEST_ANSWER_LOG=FILE appends a line a
// file: the player's answer, the platform's facts it was judged with and the
// JSON line written of it.
void AppendLine(const char* variable, const std::string& line)
{
    const char* path = std::getenv(variable);
    if (!path) return;
    HANDLE h = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(h);
}

class WindowLog {
public:
    void Write(const std::string& file, const ScreenRect& slot, uint64_t goMs, const Player& child,
               uint64_t outcomeMs)
    {
        nlohmann::json window = nullptr;
        const nlohmann::json& answer = child.answer();
        if (child.answered() && answer.contains("window") && answer["window"].is_object()) window = answer["window"];
        const nlohmann::json line = {{"file", file},
                                     {"slot", {slot.left, slot.top, slot.right, slot.bottom}},
                                     {"go_ms", goMs},
                                     {"window", window},
                                     {"outcome_ms", outcomeMs},
                                     {"closed_ms", ClockMs()}};
        AppendLine("MOVIEHOST_TEST_WINDOW_LOG", JsonText(line) + "\n");
    }
};

void LogAnswer(const nlohmann::json& answer, const PlatformFacts& platform, const std::string& jsonLine)
{
    nlohmann::json line;
    if (!ParseJsonText(jsonLine, line)) return;
    AppendLine("MOVIEHOST_TEST_ANSWER_LOG",
               JsonText(nlohmann::json{{"answer", answer}, {"platform", PlatformToJson(platform)}, {"line", line}}) +
                   "\n");
}
#else
class WindowLog {
public:
    void Write(const std::string&, const ScreenRect&, uint64_t, const Player&, uint64_t) {}
};
void LogAnswer(const nlohmann::json&, const PlatformFacts&, const std::string&) {}
#endif

// A window of the platform's renderer that a player could not keep within
// its slot lay over the slots beside it: what was read there while it was
// open is not to be trusted, and the check says so (once its process ended).
void SayOtherWindowsOutside(const std::string& file, const ScreenRect& slot, const Player& child)
{
    if (!child.answered()) return;
    const nlohmann::json& answer = child.answer();
    const auto w = answer.find("window");
    if (w == answer.end() || !w->is_object() || !w->contains("others") || !(*w)["others"].is_array()) return;
    for (const nlohmann::json& other : (*w)["others"]) {
        const auto kept = other.find("kept");
        if (kept == other.end() || !kept->is_array() || kept->size() != 4) continue;
        bool numbers = true;
        for (const nlohmann::json& n : *kept) numbers = numbers && n.is_number();
        if (!numbers) continue;
        const double l = (*kept)[0], t = (*kept)[1], r = (*kept)[2], b = (*kept)[3];
        if (l >= slot.left && t >= slot.top && r <= slot.right && b <= slot.bottom) continue;
        Err(Format("moviehost: the platform opened a window of its own renderer for %s at %.0f,%.0f-%.0f,%.0f, "
                   "outside its window's place %d,%d-%d,%d, over those beside it: the files checked beside it "
                   "meanwhile may be judged by its picture; check them again with --jobs 1\n",
                   file.c_str(), l, t, r, b, slot.left, slot.top, slot.right, slot.bottom));
    }
}

// A document a writer writes whole into `path`; `what` ("report") names it
// on the standard output once written, or nothing when empty. A file that
// cannot be written is said, and the check goes on.
Sink FileSink(const std::wstring& path, const std::string& what)
{
    return [path, what](const std::string& text) {
        std::string error;
        if (!WriteUtf8File(path, text, error))
            Err("moviehost: " + error + "\n");
        else if (!what.empty())
            Out(what + ": " + Utf8(path) + "\n");
    };
}

// The processors this machine gives its programs (under Wine, the host's).
unsigned Cores()
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1u;
}

// The scheduler's world under Windows: players are child processes of this
// program, outcomes are judged here and go to the writers.
class Run : public SchedulerHost {
public:
    Run(const CheckOptions& options, const std::wstring& shotDir, const std::wstring& reportDir, const std::wstring& singleShot,
        Writer& writers, size_t slots, unsigned cores)
        : options_(options), shotDir_(shotDir), reportDir_(reportDir), singleShot_(singleShot), writers_(writers),
          outcomes_(options.files.size()), several_(slots > 1), slots_(slots), cores_(cores)
    {
        summary.given = options.files.size();
    }

    RunSummary summary;

    std::unique_ptr<Player> StartFile(size_t i) override
    {
        return StartChild(options_, options_.files[i], i + 1, options_.files.size(), shotDir_, reportDir_, singleShot_);
    }
    std::unique_ptr<Player> StartPlatform(const ScreenRect& at) override
    {
        std::unique_ptr<Player> child(new ChildProcess);
        ChildOptions given;
        given.selfCheck = true;
        given.x = at.left;
        given.y = at.top;
        child->Start(ChildArguments(given), 0.0);
        return child;
    }
    Measured PlatformKnown(const Player& child) override
    {
        std::string why;
        const nlohmann::json& answer = child.answer();
        const auto found = child.answered() ? answer.find("platform") : answer.end();
        if (found == answer.end() || !PlatformFromJson(*found, platform_, why)) {
            platform_ = PlatformFacts();
            platform_.process = child.end();
            if (platform_.process.end == ProcessFacts::End::kAnswered) platform_.process.end = ProcessFacts::End::kExited;
        }
        writers_.Platform(JudgePlatform(platform_));
        return Measure();
    }
    bool Known(size_t i, const Player& child, bool over, bool& windowClosed) override
    {
        ChildOutcome outcome;
        if (!OutcomeOf(child, options_.files[i], platform_, speed_, over, outcome)) return false;
        windowClosed = outcome.windowClosed;
        if (child.answered())
            answers_.push_back({i, child.answer()});
        outcomes_[i] = std::move(outcome);
        return true;
    }
    bool CheckAgain(size_t i) override { return ToCheckAgain(outcomes_[i].row.judgement); }
    void Again(size_t i, size_t beside) override
    {
        progress_.reset();
        const Judgement& j = outcomes_[i].row.judgement;
        std::string why;
        for (const Reason& r : j.reasons)
            if (why.empty() && EntryOf(r.code) && EntryOf(r.code)->implies == Implies::kNotJudged)
                why = Format("%d: ", CodeNumber(r.code)) + Words(r);
        const std::string besides =
            beside == 0 ? std::string()
                        : Format(", with %u other player%s running beside it", static_cast<unsigned>(beside),
                                 beside == 1 ? "" : "s");
        Err("moviehost: " + options_.files[i] + " is checked again at the end of the run, alone" + besides +
            ": this machine may not have kept up with it (" + why + ")\n");
        if (!options_.json) Out("  again:      checked once more at the end of the run, alone\n");
    }
    void Fewer(size_t i, size_t from, size_t to) override
    {
        Err(Format("moviehost: the machine did not keep up with %s beside other players: checking at most %u file%s "
                   "at a time for the rest, not %u\n",
                   options_.files[i].c_str(), static_cast<unsigned>(to), to == 1 ? "" : "s",
                   static_cast<unsigned>(from)));
    }
    void Turn(size_t i) override
    {
        const bool talk = !options_.json;
        const size_t count = options_.files.size();
        const std::string& file = options_.files[i];
        if (talk)
            Out(count > 1 ? Format("file %u of %u: ", static_cast<unsigned>(i + 1), static_cast<unsigned>(count)) + file + "\n"
                          : file + "\n");
        progress_.reset(new ProgressLine(talk || ErrIsConsole(), !talk, static_cast<int>(i + 1), static_cast<int>(count)));
    }
    void Progress(double position, double length) override
    {
        if (progress_) progress_->Show(position, length);
    }
    void Write(size_t i) override
    {
        progress_.reset();
        ChildOutcome& outcome = outcomes_[i];
        const std::string& file = options_.files[i];
        if (outcome.sheetInReport) outcome.row.sheetFile = SheetName(file);
        writers_.File(outcome.row);
        for (const auto& a : answers_)
            if (a.first == i) LogAnswer(a.second, platform_, JsonLine(file, outcome.row.judgement, outcome.row.sheet));
        summary.tally.Add(outcome.row.judgement.verdict);
        for (const Reason& r : outcome.row.judgement.reasons)
            summary.died += CodeNumber(r.code) / 100 == 6 || r.code == ReasonCode::kMachinePlayerNoAnswer ||
                            r.code == ReasonCode::kNoAnswerInTimePlaying;
        outcome = ChildOutcome();
    }
    void Ended(size_t i, const ScreenRect& slot, const Player& child, uint64_t goMs, uint64_t knownMs) override
    {
        const std::string file = i == kPlatform ? std::string() : options_.files[i];
        log_.Write(file, slot, goMs, child, knownMs);
        if (several_ && i != kPlatform) SayOtherWindowsOutside(file, slot, child);
    }
    uint64_t NowMs() override { return ClockMs(); }
    void Idle() override { Sleep(20); }

private:
    const CheckOptions& options_;
    const std::wstring shotDir_, reportDir_, singleShot_;
    Writer& writers_;
    std::vector<ChildOutcome> outcomes_;
    std::vector<std::pair<size_t, nlohmann::json>> answers_;  // for the test build's log of answers
    // The platform's check timed its known movies: the machine's speed, and
    // with --jobs auto how many players it holds at once.
    Measured Measure()
    {
        std::vector<double> seconds;
        for (const PlatformMovieFacts& m : platform_.movies) seconds.push_back(m.seconds);
        speed_ = Speed::FromCheck(seconds);
        Measured m;
        m.speed = speed_;
        if (speed_ >= 1.1)
            Err(Format("moviehost: the platform's own check took %.1f times as long as on an idle machine: every "
                       "file's time limits are that much longer\n",
                       speed_));
        if (options_.jobs == kJobsAuto) {
            m.atOnce = static_cast<size_t>(JobsFor(cores_, speed_));
            const size_t n = std::min(m.atOnce, slots_);
            const bool slow = JobsFor(cores_, speed_) < JobsFor(cores_, 1.0);
            Err(Format("moviehost: --jobs auto: %u file%s at a time (%u cores, about %.2f a player%s)\n",
                       static_cast<unsigned>(n), n == 1 ? "" : "s", cores_, kPlayerCores,
                       slow ? ", fewer for a machine that slow" : ""));
        }
        return m;
    }

    const bool several_;
    const size_t slots_;
    const unsigned cores_;
    double speed_ = 1.0;
    PlatformFacts platform_;
    std::unique_ptr<ProgressLine> progress_;
    WindowLog log_;
};

}  // namespace

int CheckFiles(const CheckOptions& options, const std::wstring& shotDir, const std::wstring& reportDir,
               const std::wstring& singleShot)
{
    // A slot a window: side by side, so that no player's window covers
    // another's, which it reads off the screen.
    const SIZE frame = FrameSize();
    // --jobs auto: as many as the cores hold, fewer once the platform's
    // check has measured a slow machine
    const unsigned cores = Cores();
    const int jobs = options.jobs == kJobsAuto ? JobsFor(cores, 1.0) : options.jobs;
    const ChosenSlots chosen =
        ChooseSlots(WorkArea(), frame.cx, frame.cy, jobs, ScreenShows, options.jobs == kJobsAuto);
    for (const std::string& said : chosen.said) Err(said);

    const size_t count = options.files.size();
    Writers writers;
    const bool talk = !options.json;
    const Sink out = [](const std::string& text) { Out(text); };
    if (talk)
        writers.Add(MakeTextWriter(out, options.check && count > 1));
    else
        writers.Add(MakeJsonLinesWriter(out));
    if (!reportDir.empty()) writers.Add(MakeHtmlWriter(FileSink(reportDir + L"\\index.html", talk ? "report" : "")));
    if (!options.junit.empty()) writers.Add(MakeJunitWriter(FileSink(Wide(options.junit), "")));
    if (!options.csv.empty()) writers.Add(MakeCsvWriter(FileSink(Wide(options.csv), "")));

    Run run(options, shotDir, reportDir, singleShot, writers, chosen.slots.size(), cores);
    Scheduler(run, chosen.slots, count).Run();
    writers.Summary(run.summary);
    return ExitStatus(run.summary.tally);
}

}  // namespace moviehost
