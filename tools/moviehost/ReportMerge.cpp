/*
 * Turns the text of JSON-lines files into one list of rows with no file twice. Add decodes a text,
 * cuts it into lines, parses each one and hands it to RowFromJson, which checks every member
 * before a row is let in. An index from the file's folded path to its place in rows_ decides
 * between a new row and a replacement. What was replaced or could not be read is kept as words,
 * from which Notes and ExitStatus draw when asked, so both belong after the last Add or
 * Unreadable.
 */
#include "ReportMerge.h"

#include <cmath>
#include <cstdint>

#include "Figures.h"
#include "Json.h"
#include "Text.h"

namespace moviehost {

namespace {

// Windows names a file in either case and with either slash.
std::string FileKey(const std::string& file)
{
    // The key serves the look-up only; the row keeps the path as its line spells it.
    // "C:/Movies/Intro.avi" and "c:\movies\INTRO.AVI" both become "c:\movies\intro.avi". Just A to
    // Z are folded, so the bytes of longer UTF-8 sequences pass unchanged.
    std::string key = file;
    for (char& c : key) {
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

using nlohmann::json;

// The member `key` of an object, or null when it has none.
const json* Member(const json& v, const char* key)
{
    // The pointer leads into `v`, so it holds only as long as that value lives unchanged.
    const auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

// A member that is absent and one of another type both come back empty, so callers need a single
// test for either. The type is checked first because get would throw on a mismatch.
std::string StringOf(const json& v, const char* key)
{
    const json* m = Member(v, key);
    return m && m->is_string() ? m->get<std::string>() : std::string();
}

// Pairs codes[i] with params[i], hence the demand for equal lengths: two codes with one params
// object are refused whole. Reasons are appended as they pass, so after a false return `out` may
// hold the first few and must be thrown away, as RowFromJson does with its local row.
bool ReasonsFrom(const json& v, const char* codesKey, const char* paramsKey, std::vector<Reason>& out)
{
    const json* codes = Member(v, codesKey);
    const json* params = Member(v, paramsKey);
    if (!codes || !codes->is_array() || !params || !params->is_array() || codes->size() != params->size()) return false;
    for (size_t i = 0; i < codes->size(); ++i) {
        const json& code = (*codes)[i];
        const json& p = (*params)[i];
        if (!code.is_number() || !p.is_object()) return false;
        const double number = code.get<double>();
        // Tested as a double before the cast: 12 and 12.0 pass, 12.5, -1 and 10000 do not, and the
        // conversion to int cannot overflow.
        if (number != std::floor(number) || number < 0 || number > 9999) return false;
        Reason r{static_cast<ReasonCode>(static_cast<int>(number)), {}, {}};
        const json* texts = Member(p, "texts");
        const json* numbers = Member(p, "numbers");
        if (!texts || !texts->is_array() || !numbers || !numbers->is_array()) return false;
        for (const json& t : *texts) {
            if (!t.is_string()) return false;
            r.texts.push_back(t.get<std::string>());
        }
        for (const json& n : *numbers) {
            if (n.is_number())
                r.numbers.push_back(n.get<double>());
            else if (n.is_null())
                r.numbers.push_back(std::nan(""));  // written as null: it was no number
            else
                return false;
        }
        out.push_back(std::move(r));
    }
    return true;
}

// A figure: a number, or null for none; anything else makes the line unreadable.
bool Figure(const json& v, const char* key, bool& has, double& value)
{
    // An absent key fails while null passes with `has` false, so a line must state that it has no
    // figure. `value` is written only for a number.
    const json* f = Member(v, key);
    if (!f) return false;
    has = f->is_number();
    if (has) value = f->get<double>();
    return has || f->is_null();
}

// UTF-16 with its byte-order mark (what Windows PowerShell 5 writes with >)
// as UTF-8; any other text as it is, without a UTF-8 byte-order mark.
std::string AsUtf8(const std::string& text)
{
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) return text.substr(3);
    if (text.size() < 2 || static_cast<unsigned char>(text[0]) != 0xFF || static_cast<unsigned char>(text[1]) != 0xFE)
        return text;
    std::string out;
    // Takes two bytes a unit, low byte first, starting after the mark; an odd last byte is
    // dropped.
    for (size_t i = 2; i + 1 < text.size(); i += 2) {
        uint32_t c = static_cast<unsigned char>(text[i]) | static_cast<unsigned char>(text[i + 1]) << 8;
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < text.size()) {
            const uint32_t low = static_cast<unsigned char>(text[i + 2]) | static_cast<unsigned char>(text[i + 3]) << 8;
            if (low >= 0xDC00 && low < 0xE000) {
                // Each half carries ten bits. D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in
                // hex, written below as F0 9F 98 80. The extra step of 2 passes over the low half,
                // which would otherwise be read again as a lone one.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;  // half a pair
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

// Fills a local row and moves it out at the very end, so `out` is untouched on failure. The first
// check that fails gives the words in `why`.
bool RowFromJson(const json& v, MergedRow& out, std::string& why)
{
    if (!v.is_object()) return why = "not a JSON object", false;
    const json* schema = Member(v, "schema");
    if (!schema || !schema->is_number()) return why = "no schema", false;
    // The schema is compared before the other members are read, since their meaning depends on it.
    // Raising kJsonSchema makes lines written under the earlier number unreadable here.
    if (schema->get<double>() != kJsonSchema)
        return why = Format("schema %g, which this moviehost does not read", schema->get<double>()), false;
    const std::string kind = StringOf(v, "kind");
    if (kind != "file") return why = "an object of kind '" + kind + "', not a file's", false;
    const std::string file = StringOf(v, "file");
    if (file.empty()) return why = "no file", false;
    MergedRow row;
    row.row.file = file;
    Judgement& j = row.row.judgement;
    const std::string verdict = StringOf(v, "verdict");
    // The text must equal what VerdictWords gives now; rewording a verdict there makes lines that
    // carry the former words fail with "no verdict".
    if (verdict == VerdictWords(Verdict::kPlays))
        j.verdict = Verdict::kPlays;
    else if (verdict == VerdictWords(Verdict::kPartial))
        j.verdict = Verdict::kPartial;
    else if (verdict == VerdictWords(Verdict::kDoesNotPlay))
        j.verdict = Verdict::kDoesNotPlay;
    else if (verdict == VerdictWords(Verdict::kNotJudged))
        j.verdict = Verdict::kNotJudged;
    else
        return why = "no verdict", false;
    if (!ReasonsFrom(v, "codes", "params", j.reasons)) return why = "its codes and params do not match", false;
    if (!ReasonsFrom(v, "warning_codes", "warning_params", j.notes))
        return why = "its warning_codes and warning_params do not match", false;
    if (!Figure(v, "length_s", j.hasLength, j.length) || !Figure(v, "end_s", j.hasEnd, j.end) ||
        !Figure(v, "coverage", j.hasCoverage, j.coverage))
        return why = "a figure that is not a number", false;
    // Needs the three figures already read into `j`. An empty answer means they can stand
    // together, and it also leaves `why` empty on success.
    why = ImpossibleFigures(j);
    if (!why.empty()) return false;
    // The sheet is optional: absent, null and an empty string all leave row.sheet empty.
    const json* sheet = Member(v, "sheet");
    if (sheet && sheet->is_string())
        row.sheet = sheet->get<std::string>();
    else if (sheet && !sheet->is_null())
        return why = "a sheet that is not a name", false;
    out = std::move(row);
    return true;
}

void ReportMerger::Add(const std::string& name, const std::string& raw)
{
    // Decoded before the split, because in UTF-16 a byte 0A can be half of another character, such
    // as U+010A.
    const std::string text = AsUtf8(raw);
    size_t number = 0;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        from = end + 1;
        // Counted before blank lines are skipped, so the number in a note is the one an editor
        // shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        // RunReport cuts this at the last " line " to get the JSON file's path back and look for
        // sheets near it, so the two must change together.
        const std::string where = ValidUtf8(name) + Format(" line %u", static_cast<unsigned>(number));
        json value;
        if (!ParseJsonText(line, value)) {
            unread_.push_back(where + ": not JSON");
            continue;
        }
        // Has to come before RowFromJson, which would refuse the kind and turn a normal platform
        // line into an unread one.
        if (value.is_object() && StringOf(value, "kind") == "platform") continue;
        MergedRow row;
        std::string why;
        if (!RowFromJson(value, row, why)) {
            unread_.push_back(where + ": " + why);
            continue;
        }
        row.where = where;
        // emplace leaves an existing entry alone, so `k` is the earlier row's place or, for a new
        // key, the place the push_back below fills. Rows are not removed or reordered, which keeps
        // these indices true.
        const auto known = index_.emplace(FileKey(row.row.file), rows_.size());
        const size_t k = known.first->second;
        if (known.second) {
            rows_.push_back(std::move(row));
        } else {
            // Worded before the assignment below, while rows_[k] still tells where the earlier
            // line was. The replacement keeps the first line's position in the list.
            replaced_.push_back(ValidUtf8(row.row.file) + ": checked in " + rows_[k].where + " and again in " + where +
                                "; the later line stands");
            rows_[k] = std::move(row);
        }
    }
}

void ReportMerger::Unreadable(const std::string& name, const std::string& why)
{
    unreadFiles_.push_back(ValidUtf8(name) + ": " + why);
}

std::vector<std::string> ReportMerger::Notes() const
{
    std::vector<std::string> notes = replaced_;
    notes.insert(notes.end(), unreadFiles_.begin(), unreadFiles_.end());
    notes.insert(notes.end(), unread_.begin(), unread_.end());
    // A total after the single notes: two bad lines give two notes and then "2 lines were not
    // read: ...".
    if (!unread_.empty())
        notes.push_back(Format("%u %s not read: the files of those lines are missing from this report",
                               static_cast<unsigned>(unread_.size()), unread_.size() == 1 ? "line was" : "lines were"));
    if (rows_.empty()) notes.push_back("no line of a file was read: this report holds no file");
    return notes;
}

int ReportMerger::ExitStatus() const
{
    Tally tally;
    for (const MergedRow& m : rows_) tally.Add(m.row.judgement.verdict);
    // what could not be read is a finding of its own; a file not judged is
    // the machine's, and says so only where nothing else is wrong
    if (rows_.empty() || !unread_.empty() || !unreadFiles_.empty()) return 1;
    // Qualified because the member's name hides the free function that takes a Tally.
    return moviehost::ExitStatus(tally);
}

std::string SheetBeside(const std::string& jsonFile, const std::string& sheet)
{
    const size_t name = sheet.find_last_of("\\/");
    const size_t folder = jsonFile.find_last_of("\\/");
    // The folder keeps its closing slash: "C:\ci\shard1.jsonl" with "D:/out/a.png" gives
    // "C:\ci\a.png". A JSON name without a folder gives just "a.png", relative to the current one.
    return (folder == std::string::npos ? std::string() : jsonFile.substr(0, folder + 1)) +
           (name == std::string::npos ? sheet : sheet.substr(name + 1));
}

}  // namespace moviehost
