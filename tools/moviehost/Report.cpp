/*
 * Turns the judgements of checked files into three forms: text blocks for a console, JSON lines
 * for programs, and a single HTML page. Each form has a formatter (TextBlock, JsonLine,
 * ReportPage) and a small Writer that hands its output to a sink. The text and JSON writers send a
 * file's output as soon as its row arrives, while the HTML writer keeps the rows until Summary,
 * because sorting, counting and grouping need the whole set. RowOf rounds a judgement's numbers
 * before the row reaches a writer, so the three forms start from the same figures. The fixes come
 * from one place, Fixes, so a repeated code brings its fix once in each of them.
 */
#include "Report.h"

#include "Writer.h"

#include <algorithm>
#include <cmath>

#include "Figures.h"
#include "FixCommand.h"
#include "Judge.h"
#include "Json.h"
#include "Quote.h"
#include "Text.h"

namespace moviehost {

namespace {

using Line = nlohmann::ordered_json;

// CodesOf and ParamsOf walk a list in the same way and leave no reason out, so entry i of each
// belongs to the same reason and a reader can pair them by index.
Line WordsOf(const std::vector<Reason>& reasons)
{
    // Made an array at once: a default Line is null, and an empty list would then be written as
    // null instead of [].
    Line out = Line::array();
    for (const Reason& r : reasons) out.push_back(Words(r));
    return out;
}

Line CodesOf(const std::vector<Reason>& reasons)
{
    Line out = Line::array();
    for (const Reason& r : reasons) out.push_back(CodeNumber(r.code));
    return out;
}

// Each reason's parameters, in the order of the reasons: what a program needs
// to act on a code without reading its words.
Line ParamsOf(const std::vector<Reason>& reasons)
{
    Line out = Line::array();
    for (const Reason& r : reasons) {
        // An array from the start for the same cause: a reason without numbers gives [], so a
        // reader can loop over it without a test.
        Line numbers = Line::array();
        for (double n : r.numbers) numbers.push_back(JsonNumber<Line>(n));
        out.push_back({{"texts", r.texts}, {"numbers", numbers}});
    }
    return out;
}

// Null stands for a value that was not measured, so that a reader can tell it from a measured 0.
// The Figure called with a FigureKind is another function, which gives text for people.
Line Figure(bool has, double value) { return has ? JsonNumber<Line>(value) : Line(nullptr); }

// The fixes of a file's reasons, then of its notes, each code once.
std::vector<std::pair<ReasonCode, const Fix*>> Fixes(const Judgement& j)
{
    // Reasons are walked before notes, so a code found in both keeps its place among the reasons:
    // reasons A, B and notes B, C give A, B, C when each has a fix. The entries hold the pointers
    // FixFor returned, not copies of the fixes.
    std::vector<std::pair<ReasonCode, const Fix*>> fixes;
    for (const std::vector<Reason>* list : {&j.reasons, &j.notes})
        for (const Reason& r : *list) {
            const Fix* fix = FixFor(r.code);
            bool seen = false;
            for (const auto& f : fixes) seen = seen || f.first == r.code;
            // A code without a fix is dropped here, so callers may use the pointer without testing
            // it for null.
            if (fix && !seen) fixes.push_back({r.code, fix});
        }
    return fixes;
}

// One object for each entry of Fixes, with the same keys whether or not the fix is a command, so
// that a reader need not test which keys exist.
Line FixesOf(const std::string& file, const Judgement& j)
{
    Line out = Line::array();
    for (const auto& f : Fixes(j)) {
        Line fix = {{"code", CodeNumber(f.first)}, {"words", f.second->words}};
        // the one line for every shell only where each reads the name as it is
        const std::string command = f.second->command ? FixCommandFor(file) : std::string();
        // Null in two cases: the fix is no command, or FixCommandFor gave an empty string for this
        // name. In the second case argv, sh and powershell below are still filled, so a null here
        // does not mean that there is no command.
        fix["command"] = command.empty() ? Line(nullptr) : Line(command);
        if (f.second->command) {
            const std::vector<std::string> args = FixArguments(file);
            fix["argv"] = args;
            fix["sh"] = ShCommand(args);
            fix["powershell"] = PowerShellCommand(args);
        } else {
            // Set to null rather than left out, to keep the keys of a fix the same in both
            // branches.
            fix["argv"] = nullptr;
            fix["sh"] = nullptr;
            fix["powershell"] = nullptr;
        }
        out.push_back(std::move(fix));
    }
    return out;
}

// The lines are in order of how far the check came: each early return stops before fields that
// mean nothing at that stage. Each label is padded to 12 characters, as are those that TextBlock
// adds, so that the values stand in one column; a new label has to keep that width.
std::vector<std::string> DetailLines(const Seen& s, const Judgement& j)
{
    std::vector<std::string> lines;
    if (!s.answered) {
        // nothing was seen but the player's end: the reasons and the notes say it
        lines.push_back("checked:    in a player process of its own, which gave no answer");
        return lines;
    }
    // No line at all for a path that does not open: TextBlock still prints the result with its
    // reasons after this.
    if (!s.pathOpens) return lines;
    if (!s.rendered) {
        lines.push_back("rendered:   no: " + (s.notRenderedWhy.empty() ? std::string("no video reached a renderer") : s.notRenderedWhy));
        return lines;
    }
    std::string rendered = "rendered:   yes";
    if (s.soundLeftOver) rendered += ", but its sound reaches no renderer";
    // The wording depends on whether the sound was named just before. Both left over gives "yes,
    // but its sound reaches no renderer, nor does a video stream"; the video alone gives "yes, but
    // a video stream reaches no renderer".
    if (s.videoLeftOver) rendered += s.soundLeftOver ? ", nor does a video stream" : ", but a video stream reaches no renderer";
    lines.push_back(rendered);
    if (s.hasLength) lines.push_back("length:     " + Seconds(s.length));
    if (s.hasDeclared) lines.push_back("declared:   " + Seconds(s.declared) + " in the file's own header");
    if (s.width > 0) lines.push_back(Format("size:       %ldx%ld", static_cast<long>(s.width), static_cast<long>(s.height)));

    // There is no default case: a value added to Seen::End prints no end line until it gets a case
    // here.
    switch (s.end) {
    case Seen::End::kWindowClosed: lines.push_back("end:        window closed after " + Seconds(s.stoppedAt)); break;
    case Seen::End::kNeverPlaying:
        lines.push_back("end:        the module never read it as playing (IsPlaying false at once)");
        break;
    case Seen::End::kReached: lines.push_back("end:        reached " + Seconds(s.stoppedAt) + " after Play"); break;
    case Seen::End::kNotChecked: lines.push_back("end:        not checked (--quick)"); break;
    case Seen::End::kNotReached:
        lines.push_back("end:        not reached within " + Seconds(s.timeLimit) + " (IsPlaying still true)");
        break;
    }

    // Whether there is a coverage is taken from the judgement, not from what was seen, so this
    // line agrees with the coverage in the JSON and on the page.
    if (j.hasCoverage)
        lines.push_back("picture:    covers " + Figure(j.coverage, FigureKind::kPercent) + " of the 800x600 rectangle, " +
                        (s.drawnOutside ? "something drawn" : "nothing") + " outside it");
    else
        lines.push_back("picture:    none looked at: playback ended at once");
    if (s.compared) {
        // The string made by the inner Format lives until the end of the whole call, so its
        // c_str() may be passed on here. Moved into a variable of its own, the pointer would
        // dangle.
        lines.push_back(Format("compared:   %d looks against the movie's own %ldx%ld frames: %s", s.looks,
                               static_cast<long>(s.frameWidth), static_cast<long>(s.frameHeight),
                               s.looksWrong == 0 ? "each shows its frame" : Format("%d differ", s.looksWrong).c_str()));
    } else if (!s.notComparedWhy.empty() && j.hasCoverage) {
        // Said only when there was a picture to compare; without coverage the line above has
        // already told that none was looked at.
        lines.push_back("compared:   no: " + s.notComparedWhy);
    }
    return lines;
}

// The verdict names in these selectors are the strings VerdictClass returns, and the show- ids are
// written out in ReportPage: a rename has to reach all three places. The ~ selector matches later
// siblings under the same parent, so the radio inputs must stay direct neighbours of the table;
// wrapped in an element of their own they would hide nothing.
const char kStyle[] =
    "body{font-family:sans-serif;background:#fafafa;color:#222;margin:1.5em}"
    // The table lays itself out from its content: a column never narrower
    // than its longest unbreakable part, so nothing spills out of its cell;
    // the reasons take whatever the sheet and the narrow columns leave.
    "table{border-collapse:collapse;width:100%}"
    "th,td{border:1px solid #ccc;padding:.4em .6em;vertical-align:top;text-align:left}"
    "th{background:#eee}"
    "td.file>div{min-width:13em}td.reasons{width:100%}"
    "td.number,.count{white-space:nowrap}td.number{text-align:right}"
    "td.sheet img{width:clamp(160px,calc(100vw - 58em),540px);display:block}"
    "tr.group th{background:#ddd;font-size:110%}"
    // a verdict's colour on the verdict, its count and its group's heading;
    // the rows' own text stays plain
    ".verdict.plays,.count.plays,tbody.plays th{color:#080;font-weight:bold}"
    ".verdict.partial,.count.partial,tbody.partial th{color:#b60;font-weight:bold}"
    ".verdict.does-not-play,.count.does-not-play,tbody.does-not-play th{color:#c00;font-weight:bold}"
    ".verdict.not-judged,.count.not-judged,tbody.not-judged th{color:#36c;font-weight:bold}"
    "ul{margin:0;padding-left:1.2em}"
    "#faults{margin:.5em 0 1em}#faults li{margin:.2em 0}"
    "code{font-size:85%;background:#eee;padding:.1em .3em;overflow-wrap:anywhere}"
    ".path{font-family:monospace;font-size:85%;color:#555}"
    ".name{font-weight:bold}.long{overflow-wrap:anywhere}"
    "li.fix{color:#555}"
    // The filter: one radio input a verdict, before the table, so that a
    // rule of the page itself hides the other groups. No script, no server.
    "#filter{margin:1em 0 .5em}#filter label{margin-right:1.2em;cursor:pointer}"
    "#show-does-not-play:checked~table tbody:not(.does-not-play),"
    "#show-partial:checked~table tbody:not(.partial),"
    "#show-plays:checked~table tbody:not(.plays),"
    "#show-not-judged:checked~table tbody:not(.not-judged){display:none}";

// The result serves as the class of a cell and of a tbody, and must match the selectors in kStyle.
// The last verdict leaves the switch by break, so the function returns a string whatever value it
// is given.
const char* VerdictClass(Verdict v)
{
    switch (v) {
    case Verdict::kPlays: return "plays";
    case Verdict::kPartial: return "partial";
    case Verdict::kNotJudged: return "not-judged";
    case Verdict::kDoesNotPlay: break;
    }
    return "does-not-play";
}

// A group's heading: "do not play: 3 files".
const char* GroupWords(Verdict v)
{
    switch (v) {
    case Verdict::kPlays: return "play";
    case Verdict::kPartial: return "partial";
    case Verdict::kNotJudged: return "not judged";
    case Verdict::kDoesNotPlay: break;
    }
    return "do not play";
}

// How much a verdict asks of the person, most first on the page: a file that
// does not play, then one that plays with a fault, then one this machine
// could not judge (check it again), then one that plays.
int Urgency(Verdict v)
{
    // Only the order of these numbers matters, but the least must stay 0: FaultKind's worst starts
    // there and is raised with max.
    switch (v) {
    case Verdict::kPlays: return 0;
    case Verdict::kNotJudged: return 1;
    case Verdict::kPartial: return 2;
    case Verdict::kDoesNotPlay: break;
    }
    return 3;
}

// A run of more characters than this between two separators is no word (a
// name of 250 p's, a hash): it may break anywhere rather than widen its column
// past the window.
constexpr size_t kLongestWord = 24;

// Marks a piece that is too long to be kept whole. Its length is taken before escaping, so an &
// counts as one character and not as the five of its entity.
std::string Segment(const std::string& text)
{
    size_t chars = 0;
    // Counts characters, not bytes: in UTF-8 the bytes after a character's first have the form
    // 10xxxxxx and are passed over. A two-byte é (C3 A9) thus counts once. 24 characters stay
    // plain, 25 get the span.
    for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
    return chars > kLongestWord ? "<span class=\"long\">" + Html(text) + "</span>" : Html(text);
}

// A path or a name in HTML that may wrap after each separator of folders and
// of the words of a name (\ / _ -) and before a dot, and nowhere else.
std::string Wrapped(const std::string& path)
{
    // Traced on "a_b.avi": the _ at 1 cuts after itself and gives "a_", the dot at 3 cuts before
    // itself and gives "b", and ".avi" is left for the end, so the result is a_<wbr>b<wbr>.avi.
    // Cuts fall only beside ASCII characters, so a multi-byte character is not split, and each
    // piece is escaped after the cut, so an entity is not split either.
    std::string out;
    size_t from = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        const bool after = c == '\\' || c == '/' || c == '_' || c == '-';
        // A dot that already begins a piece makes no cut: in "x/.git" the slash has just cut
        // there, and a second cut would add an empty piece and another break.
        const bool before = c == '.' && i > from;
        if (!after && !before) continue;
        const size_t cut = after ? i + 1 : i;
        out += Segment(path.substr(from, cut - from)) + "<wbr>";
        from = cut;
    }
    return out + Segment(path.substr(from));
}

// A reason's words in HTML: a token longer than a word (a path it quotes) may
// wrap as a path does; words and numbers never.
std::string Prose(const std::string& text)
{
    std::string out;
    size_t from = 0;
    // The <= gives the empty token after a trailing space its turn, and an empty text one turn
    // that adds nothing. The loop ends because the last token sets space to the size, which puts
    // from one past it.
    while (from <= text.size()) {
        size_t space = text.find(' ', from);
        if (space == std::string::npos) space = text.size();
        const std::string token = text.substr(from, space - from);
        size_t chars = 0;
        for (unsigned char c : token) chars += (c & 0xC0) != 0x80;
        out += chars > kLongestWord ? Wrapped(token) : Html(token);
        // Puts back the space that the split took out. The last token has none after it, so the
        // text keeps its spaces exactly, double ones included.
        if (space < text.size()) out += ' ';
        from = space + 1;
    }
    return out;
}

// Groups first, by urgency; inside a group, by path, so that the same files
// give the same page whatever order the runs that checked them took.
bool RowBefore(const ReportRow& a, const ReportRow& b)
{
    // Compared with > because the most urgent goes first, while paths ascend by byte value.
    // ReportPage relies on this order to find each verdict's rows side by side.
    const int va = Urgency(a.judgement.verdict), vb = Urgency(b.judgement.verdict);
    if (va != vb) return va > vb;
    return a.file < b.file;
}

// Filled by position in FaultKinds, so the order of the fields matters.
struct FaultKind {
    ReasonCode code;
    int files = 0;
    std::string words;  // the kind's own words, or the first file's reason
    int worst = 0;      // the most urgent verdict of a file that has it
};

// One line a kind of fault: the most files first, then the kind that stops
// files playing before the one that leaves them partial.
std::vector<FaultKind> FaultKinds(const std::vector<ReportRow>& rows)
{
    // Counts files, not reasons, and looks at reasons only: notes add no kind. The search through
    // the kinds is linear, which suits a list bounded by the number of reason codes.
    std::vector<FaultKind> kinds;
    for (const ReportRow& row : rows) {
        std::vector<ReasonCode> seen;
        for (const Reason& r : row.judgement.reasons) {
            // A file that has the same code twice, say for two moments of the movie, must count
            // once in "n files".
            if (std::find(seen.begin(), seen.end(), r.code) != seen.end()) continue;
            seen.push_back(r.code);
            auto k = std::find_if(kinds.begin(), kinds.end(), [&](const FaultKind& f) { return f.code == r.code; });
            if (k == kinds.end()) {
                const char* words = KindWords(r.code);
                // Without general words for the code, the first row's own reason stands for the
                // kind. ReportPage passes its rows sorted, so that is the reason of the most
                // urgent file, and among equals of the first path.
                kinds.push_back({r.code, 0, words ? words : Words(r), 0});
                // Taken anew because push_back may move the vector's storage, which would leave
                // the old iterator invalid.
                k = kinds.end() - 1;
            }
            ++k->files;
            k->worst = std::max(k->worst, Urgency(row.judgement.verdict));
        }
    }
    std::stable_sort(kinds.begin(), kinds.end(), [](const FaultKind& a, const FaultKind& b) {
        if (a.files != b.files) return a.files > b.files;
        // With equal file counts the higher worst goes first: two kinds with 3 files each, one
        // with worst 3 and one with worst 2, come in that order. The code number settles the rest,
        // and since a code has one entry here, the order does not depend on that of the rows.
        return a.worst != b.worst ? a.worst > b.worst : CodeNumber(a.code) < CodeNumber(b.code);
    });
    return kinds;
}

std::string Files(int n) { return Format("%d %s", n, n == 1 ? "file" : "files"); }

// A row's ffmpeg command with its file's name, for sh and for PowerShell,
// each labelled, folded away until asked for; empty when no fix of the row
// is a command.
std::string CommandItem(const std::string& file, const Judgement& j)
{
    // Asks Fixes, so a command that belongs to a note's code counts as well as one that belongs to
    // a reason's. The item appears once, however many of the row's fixes are commands.
    bool command = false;
    for (const auto& f : Fixes(j)) command = command || f.second->command;
    if (!command) return {};
    // inside an element only & and < need escaping: the quotes stay quotes,
    // a tenth of a large page's bytes
    const auto text = [](const std::string& command) {
        // For the content of an element only: quotes pass unchanged, so this text must not be put
        // in an attribute, where Html is the one to use.
        std::string out;
        out.reserve(command.size() + 16);
        for (char c : command) {
            if (c == '&')
                out += "&amp;";
            else if (c == '<')
                out += "&lt;";
            else
                out += c;
        }
        return out;
    };
    const std::vector<std::string> args = FixArguments(file);  // valid UTF-8
    // a command is no word: it may break anywhere rather than widen the column
    return "<li class=\"fix\"><details><summary>its ffmpeg command</summary>sh: <code class=\"sh long\">" +
           text(ShCommand(args)) + "</code><br>PowerShell: <code class=\"powershell long\">" + text(PowerShellCommand(args)) +
           "</code></details></li>";
}

}  // namespace

// The verdict, then the reasons: a colon before the first and semicolons between the rest, as in
// "verdict: a; b". Without reasons the verdict stands alone, with no colon. Notes are left out;
// TextBlock prints them on lines of their own.
std::string ResultWords(const Judgement& j)
{
    std::string out = VerdictWords(j.verdict);
    for (size_t k = 0; k < j.reasons.size(); ++k) out += (k ? "; " : ": ") + Words(j.reasons[k]);
    return out;
}

// A null `seen` leaves out the details and keeps the rest. The file's name is used for the
// commands only: the block has no heading that names the file.
std::string TextBlock(const std::string& file, const Seen* seen, const Judgement& j, const std::string& sheet)
{
    std::string out;
    if (seen)
        for (const std::string& line : DetailLines(*seen, j)) out += "  " + line + "\n";
    if (!sheet.empty()) out += "  sheet:      " + ValidUtf8(sheet) + "\n";
    for (const Reason& note : j.notes) out += "  note:       " + Words(note) + "\n";
    out += "  result:     " + ResultWords(j) + "\n";
    bool command = false;
    for (const auto& f : Fixes(j)) {
        out += std::string("  fix:        ") + f.second->words + "\n";
        // Remembers that a command is wanted and prints it after the loop, so that several fixes
        // with a command share one pair of lines.
        command = command || f.second->command;
    }
    if (command) {
        const std::vector<std::string> args = FixArguments(file);
        out += "  sh:         " + ShCommand(args) + "\n";
        out += "  PowerShell: " + PowerShellCommand(args) + "\n";
    }
    return out;
}

// Expects figures that are already rounded, as RowOf leaves them; nothing is rounded here. The
// "kind" key tells this line from the platform's, which has the same schema number.
std::string JsonLine(const std::string& file, const Judgement& j, const std::string& sheet)
{
    // Each inner pair begins with a string, which makes the library build an object and not an
    // array of arrays. The ordered type keeps the keys in the order written here, so lines from
    // two runs can be compared as text.
    const Line line = {{"schema", kJsonSchema},
                       {"kind", "file"},
                       {"file", file},
                       {"verdict", VerdictWords(j.verdict)},
                       {"reasons", WordsOf(j.reasons)},
                       {"codes", CodesOf(j.reasons)},
                       {"params", ParamsOf(j.reasons)},
                       {"length_s", Figure(j.hasLength, j.length)},
                       {"end_s", Figure(j.hasEnd, j.end)},
                       {"coverage", Figure(j.hasCoverage, j.coverage)},
                       {"warnings", WordsOf(j.notes)},
                       {"warning_codes", CodesOf(j.notes)},
                       {"warning_params", ParamsOf(j.notes)},
                       {"sheet", sheet.empty() ? Line(nullptr) : Line(sheet)},
                       {"fixes", FixesOf(file, j)}};
    return JsonText(line) + "\n";
}

// The same three parallel lists as a file's line, without the keys that need a file, such as
// "verdict", "length_s" or "fixes".
std::string PlatformJsonLine(bool passed, const std::vector<Reason>& faults)
{
    const Line line = {{"schema", kJsonSchema}, {"kind", "platform"}, {"passed", passed},
                       {"reasons", WordsOf(faults)}, {"codes", CodesOf(faults)}, {"params", ParamsOf(faults)}};
    return JsonText(line) + "\n";
}

void Tally::Add(Verdict verdict)
{
    switch (verdict) {
    case Verdict::kPlays: ++plays; break;
    case Verdict::kPartial: ++partial; break;
    case Verdict::kNotJudged: ++notJudged; break;
    case Verdict::kDoesNotPlay: ++failed; break;
    }
}

// A fault outweighs a file that was not judged: 1 failed and 2 not judged give 1. kExitNotJudged
// is returned when no file is partial or failed but some were not judged, and an empty tally gives
// 0.
int ExitStatus(const Tally& t) { return t.partial + t.failed ? 1 : t.notJudged ? kExitNotJudged : 0; }

// With 3 checked of 5 given, 2 of them playing and 1 not, this gives "3 of 5 files checked: 2
// play, 0 partial, 1 does not play". The part on files not judged appears only when there are
// some. TextWriter inserts text before the final newline, so the line must go on ending with one.
std::string SummaryLine(const Tally& t, size_t given)
{
    const unsigned checked = static_cast<unsigned>(t.Checked());
    const std::string files = checked == given ? Format("%u files", checked)
                                               : Format("%u of %u files checked", checked, static_cast<unsigned>(given));
    const std::string notJudged = t.notJudged ? Format(", %d not judged", t.notJudged) : std::string();
    return Format("%s: %d %s, %d partial, %d %s%s\n", files.c_str(), t.plays, t.plays == 1 ? "plays" : "play",
                  t.partial, t.failed, t.failed == 1 ? "does not play" : "do not play", notJudged.c_str());
}

// Both kinds of quotes are escaped too, so the result fits inside a quoted attribute as well as in
// an element. Going byte by byte is right for UTF-8: the bytes of a multi-byte character are all
// above 127 and match none of the cases.
std::string Html(const std::string& text)
{
    std::string out;
    for (char c : ValidUtf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string ReportPage(const std::vector<ReportRow>& given, const std::vector<std::string>& notes)
{
    std::vector<ReportRow> rows = given;
    // Works on a copy, so the caller's order stays as it was. Both FaultKinds and the loop over
    // the groups below depend on this sort. It is stable, so rows with the same verdict and path
    // keep the order in which they were given.
    std::stable_sort(rows.begin(), rows.end(), RowBefore);
    Tally counts;
    int unchecked = 0;
    for (const ReportRow& row : rows) {
        counts.Add(row.judgement.verdict);
        // The comparison adds 1 for each note that says the end was not checked; the sum is then
        // worded as a number of files.
        for (const Reason& note : row.judgement.notes) unchecked += note.code == ReasonCode::kEndNotChecked;
    }
    const int plays = counts.plays, partial = counts.partial, failed = counts.failed, notJudged = counts.notJudged;

    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>moviehost check</title>\n<style>";
    // Appended as it is and not put through Format: the style holds percent signs, as in
    // width:100%, which Format would read as conversions.
    page += kStyle;
    page += "</style></head>\n<body>\n<h1>moviehost check</h1>\n";
    page += Format("<p id=\"summary\">%d of %u files play as a game host expects.", plays, static_cast<unsigned>(rows.size()));
    if (unchecked) page += " Quick check: the end of " + Files(unchecked) + " was not checked.";
    if (notJudged)
        page += " The machine that checked " + Files(notJudged) +
                " did not keep up well enough to judge them: check them again with fewer files at once or on a "
                "machine with more free cores.";
    page += "</p>\n";
    page += Format("<p id=\"counts\"><span class=\"count does-not-play\">%d %s</span>, "
                   "<span class=\"count partial\">%d partial</span>, <span class=\"count plays\">%d %s</span>",
                   failed, failed == 1 ? "does not play" : "do not play", partial, plays, plays == 1 ? "plays" : "play");
    if (notJudged) page += Format(", <span class=\"count not-judged\">%d not judged</span>", notJudged);
    page += "</p>\n";
    if (!notes.empty()) {
        page += "<ul id=\"notes\">";
        for (const std::string& note : notes) page += "<li>" + Html(note) + "</li>";
        page += "</ul>\n";
    }

    const std::vector<FaultKind> kinds = FaultKinds(rows);
    // Set when the fix of at least one listed kind is a command. It adds the paragraph after the
    // list, the one that "(the command below)" points to.
    bool command = false;
    if (!kinds.empty()) {
        page += "<h2>What is wrong</h2>\n<ul id=\"faults\">\n";
        for (const FaultKind& k : kinds) {
            page += Format("<li data-code=\"%d\"><b>%s</b>: ", CodeNumber(k.code), Files(k.files).c_str()) + Html(k.words);
            if (const Fix* fix = FixFor(k.code)) {
                page += ". <i>Fix:</i> " + Html(fix->words) + (fix->command ? " (the command below)" : "");
                command = command || fix->command;
            }
            page += "</li>\n";
        }
        page += "</ul>\n";
        if (command)
            page += "<p id=\"command\">The command, with IN the file and OUT.mp4 the new one (Debian's or any "
                    "recent ffmpeg), one line for sh, cmd and PowerShell: <code>" + Html(kFixCommand) +
                    "</code>. Each file's row gives it with the file's own name, quoted for sh and for PowerShell.</p>\n";
    }

    page += "<h2>Files</h2>\n";
    // The inputs share the name "show", so the browser keeps one of them chosen. The style has no
    // rule for show-all, which is why choosing it shows every group. The one for files not judged
    // is added only when there are such files.
    page += Format("<input type=\"radio\" name=\"show\" id=\"show-all\" checked><label for=\"show-all\">all (%u)</label>\n"
                   "<input type=\"radio\" name=\"show\" id=\"show-does-not-play\"><label for=\"show-does-not-play\">"
                   "do not play (%d)</label>\n"
                   "<input type=\"radio\" name=\"show\" id=\"show-partial\"><label for=\"show-partial\">partial (%d)</label>\n"
                   "<input type=\"radio\" name=\"show\" id=\"show-plays\"><label for=\"show-plays\">play (%d)</label>\n",
                   static_cast<unsigned>(rows.size()), failed, partial, plays);
    if (notJudged)
        page += Format("<input type=\"radio\" name=\"show\" id=\"show-not-judged\"><label for=\"show-not-judged\">"
                       "not judged (%d)</label>\n",
                       notJudged);
    page += "<table>\n<thead><tr><th>file</th><th>verdict</th><th>reasons and notes</th><th>length</th><th>end</th>"
            "<th>coverage</th><th>contact sheet</th></tr></thead>\n";
    // There is no step in this loop's head: the inner loop moves i through the group. The row at i
    // matches its own verdict, so n is at least 1 and the loop goes on. With two failed rows and
    // one that plays, the first turn takes rows 0 and 1 and the second takes row 2.
    for (size_t i = 0; i < rows.size();) {
        const Verdict v = rows[i].judgement.verdict;
        size_t n = 0;
        while (i + n < rows.size() && rows[i + n].judgement.verdict == v) ++n;
        const char* cls = VerdictClass(v);
        page += Format("<tbody class=\"%s\"><tr class=\"group\"><th colspan=\"7\">%s: %s</th></tr>\n", cls,
                       GroupWords(v), Files(static_cast<int>(n)).c_str());
        // The group's end is fixed before i moves; i + n tested on each turn would run past the
        // group.
        for (const size_t end = i + n; i < end; ++i) {
            const ReportRow& row = rows[i];
            const Judgement& j = row.judgement;
            // Either separator counts, whichever comes last: "clips/a.avi" gives the name "a.avi".
            // A path without one is its own name.
            const size_t slash = row.file.find_last_of("\\/");
            const std::string name = slash == std::string::npos ? row.file : row.file.substr(slash + 1);
            // the codes, for a program that reads the page
            std::string codes;
            // The reasons' codes in their order, with spaces between; notes are not in it. They
            // are plain numbers, so the attribute needs no escaping.
            for (const Reason& reason : j.reasons) codes += (codes.empty() ? "" : " ") + std::to_string(CodeNumber(reason.code));
            page += "<tr data-codes=\"" + codes + "\"><td class=\"file\"><div class=\"name\">" + Wrapped(name) + "</div><div class=\"path\">" +
                    Wrapped(row.file) + "</div></td><td class=\"verdict " + cls + "\">" +
                    Html(VerdictWords(j.verdict)) + "</td><td class=\"reasons\"><ul>";
            for (const Reason& reason : j.reasons) page += "<li class=\"reason\">" + Prose(Words(reason)) + "</li>";
            for (const Reason& note : j.notes) page += "<li class=\"warning\">note: " + Prose(Words(note)) + "</li>";
            page += CommandItem(row.file, j);
            page += "</ul></td>";
            // A dash marks a figure that was not obtained, here and in the next two cells, so that
            // it is not read as zero.
            page += "<td class=\"number\">" + (j.hasLength ? Html(Seconds(j.length)) : std::string("&ndash;")) + "</td>";
            page += "<td class=\"number\">" + (j.hasEnd ? Html(Seconds(j.end)) : std::string("&ndash;")) + "</td>";
            page += "<td class=\"number\">" + (j.hasCoverage ? Figure(j.coverage, FigureKind::kPercent) : std::string("&ndash;")) + "</td>";
            // The page links to row.sheetFile, while the text and JSON forms give row.sheet: a
            // caller that fills only one of the two leaves the other forms without the sheet.
            // Images load lazily, so a page with many rows does not fetch all its sheets at once.
            if (row.sheetFile.empty())
                page += "<td class=\"sheet\">&ndash;</td>";
            else
                page += "<td class=\"sheet\"><a href=\"" + Html(row.sheetFile) + "\"><img class=\"sheet\" loading=\"lazy\" src=\"" +
                        Html(row.sheetFile) + "\" alt=\"contact sheet of " + Html(row.file) + "\"></a></td>";
            page += "</tr>\n";
        }
        page += "</tbody>\n";
    }
    page += "</table>\n</body></html>\n";
    return page;
}

namespace {

// Takes its judgement by value, so the caller keeps the unrounded one. The numbers inside the
// reasons and notes are treated like the three main figures, since the words and the JSON
// parameters are made from them. Figures whose flag is false are rounded too, but the flags are
// unchanged and still keep them out of the output.
Judgement Rounded(Judgement j)
{
    for (std::vector<Reason>* list : {&j.reasons, &j.notes})
        for (Reason& r : *list)
            for (double& n : r.numbers) n = AsWritten(n);
    j.length = AsWritten(j.length);
    j.end = AsWritten(j.end);
    j.coverage = AsWritten(j.coverage);
    return j;
}

// Sends each piece to the sink at once, so what is already checked stays visible while later files
// are still being checked.
class TextWriter : public Writer {
public:
    TextWriter(Sink sink, bool batch) : sink_(std::move(sink)), batch_(batch) {}
    void Platform(const Judgement& platform) override
    {
        // said once, before the files; a platform that passes says nothing
        for (const Reason& r : platform.reasons) sink_("platform:   " + Words(r) + "\n");
        for (const Reason& r : platform.notes) sink_("platform:   " + Words(r) + "\n");
    }
    void File(const FileRow& row) override
    {
        // The pointer into the row is used during this call only; null tells TextBlock that
        // nothing was seen.
        sink_(TextBlock(row.file, row.hasSeen ? &row.seen : nullptr, row.judgement, row.sheet));
    }
    void Summary(const RunSummary& s) override
    {
        // Outside a batch the file's own result line has already said it all, so no summary
        // follows.
        if (!batch_) return;
        std::string summary = SummaryLine(s.tally, s.given);
        // Goes in before the newline that ends SummaryLine's text, at size() - 1, so that the
        // addition stays on the same line.
        if (s.died) summary.insert(summary.size() - 1, Format(" (%d of them in a player that died or hung)", s.died));
        sink_(summary);
    }

private:
    Sink sink_;
    const bool batch_;
};

// Writes one object for the platform and one for each file, and no summary of its own: a reader
// has to count the verdicts itself.
class JsonLinesWriter : public Writer {
public:
    explicit JsonLinesWriter(Sink sink) : sink_(std::move(sink)) {}
    void Platform(const Judgement& platform) override
    {
        // Rounded here because the platform's judgement arrives bare, not in a row made by RowOf.
        // Only its reasons are written; its notes have no key in this line.
        sink_(PlatformJsonLine(platform.verdict == Verdict::kPlays, Rounded(platform).reasons));
    }
    void File(const FileRow& row) override { sink_(JsonLine(row.file, row.judgement, row.sheet)); }

private:
    Sink sink_;
};

// Nothing reaches the sink before Summary: a run that ends without calling it leaves no page.
// Until then the rows are held in memory, each with its own copy of the judgement.
class HtmlWriter : public Writer {
public:
    explicit HtmlWriter(Sink sink) : sink_(std::move(sink)) {}
    void File(const FileRow& row) override { rows_.push_back({row.file, row.judgement, row.sheetFile}); }
    void Summary(const RunSummary& s) override { sink_(ReportPage(rows_, s.notes)); }

private:
    Sink sink_;
    std::vector<ReportRow> rows_;
};

}  // namespace

// Fills the name and the rounded judgement only. What was seen and the two sheet names keep their
// defaults until the caller sets them. Rows should be made here: a judgement put in directly would
// reach the outputs unrounded.
FileRow RowOf(const std::string& file, const Judgement& judgement)
{
    FileRow row;
    row.file = file;
    row.judgement = Rounded(judgement);
    return row;
}

// The writers' classes stay private to this source, so callers hold them through Writer alone. The
// sink is moved in, and the writer keeps it for its whole life: whatever the sink refers to must
// live at least as long as the writer is used.
std::unique_ptr<Writer> MakeTextWriter(Sink sink, bool batch) { return std::make_unique<TextWriter>(std::move(sink), batch); }
std::unique_ptr<Writer> MakeJsonLinesWriter(Sink sink) { return std::make_unique<JsonLinesWriter>(std::move(sink)); }
std::unique_ptr<Writer> MakeHtmlWriter(Sink sink) { return std::make_unique<HtmlWriter>(std::move(sink)); }

}  // namespace moviehost
