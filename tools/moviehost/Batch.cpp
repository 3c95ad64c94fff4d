#include "Batch.h"

#include "Json.h"
#include "Judge.h"
#include "PlatformFaultRegistry.h"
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
// Wine's own "Unhandled page fault on write access to 00000000 at address
// ..., starting debugger..." tells the same crash where the player's process
// ends before the debugger's line comes.
const char* const kTelling[] = {"Unhandled exception", "Unhandled page fault", "ERROR", "terminate called", "Assertion",
                                "abort", "fatal", "error:"};
bool Contains(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

// The sound library's account of a machine without a sound card ("ALSA lib
// confmisc.c:855:(parse_card) cannot find card '0'", "... returned error: No
// such file or directory"), printed by every player there as it opens the
// device: it names no fault of the player's, so no note quotes it (the
// verdict says the machine has no sound device).
bool SoundLibraryNoise(const std::string& line)
{
    return line.compare(0, 9, "ALSA lib ") == 0;
}

// The readable form of a child's bytes: valid UTF-8 kept, tabs as spaces,
// every other byte that is no text '?'.
std::string Readable(const std::string& bytes)
{
    std::string out;
    for (char c : ValidUtf8(bytes, "?")) {
        const unsigned char u = static_cast<unsigned char>(c);
        out += c == '\t' ? ' ' : c == '\n' || u >= 0x20 ? c : '?';
        if (u == 0x7F) out.back() = '?';
    }
    return out;
}

}  // namespace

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
        nlohmann::json answer;
        // an answer cut short, the rest of the line is what the child printed as it died
        if (word != "result" || (ParseJsonText(rest, answer) && answer.is_object())) {
            out.emplace_back(std::move(word), std::move(rest));
            return;
        }
    }
    // The line that names the fault, where there is one, kept apart: a
    // debugger's list of modules after it can be longer than what is kept.
    // A known fault of the platform's line names it best of all, whatever
    // came after it (the crash it led to): the judge reads that fault in it.
    if (telling_rank_ >= 0 && !SoundLibraryNoise(line)) {
        const std::string head = line.substr(0, kExcerptChars * 8);
        for (const PlatformFault& fault : PlatformFaults()) {
            const size_t at = SignatureAt(fault, head);
            if (at == std::string::npos) continue;
            telling_ = head.substr(at, 4 * kExcerptChars);
            telling_rank_ = -1;
            break;
        }
    }
    for (int rank = 0; !SoundLibraryNoise(line) && rank < telling_rank_ &&
                       rank < static_cast<int>(sizeof kTelling / sizeof *kTelling);
         ++rank) {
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
        if (!line.empty() && !SoundLibraryNoise(line)) lines.push_back(line);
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
    if (text == "auto") {
        jobs = kJobsAuto;
        return true;
    }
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

int JobsFor(unsigned cores, double speed)
{
    const double slower = speed >= 1.0 && std::isfinite(speed) ? speed : 1.0;
    const double players = std::floor(double(cores) / (kPlayerCores * slower) + 1e-9);
    if (!(players >= 1.0)) return 1;
    return players >= kJobsMax ? kJobsMax : static_cast<int>(players);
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
