// The check's rules: from what was seen of a file to its verdict and reasons.
// A pure function of the facts, so every rule can be read here and tested
// without the platform.
#pragma once

#include "Facts.h"
#include "Reasons.h"

namespace moviehost {

// Below this share of the rectangle a player sees a gap; above it, the
// rounding of a stretched picture's edge.
constexpr double kFullCoverage = 0.99;

// An end or a length this much short of what it should be means a file cut
// off: a tenth of the length, and never less than half a second.
constexpr double kCutOffFloor = 0.5;
constexpr double kCutOffShare = 0.1;

// A track that begins this late is named: more than a frame or two.
constexpr double kStartTolerance = 0.05;

Judgement Judge(const Facts& facts);

// Whether the module would open the file the path names: when not, there is
// nothing more to look at.
bool PathOpens(const PathFacts& path);

// The platform's own check: "plays" when its test movies showed right, or
// partial with the faults it found (7xx), each said once, before the files.
Judgement JudgePlatform(const PlatformFacts& platform);

// The reason a file's header gives for being cut off, when it gives one.
bool CutOffReason(const ContainerFacts& container, Reason& reason);

}  // namespace moviehost
