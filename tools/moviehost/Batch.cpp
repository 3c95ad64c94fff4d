#include "Batch.h"

#include "Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace moviehost {

const char kChildLinePrefix[] = "moviehost-child ";

namespace {

// A line longer than any answer is garbage: it is dropped as it comes, so a
// child that prints without end costs no more than this.
constexpr size_t kLineMax = 1 << 20;
// What is kept of a child's other printing: enough for the traces of its end.
constexpr size_t kPrintedKept = 16 * 1024;
// The excerpt a person reads.
constexpr size_t kExcerptLines = 4;
constexpr size_t kExcerptChars = 120;  // what a reason quotes whole
// Words that name a fault, the strongest first: a debugger's "Unhandled
// exception: page fault ...", a library's "ERROR", the C++ runtime's
// "terminate called".
const char* const kTelling[] = {"Unhandled exception", "ERROR", "terminate called", "Assertion", "abort", "fatal", "error:"};
// A result is an object of arrays of strings: anything deeper is not one.
constexpr int kDepthMax = 8;

// The length of the valid UTF-8 sequence of more than one byte at `i`, or 0:
// no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8Length(const std::string& s, size_t i)
{
    const unsigned char c = s[i];
    const size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    uint32_t cp = c & (0xFF >> (n + 1));
    for (size_t k = 1; k < n; ++k) {
        const unsigned char d = s[i + k];
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

class Parser {
public:
    explicit Parser(const std::string& text) : s_(text) {}
    bool Document(JsonValue& out)
    {
        Space();
        if (!Value(out, 0)) return false;
        Space();
        return i_ == s_.size();
    }

private:
    void Space()
    {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    bool Literal(const char* word)
    {
        const size_t n = std::strlen(word);
        if (s_.compare(i_, n, word) != 0) return false;
        i_ += n;
        return true;
    }
    bool Value(JsonValue& out, int depth)
    {
        if (depth > kDepthMax || i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '{') return Object(out, depth);
        if (c == '[') return Array(out, depth);
        if (c == '"') {
            out.type = JsonValue::Type::String;
            return String(out.string);
        }
        if (c == 't' || c == 'f') {
            out.type = JsonValue::Type::Bool;
            out.boolean = c == 't';
            return Literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.type = JsonValue::Type::Null;
            return Literal("null");
        }
        return Number(out);
    }
    bool Number(JsonValue& out)
    {
        const size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        const size_t digits = i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        if (i_ == digits || (s_[digits] == '0' && i_ - digits > 1)) return false;
        if (i_ < s_.size() && s_[i_] == '.') {
            const size_t fraction = ++i_;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            if (i_ == fraction) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            const size_t exponent = i_;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
            if (i_ == exponent) return false;
        }
        out.type = JsonValue::Type::Number;
        out.number = std::strtod(s_.substr(start, i_ - start).c_str(), nullptr);
        return std::isfinite(out.number);
    }
    static void Put(std::string& out, uint32_t cp)
    {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    bool Hex4(uint32_t& out)
    {
        if (i_ + 4 > s_.size()) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= c - '0';
            else if (c >= 'a' && c <= 'f')
                out |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                out |= c - 'A' + 10;
            else
                return false;
        }
        return true;
    }
    // One UTF-8 sequence of the text itself, checked: a child's garbage is
    // never passed on as text that a JSON or HTML writer would emit invalid.
    bool Utf8Sequence(std::string& out)
    {
        const size_t n = Utf8Length(s_, i_);
        if (n == 0) return false;
        out.append(s_, i_, n);
        i_ += n;
        return true;
    }
    bool String(std::string& out)
    {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            const unsigned char c = s_[i_];
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c >= 0x80) {
                if (!Utf8Sequence(out)) return false;
                continue;
            }
            ++i_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp;
                if (!Hex4(cp)) return false;
                if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    uint32_t low;
                    if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                Put(out, cp);
                break;
            }
            default: return false;
            }
        }
        return false;
    }
    bool Array(JsonValue& out, int depth)
    {
        out.type = JsonValue::Type::Array;
        ++i_;
        Space();
        if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
        while (true) {
            out.items.emplace_back();
            Space();
            if (!Value(out.items.back(), depth + 1)) return false;
            Space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ']') return ++i_, true;
            if (s_[i_++] != ',') return false;
        }
    }
    bool Object(JsonValue& out, int depth)
    {
        out.type = JsonValue::Type::Object;
        ++i_;
        Space();
        if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
        while (true) {
            Space();
            std::string key;
            if (i_ >= s_.size() || s_[i_] != '"' || !String(key)) return false;
            Space();
            if (i_ >= s_.size() || s_[i_++] != ':') return false;
            Space();
            out.members.emplace_back(std::move(key), JsonValue());
            if (!Value(out.members.back().second, depth + 1)) return false;
            Space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == '}') return ++i_, true;
            if (s_[i_++] != ',') return false;
        }
    }

    const std::string& s_;
    size_t i_ = 0;
};

bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// The readable form of a child's bytes: valid UTF-8 kept, the rest '?'.
std::string Readable(const std::string& bytes)
{
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        const unsigned char c = bytes[i];
        if (c == '\n' || (c >= 0x20 && c < 0x7F)) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = Utf8Length(bytes, i);
        const bool valid = n > 0;
        if (valid) {
            out.append(bytes, i, n);
            i += n;
        } else {
            out += c == '\t' ? ' ' : '?';
            ++i;
        }
    }
    return out;
}

}  // namespace

const JsonValue* JsonValue::Find(const std::string& key) const
{
    for (const auto& member : members)
        if (member.first == key) return &member.second;
    return nullptr;
}

std::string JsonValue::String(const std::string& key, const std::string& fallback) const
{
    const JsonValue* v = Find(key);
    return v && v->type == Type::String ? v->string : fallback;
}

bool JsonValue::Number(const std::string& key, double& out) const
{
    const JsonValue* v = Find(key);
    if (!v || v->type != Type::Number) return false;
    out = v->number;
    return true;
}

std::vector<std::string> JsonValue::Strings(const std::string& key) const
{
    std::vector<std::string> out;
    const JsonValue* v = Find(key);
    if (!v || v->type != Type::Array) return out;
    for (const JsonValue& item : v->items)
        if (item.type == Type::String) out.push_back(item.string);
    return out;
}

bool ParseJson(const std::string& text, JsonValue& out)
{
    out = JsonValue();
    Parser parser(text);
    return parser.Document(out);
}

std::vector<std::pair<std::string, std::string>> ChildReader::Feed(const char* data, size_t size)
{
    std::vector<std::pair<std::string, std::string>> lines;
    for (size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            Line(std::move(partial_), lines);
            partial_.clear();
        } else if (partial_.size() < kLineMax) {
            partial_ += c;
        }
    }
    return lines;
}

void ChildReader::Line(std::string line, std::vector<std::pair<std::string, std::string>>& out)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t prefix = std::strlen(kChildLinePrefix);
    if (line.size() < kLineMax && line.compare(0, prefix, kChildLinePrefix) == 0) {
        const size_t space = line.find(' ', prefix);
        std::string word = line.substr(prefix, space == std::string::npos ? std::string::npos : space - prefix);
        std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        JsonValue answer;
        // an answer cut short, the rest of the line is what the child printed as it died
        if (word != "result" || ParseJson(rest, answer)) {
            out.emplace_back(std::move(word), std::move(rest));
            return;
        }
    }
    // The line that names the fault, where there is one, kept apart: a
    // debugger's list of modules after it can be longer than what is kept.
    for (int rank = 0; rank < telling_rank_ && rank < static_cast<int>(sizeof kTelling / sizeof *kTelling); ++rank) {
        const size_t at = line.find(kTelling[rank]);
        if (at != std::string::npos) {
            telling_ = line.substr(at, 4 * kExcerptChars);
            telling_rank_ = rank;
            break;
        }
    }
    printed_ += line.substr(0, kPrintedKept);
    printed_ += '\n';
    if (printed_.size() > kPrintedKept) printed_.erase(0, printed_.size() - kPrintedKept);
}

std::string ChildReader::Excerpt() const
{
    std::string text = printed_ + partial_.substr(0, kPrintedKept);
    // the last lines that say something
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    // The line that names the fault, or else the last lines.
    std::string out = telling_;
    if (out.empty())
        for (size_t k = lines.size() > kExcerptLines ? lines.size() - kExcerptLines : 0; k < lines.size(); ++k)
            out += (out.empty() ? "" : " | ") + lines[k];
    out = Readable(out);
    if (out.size() > kExcerptChars) {
        if (!telling_.empty()) {
            // its start names the fault; cut at a character's start
            size_t to = kExcerptChars - 3;
            while (to > 0 && (static_cast<unsigned char>(out[to]) & 0xC0) == 0x80) --to;
            out = out.substr(0, to) + "...";
        } else {
            // keep the end, where the cause is; cut at a character's start
            size_t from = out.size() - (kExcerptChars - 3);
            while (from < out.size() && (static_cast<unsigned char>(out[from]) & 0xC0) == 0x80) ++from;
            out = "..." + out.substr(from);
        }
    }
    return out;
}

double ChildLimit::Seconds(bool lengthKnown, double length, double timeout)
{
    if (timeout > 0) return std::min(std::max(kCeiling, timeout + kGrace), std::max(kFloor, timeout + kGrace));
    if (!lengthKnown || !(length > 0) || !std::isfinite(length)) return kStart;
    // the child waits for the end 1.5 times the length and 5 s more
    return std::min(kCeiling, std::max(kFloor, length * 1.5 + 5.0 + kGrace));
}

uint64_t AddressSpace(uint64_t peakVirtual)
{
    return peakVirtual > (uint64_t(2) << 30) ? uint64_t(4) << 30 : uint64_t(2) << 30;
}

ProcessFacts::End ClassifyEnd(bool answered, bool killed, uint32_t exitCode, const std::string& printed,
                              uint64_t peakVirtual)
{
    using End = ProcessFacts::End;
    if (answered) return End::kAnswered;
    if (killed) return End::kNoAnswer;
    // What the platform's libraries print when an allocation fails (GLib,
    // the C library's strerror, LLVM's JIT), and the C++ runtime's words.
    for (const char* trace : {"failed to allocate", "Cannot allocate memory", "std::bad_alloc", "Unable to allocate",
                              "out of memory", "Out of memory"})
        if (Contains(printed, trace)) return End::kOutOfMemory;
    if (exitCode == 0xC0000017u /* STATUS_NO_MEMORY */) return End::kOutOfMemory;
    const uint64_t space = AddressSpace(peakVirtual);
    if (peakVirtual > 0 && peakVirtual <= space && double(space - peakVirtual) < kAddressHeadroom * double(space))
        return End::kOutOfMemory;
    // NTSTATUS errors (access violation, stack overflow, ...), a breakpoint,
    // abort()'s 3, and the status of a process a Unix signal ended (128 + the
    // signal), as a shell shows it.
    if (exitCode >= 0xC0000000u || exitCode == 0x80000003u || (exitCode > 128 && exitCode < 128 + 32) || exitCode == 3)
        return End::kCrashed;
    return End::kExited;
}

namespace {

std::string ReasonsJson(const std::vector<Reason>& reasons)
{
    std::string out = "[";
    for (size_t i = 0; i < reasons.size(); ++i) {
        const Reason& r = reasons[i];
        out += (i ? "," : "") + std::string("{\"code\":") + std::to_string(CodeNumber(r.code)) + ",\"texts\":[";
        for (size_t k = 0; k < r.texts.size(); ++k) out += (k ? "," : "") + JsonString(r.texts[k]);
        out += "],\"numbers\":[";
        for (size_t k = 0; k < r.numbers.size(); ++k) {
            char number[40];
            // exact: a number written is the number read back
            std::snprintf(number, sizeof number, "%.17g", std::isfinite(r.numbers[k]) ? r.numbers[k] : 0.0);
            out += (k ? "," : "") + std::string(number);
        }
        out += "]}";
    }
    return out + "]";
}

bool ReasonsFromJson(const JsonValue* value, std::vector<Reason>& out)
{
    if (!value || value->type != JsonValue::Type::Array) return false;
    for (const JsonValue& item : value->items) {
        double code = 0;
        const JsonValue* texts = item.Find("texts");
        const JsonValue* numbers = item.Find("numbers");
        if (!item.Number("code", code) || !texts || texts->type != JsonValue::Type::Array || !numbers ||
            numbers->type != JsonValue::Type::Array)
            return false;
        Reason r{static_cast<ReasonCode>(static_cast<int>(code)), {}, {}};
        for (const JsonValue& t : texts->items) {
            if (t.type != JsonValue::Type::String) return false;
            r.texts.push_back(t.string);
        }
        for (const JsonValue& n : numbers->items) {
            if (n.type != JsonValue::Type::Number) return false;
            r.numbers.push_back(n.number);
        }
        out.push_back(std::move(r));
    }
    return true;
}

std::string Figure(bool has, double value)
{
    if (!has || !std::isfinite(value)) return "null";
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", value);
    return number;
}

}  // namespace

std::string JudgementJson(const Judgement& j)
{
    const int verdict = j.verdict == Verdict::kPlays ? 0 : j.verdict == Verdict::kPartial ? 1 : 2;
    return "{\"verdict\":" + std::to_string(verdict) + ",\"reasons\":" + ReasonsJson(j.reasons) +
           ",\"notes\":" + ReasonsJson(j.notes) + ",\"length_s\":" + Figure(j.hasLength, j.length) +
           ",\"end_s\":" + Figure(j.hasEnd, j.end) + ",\"coverage\":" + Figure(j.hasCoverage, j.coverage) + "}";
}

bool JudgementFromJson(const JsonValue& v, Judgement& j)
{
    double verdict = -1;
    if (v.type != JsonValue::Type::Object || !v.Number("verdict", verdict)) return false;
    if (verdict != 0 && verdict != 1 && verdict != 2) return false;
    j = Judgement();
    j.verdict = verdict == 0 ? Verdict::kPlays : verdict == 1 ? Verdict::kPartial : Verdict::kDoesNotPlay;
    if (!ReasonsFromJson(v.Find("reasons"), j.reasons) || !ReasonsFromJson(v.Find("notes"), j.notes)) return false;
    j.hasLength = v.Number("length_s", j.length);
    j.hasEnd = v.Number("end_s", j.end);
    j.hasCoverage = v.Number("coverage", j.coverage);
    return true;
}

std::string PlatformJson(const PlatformFacts& p)
{
    std::string out = std::string("{\"checked\":") + (p.checked ? "true" : "false") + ",\"movies\":[";
    for (size_t i = 0; i < p.movies.size(); ++i) {
        const PlatformMovieFacts& m = p.movies[i];
        const int container = m.container == ContainerFacts::Kind::kAvi ? 1 : m.container == ContainerFacts::Kind::kIsoMedia ? 2 : 0;
        out += (i ? "," : "") + std::string("{\"kind\":") + JsonString(m.kind) +
               ",\"container\":" + std::to_string(container);
        for (const auto& flag : {std::make_pair("played", m.played), std::make_pair("other_window", m.otherWindow),
                                 std::make_pair("spills_out", m.spillsOut), std::make_pair("no_picture", m.noPicture),
                                 std::make_pair("garbled", m.garbled)})
            out += std::string(",\"") + flag.first + "\":" + (flag.second ? "true" : "false");
        out += "}";
    }
    return out + "]}";
}

bool PlatformFromJson(const JsonValue& v, PlatformFacts& p)
{
    p = PlatformFacts();
    const JsonValue* checked = v.Find("checked");
    const JsonValue* movies = v.Find("movies");
    if (!checked || checked->type != JsonValue::Type::Bool || !movies || movies->type != JsonValue::Type::Array)
        return false;
    p.checked = checked->boolean;
    for (const JsonValue& item : movies->items) {
        PlatformMovieFacts m;
        double container = 0;
        if (item.type != JsonValue::Type::Object || !item.Number("container", container)) return false;
        m.kind = item.String("kind");
        m.container = container == 1 ? ContainerFacts::Kind::kAvi : container == 2 ? ContainerFacts::Kind::kIsoMedia
                                                                                    : ContainerFacts::Kind::kUnknown;
        for (const auto& flag : {std::make_pair("played", &m.played), std::make_pair("other_window", &m.otherWindow),
                                 std::make_pair("spills_out", &m.spillsOut), std::make_pair("no_picture", &m.noPicture),
                                 std::make_pair("garbled", &m.garbled)}) {
            const JsonValue* f = item.Find(flag.first);
            if (!f || f->type != JsonValue::Type::Bool) return false;
            *flag.second = f->boolean;
        }
        p.movies.push_back(std::move(m));
    }
    return true;
}

std::string QuoteArgument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"')
            out.append(backslashes * 2 + 1, '\\');
        else
            out.append(backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

bool ParseJobs(const std::string& text, int& jobs)
{
    if (text.empty() || text.size() > 3) return false;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + (c - '0');
    }
    if (n < 1 || n > kJobsMax) return false;
    jobs = n;
    return true;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

SlotPlan PlanSlots(const ScreenRect& area, int frameWidth, int frameHeight, int wanted)
{
    SlotPlan plan;
    const int columns = frameWidth > 0 && area.Width() > 0 ? area.Width() / frameWidth : 0;
    const int rows = frameHeight > 0 && area.Height() > 0 ? area.Height() / frameHeight : 0;
    plan.fit = columns * rows;
    const int n = std::max(1, std::min(wanted, plan.fit));
    for (int k = 0; k < n; ++k) {
        const int column = columns > 0 ? k % columns : 0, row = columns > 0 ? k / columns : 0;
        ScreenRect r;
        r.left = area.left + column * frameWidth;
        r.top = area.top + row * frameHeight;
        r.right = r.left + frameWidth;
        r.bottom = r.top + frameHeight;
        plan.slots.push_back(r);
    }
    return plan;
}

}  // namespace moviehost
