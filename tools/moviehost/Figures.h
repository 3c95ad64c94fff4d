// The figures of a check: how every number a person reads is shown, and which
// figures a JSON line may hold. A line comes from anywhere (a shard another
// machine wrote, a file edited by hand), so its numbers are checked before a
// page shows them, and the formatter gives a few characters for any double
// whatever slips past.
#pragma once

#include <string>

#include "Reasons.h"

namespace moviehost {

enum class FigureKind {
    kSeconds,      // "2.25 s"
    kSecondsBare,  // "2.25", for words that give the unit themselves
    kPercent,      // a share as a rounded percentage: 0.385 is "39%"
    kWhole,        // "1920"
    kStatus,       // a status result: "0x80040218"
    kExitCode,     // small ones as a shell shows them, status results in hex
};

// `value` as a person reads it: at most a few dozen characters for any
// double, "?" for one that is no number (NaN, infinite), never "-0", and no
// conversion that could overflow. Far past any figure a check measures, a
// number is shown in three significant digits ("1e+300 s").
std::string Figure(double value, FigureKind kind);

// The longest length the module can play: the platform gives lengths in
// 64-bit counts of 100 ns, and nothing longer reaches the module.
constexpr double kLongestPlayable = 9223372036854775807.0 / 1e7;

// What is impossible about a judgement's figures as a line gives them, in
// words ("coverage 1e+300 is not a share from 0 to 1"); empty when each can
// be what a check measured: a coverage from 0 to 1, a length and an end that
// are finite, not negative and no longer than kLongestPlayable.
std::string ImpossibleFigures(const Judgement& judgement);

}  // namespace moviehost
