// How a batch checks each file in a child process of its own: the lines a
// child sends its parent, reading them back from whatever else it printed, the
// time it is given, and what its end says when it gives no answer.
//
// Platform-free: the parent's side of the process calls lives in
// ChildProcess.cpp, and everything here is tested natively.
//
// A child writes to its standard output, one line each:
//
//   moviehost-child progress 1.250 4.000  position and length, while it plays
//   moviehost-child result {...}         its answer, one JSON object: what it
//                                        saw of its file (FactsJson.h), and
//                                        where its window was
//
// Any other line is the child's own or its platform's printing, kept only as
// the excerpt of what it last printed. The parent judges each file from its
// answer, or from how its child ended when it gave none. Several children can
// run at once: each has a pipe of its own, and the parent writes their files
// in the order of the files.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Facts.h"
#include "Reasons.h"

namespace moviehost {

extern const char kChildLinePrefix[];  // "moviehost-child "

// Reads a child's output as it arrives, in pieces of any size.
class ChildReader {
public:
    // Feeds bytes; returns the protocol lines completed by them, in order,
    // each as (word, rest): ("progress", "1.000 4.000"), ("result", "{...}").
    // A result line is returned only when it holds one whole JSON value.
    std::vector<std::pair<std::string, std::string>> Feed(const char* data, size_t size);
    // What the child printed besides its protocol lines, its last lines only,
    // made readable: control bytes and invalid UTF-8 become '?'.
    std::string Excerpt() const;
    // Everything printed besides the protocol lines, up to a bound, for the
    // traces of running out of memory.
    const std::string& Printed() const { return printed_; }

private:
    void Line(std::string line, std::vector<std::pair<std::string, std::string>>& out);
    std::string partial_;
    std::string printed_;  // the last kPrintedKept bytes of non-protocol output
    std::string telling_;  // the line that names the fault best
    int telling_rank_ = 1 << 20;
};

// How long a child may take: Budgets::Player (Budgets.h).

// Why a child gave no answer, from what is known of its end. `killed`: the
// parent ended it at its time limit; `peakVirtual`: the most address space
// it was seen to use (0 when unknown). A 32-bit process has 2 GiB of it, or
// 4 GiB where the system gives it more (a 64-bit Windows with a
// large-address-aware program, and the platform's own libraries under Wine):
// a death with less than kAddressHeadroom of it left is running out of it.
constexpr double kAddressHeadroom = 0.03;
ProcessFacts::End ClassifyEnd(bool answered, bool killed, uint32_t exitCode, const std::string& printed,
                              uint64_t peakVirtual);
// The address space a process that used `peakVirtual` had: 2 or 4 GiB.
uint64_t AddressSpace(uint64_t peakVirtual);

// Quotes one argument for a Windows command line, so that the child's
// CommandLineToArgvW gives it back unchanged.
std::string QuoteArgument(const std::string& arg);

// ---- Several files at once (check --jobs N) ----

constexpr int kJobsMax = 64;
constexpr int kJobsAuto = 0;  // --jobs auto
// --jobs' value: a whole number from 1 to kJobsMax, in decimal, or "auto"
// (kJobsAuto), nothing else.
bool ParseJobs(const std::string& text, int& jobs);

// --jobs auto: as many players as the machine's `cores` hold, one costing
// about kPlayerCores while its movie plays (measured: 1.48 for the player of
// a 640x480 H.264 movie, 0.1 for the parent, the X server and wineserver;
// 1.1 while it holds its frames against the looks: docs/platform-notes.md);
// on a machine whose platform's check ran `speed` times as slowly as an idle
// one's, its cores are that much taken by other work, and that many fewer
// go at once. At least one, at most kJobsMax.
constexpr double kPlayerCores = 1.5;
int JobsFor(unsigned cores, double speed);

// A rectangle of the desktop, in screen coordinates, right and bottom
// excluded (as Windows' RECT).
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
bool Overlap(const ScreenRect& a, const ScreenRect& b);

// Where the players' windows go: whole frames of frameWidth x frameHeight,
// in rows from the top left corner of the desktop's work area, none over
// another and none past its edges. `fit` is how many the area holds; there
// are min(wanted, fit) slots, and one at the corner when not even one fits
// (a window partly off the screen is what a single check has always had
// there, and its check says what it saw).
struct SlotPlan {
    std::vector<ScreenRect> slots;
    int fit = 0;
};
SlotPlan PlanSlots(const ScreenRect& area, int frameWidth, int frameHeight, int wanted);

// Outcomes that come in any order, given out in the order of the files:
// Put file `index`'s, then Take while Ready.
template <typename T>
class InTurn {
public:
    explicit InTurn(size_t count) : held_(count), has_(count, false) {}
    // Once a file: a second outcome for the same file is a fault of the
    // caller, and is dropped.
    void Put(size_t index, T value)
    {
        if (index < next_ || index >= held_.size() || has_[index]) return;
        held_[index] = std::move(value);
        has_[index] = true;
    }
    bool Ready() const { return next_ < held_.size() && has_[next_]; }
    T Take()
    {
        T value = std::move(held_[next_]);
        held_[next_] = T();
        ++next_;
        return value;
    }
    size_t Next() const { return next_; }  // the file whose turn it is

private:
    std::vector<T> held_;
    std::vector<bool> has_;
    size_t next_ = 0;
};

}  // namespace moviehost
